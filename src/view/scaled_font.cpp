#include "scaled_font.h"

#include "geometry/scale_ratio.h"
#include "store/score_access.h"
#include "store/text_styles.h"

#include <cstdint>
#include <cstring>

namespace
{

constexpr int kScreenDpi = 96;
constexpr int kResolutionWord = 4;

} // namespace

LogFont MakeScaledFont(const FontDescription& font, ScoreContext* context, int cursor,
                       const CDC& dc, const CScaleRatio* ratio)
{
    LogFont out;
    out.lfWeight = font.m_nWeight;
    out.lfItalic = font.m_bItalic != 0;
    out.lfUnderline = font.m_bUnderline != 0;
    out.lfFaceName.assign(font.m_szFaceName, strnlen(font.m_szFaceName, sizeof font.m_szFaceName));
    const int deviceDpi = dc.IsPrinting() ? kScreenDpi : dc.GetDeviceCaps(LOGPIXELSY);
    const PageFormat* format =
        context != nullptr ? GetEffectivePageFormat(context, cursor) : nullptr;
    const int resolution = format != nullptr ? format->m_awWords[kResolutionWord] : 0;
    std::int64_t height = font.m_nHeight;
    if (resolution > 0 && deviceDpi > 0)
        height = height * resolution / deviceDpi;
    int scaled = static_cast<int>(height);
    if (ratio != nullptr)
        scaled = ratio->Scale(scaled);
    out.lfHeight = scaled == 0 ? -1 : scaled;
    return out;
}
