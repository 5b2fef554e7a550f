/*
 * Turns an image's pixels per metre into whole dots per inch and sets a page's units from them, or
 * reports a resolution that does not fit and leaves the page untouched.
 */
#include "recognition/driver/recognition_units.h"

#include "platform/message_box.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"

#include <cstdint>
#include <string>

namespace
{

// Inches per metre as the recognition reckons them.
constexpr double kInchesPerMetre = 0.0254023;
// The resolution of a page that does not give one.
constexpr int kDefaultDpi = 300;

} // namespace

int RecognitionDpi(std::int64_t pixelsPerMetre)
{
    // The cast truncates: 11811 pixels per metre give 300.03 and so 300, where a factor of 0.0254
    // would give 299.
    const auto dpi = static_cast<std::int64_t>(static_cast<double>(pixelsPerMetre) * kInchesPerMetre);
    // Also reached by tiny values: 39 pixels per metre truncate to 0.
    if (dpi == 0)
        return kDefaultDpi;
    return dpi < 0 || dpi > INT16_MAX ? -1 : static_cast<int>(dpi);
}

bool SetRecognitionUnits(CRecognitionPage& page, std::int64_t pixelsPerMetre)
{
    const int dpi = RecognitionDpi(pixelsPerMetre);
    if (dpi < 0) {
        platform::Message message;
        message.textId = IDS_REC_RESOLUTION_TOO_HIGH;
        message.captionId = IDS_REC_ERROR_CAPTION;
        message.icon = platform::MsgIcon::Error;
        // Reckoned again for the message, since dpi holds only -1 here.
        message.args = {std::to_string(static_cast<std::int64_t>(static_cast<double>(pixelsPerMetre) * kInchesPerMetre))};
        message.detail = "pixels per metre: " + std::to_string(pixelsPerMetre);
        platform::ShowMessage(message);
        return false;
    }
    page.SetResolution(dpi);
    return true;
}
