#pragma once
// Edit > Join Voices' question on the screen: the distance, 1 to 20.

#include "vovdoc/commands/recognition_cleanup.h"

class CQtJoinVoicesDialog : public IJoinVoicesDialog
{
public:
    std::optional<int> AskDistance(int shown) override;
};
