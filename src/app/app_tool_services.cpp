#include "app/app_tool_services.h"

#include "app/app_flags.h"
#include "app/msg_box_ex.h"
#include "app/qt_tempo_dialog.h"

namespace {
// "Do not display this information in the future".
constexpr int kDoNotShowAgainText = 124;
constexpr int kDrumClefNoticeText = 144;
} // namespace

std::unique_ptr<ITempoDialog> CAppToolServices::CreateTempoDialog()
{
    return std::make_unique<CQtTempoDialog>();
}

void ShowDrumClefNotice()
{
    MsgBoxExAskBit(kAppFlagShowDrumClefNotice, kDrumClefNoticeText, kDoNotShowAgainText,
                   MB_OK | MB_ICONINFORMATION);
}
