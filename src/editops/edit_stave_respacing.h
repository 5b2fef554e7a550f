#pragma once
// The editing operations' respacing of staves, for page layout to install
// through SetStaveRespacing (vovdoc/stave_respacing.h).

#include "vovdoc/stave_respacing.h"

class CEditStaveRespacing : public IStaveRespacing
{
public:
    int StretchMeasure(ScoreContext* context, int n) override;
    int StretchAfterStaveStart(ScoreContext* context, int n) override;
    void ScaleStaveVertically(ScoreContext* context, int n) override;
};
