/*
 * Routes the respacing interface to free functions of the same names; without the leading `::`
 * each method would call itself.
 */
#include "editops/edit_stave_respacing.h"

#include "editops/stave_remap.h"
#include "editops/vertical_scaling.h"

int CEditStaveRespacing::StretchMeasure(ScoreContext* context, int n)
{
    return ::StretchMeasure(context, n);
}

int CEditStaveRespacing::StretchAfterStaveStart(ScoreContext* context, int n)
{
    return ::StretchAfterStaveStart(context, n);
}

void CEditStaveRespacing::ScaleStaveVertically(ScoreContext* context, int n)
{
    ::ScaleStaveVertically(context, n);
}
