/*
 * Translates between a trill's packed setting byte and the mode and value a dialog edits, and
 * keeps the default byte in g_VovDocBlock. ToByte followed by SetFromByte gives back the same mode
 * and value for values 1 to 32.
 */
#include "dialogs/trill_prop_dlg.h"

#include "platform/vov_document_block.h"

#include <algorithm>

namespace
{

constexpr std::uint8_t kVariableBit = 0x80;
constexpr std::uint8_t kDivisionsBit = 0x40;
constexpr std::uint8_t kValueMask = 0x3F;
constexpr std::size_t kTrillDefaultByte = 98;

} // namespace

int TrillModeOf(std::uint8_t setting)
{
    if ((setting & kVariableBit) != 0)
        return kTrillVariableDuration;
    if ((setting & kDivisionsBit) != 0)
        return kTrillFixedDivisions;
    return kTrillFixedDuration;
}

void TrillPropDlg::SetFromByte(std::uint8_t setting)
{
    nMode = TrillModeOf(setting);
    // 0x84 gives 4; 0x80 holds 0 and opens at 1; 0xBF holds 63 and opens at 32.
    nValue = std::clamp(setting & kValueMask, kTrillMinValue, kTrillMaxValue);
}

std::uint8_t TrillPropDlg::ToByte() const
{
    auto setting = static_cast<std::uint8_t>(nValue & kValueMask);
    if (nMode == kTrillVariableDuration)
        setting |= kVariableBit;
    else if (nMode == kTrillFixedDivisions)
        setting |= kDivisionsBit;
    return setting;
}

void TrillPropDlg::BackToDefault()
{
    SetFromByte(g_VovDocBlock.Byte(kTrillDefaultByte));
}

void TrillPropDlg::ResetDefaults()
{
    // Only the stored byte changes; an open record keeps its mode and value until BackToDefault
    // reads them.
    g_VovDocBlock.SetByte(kTrillDefaultByte, kTrillFactoryByte);
}

void TrillPropDlg::Accept() const
{
    if (bFutureFiles)
        g_VovDocBlock.SetByte(kTrillDefaultByte, ToByte());
}
