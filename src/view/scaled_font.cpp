/*
 * Builds a LogFont from a stored description by taking height and width through one conversion:
 * page resolution to device resolution, then the optional zoom. Without a page format or a usable
 * device resolution the first step is skipped.
 */
#include "scaled_font.h"

#include "geometry/scale_ratio.h"
#include "store/score_access.h"
#include "store/text_styles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kResolutionWord = 4;

} // namespace

LogFont MakeScaledFont(const FontDescription& font, ScoreContext* context, int cursor,
                       const CDC& dc, const CScaleRatio* ratio)
{
    LogFont out;
    out.lfWeight = font.m_nWeight;
    out.lfItalic = font.m_bItalic != 0;
    out.lfUnderline = font.m_bUnderline != 0;
    // The bounded length copes with a face name that fills its array without a terminator.
    out.lfFaceName.assign(font.m_szFaceName, strnlen(font.m_szFaceName, sizeof font.m_szFaceName));
    const int deviceDpi = PointSizeDpi(dc);
    const PageFormat* format =
        context != nullptr ? GetEffectivePageFormat(context, cursor) : nullptr;
    const int resolution = format != nullptr ? format->m_awWords[kResolutionWord] : 0;
    // The character width goes through the same steps as the height.
    const auto toDevice = [&](std::int64_t size) {
        // The 64-bit product can't overflow here. Size 20 at resolution 192 on a 96 dpi device
        // gives 40.
        if (resolution > 0 && deviceDpi > 0)
            size = size * resolution / deviceDpi;
        const int scaled = static_cast<int>(size);
        return ratio != nullptr ? ratio->Scale(scaled) : scaled;
    };
    const int scaled = toDevice(font.m_nHeight);
    // A LogFont height or width of 0 asks the system for a default, so sizes that round to 0 are
    // kept from reaching it.
    out.lfHeight = scaled == 0 ? -1 : scaled;
    if (font.m_nWidth > 0)
        out.lfWidth = std::max(toDevice(font.m_nWidth), 1);
    return out;
}
