/*
 * Decides from one bit of the stored view settings whether a score window opens maximised.
 */
#include "app/emf_frame.h"

#include "app/app_settings.h"
#include "app/score_view.h"

namespace
{

constexpr int kVovViewMaximise = 0x20;

} // namespace

CEMFFrame::CEMFFrame(CScoreView* view) : CChildFrame(view) {}

bool CEMFFrame::OpensMaximised() const
{
    return (g_VovViewBlock.Byte(0) & kVovViewMaximise) != 0;
}
