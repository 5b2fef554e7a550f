#pragma once
// The message box the application installs for the core's messages
// (platform::ShowMessage): a CMsgBoxEx without check box on the main window.

#include "platform/message_box.h"

class CWidgetMessageBox : public platform::IMessageBox
{
public:
    platform::MsgAnswer Show(const platform::Message& message) override;
};
