/*
 * Gives the score view's tools their tempo dialog, two notices and a refresh of velocity curves.
 * Each notice goes through MsgBoxExAskBit with an application flag of its own, so silencing one
 * leaves the other. The tempo notice and the curve refresh first test the controllers' display
 * byte in g_VovViewBlock and do nothing when it shows something else.
 */
#include "app/app_tool_services.h"

#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/msg_box_ex.h"
#include "app/view_options_block.h"
#include "dialogs/tempo/tempo_dlg.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QApplication>

namespace {
// "Do not display this information in the future".
constexpr int kDoNotShowAgainText = 124;
constexpr int kDrumClefNoticeText = 144;
// "Graphical controller of tempo in background may need update. ..."
constexpr int kTempoControllerNoticeText = 122;
// The controllers' display byte: drawn behind the staves, the tempo kind.
constexpr std::uint8_t kControllerViewMask = 0x0F;
constexpr std::uint8_t kControllerBehindStaves = 0x01;
constexpr std::uint8_t kControllerKindMask = 0xF0;
constexpr std::uint8_t kControllerKindVelocity = 0x10;
constexpr std::uint8_t kControllerKindTempo = 0x20;
} // namespace

std::unique_ptr<ITempoDialog> CAppToolServices::CreateTempoDialog()
{
    // The active window becomes the parent; it is null when no window of the program is active.
    return std::make_unique<CTempoDlg>(QApplication::activeWindow());
}

void ShowDrumClefNotice()
{
    MsgBoxExAskBit(kAppFlagShowDrumClefNotice, kDrumClefNoticeText, kDoNotShowAgainText,
                   MB_OK | MB_ICONINFORMATION);
}

void CAppToolServices::ShowTempoControllerNotice()
{
    WarnTempoControllerUpdate();
}

void CAppToolServices::RefreshVelocityCurves()
{
    // Unlike the tempo warning below, a nonzero low half is enough here: 0x11 and 0x12 both
    // refresh, 0x21 does not.
    const std::uint8_t display = g_VovViewBlock.Byte(kVovViewControllerDisplay);
    CScore* score = m_Document.GetScore();
    if ((display & kControllerViewMask) == 0 || (display & kControllerKindMask) != kControllerKindVelocity ||
        score == nullptr)
        return;
    score->SetControllerPosition(0);
}

void WarnTempoControllerUpdate()
{
    // Both halves must match exactly: 0x21 warns, while 0x22 and 0x11 return.
    const std::uint8_t display = g_VovViewBlock.Byte(kVovViewControllerDisplay);
    if ((display & kControllerViewMask) != kControllerBehindStaves ||
        (display & kControllerKindMask) != kControllerKindTempo)
        return;
    MsgBoxExAskBit(kAppFlagShowTempoControllerNotice, kTempoControllerNoticeText, kDoNotShowAgainText,
                   MB_OK | MB_ICONINFORMATION);
}
