/*
 * Converts between slider positions and spread values, and reads or writes the default spread in
 * the document block.
 */
#include "dialogs/arpeggio_prop_dlg.h"

#include "platform/vov_document_block.h"

namespace
{

constexpr std::size_t kArpeggioDefaultByte = 109;
// One slider step in spread units.
constexpr int kSpreadStep = 32;
constexpr int kMiddlePosition = 2;

} // namespace

void ArpeggioPropDlg::SetSpreadValue(int value)
{
    switch (value) {
    case 0:
    case kSpreadStep:
    case 3 * kSpreadStep:
    case 4 * kSpreadStep:
        nPosition = value / kSpreadStep;
        return;
    // 64 belongs here too; a value off the grid is lost, so 50 reads back as 64.
    default:
        nPosition = kMiddlePosition;
    }
}

int ArpeggioPropDlg::GetSpreadValue() const
{
    return nPosition * kSpreadStep;
}

void ArpeggioPropDlg::BackToDefault()
{
    // A stored byte off the grid also lands on the middle position.
    SetSpreadValue(g_VovDocBlock.Byte(kArpeggioDefaultByte));
}

void ArpeggioPropDlg::ResetDefaults()
{
    g_VovDocBlock.SetByte(kArpeggioDefaultByte, kArpeggioFactorySpread);
}

void ArpeggioPropDlg::Accept() const
{
    if (bFutureFiles)
        g_VovDocBlock.SetByte(kArpeggioDefaultByte, static_cast<std::uint8_t>(GetSpreadValue()));
}
