/*
 * Gives status codes their text and formats the entries of the Error Report. ErrorReportText
 * numbers the entries from 0 and gets the text line of each from ErrorCodeText, which searches a
 * fixed table.
 */
#include "images/error_report.h"

#include "images/image_handle.h"
#include "images/image_strings.h"
#include "platform/string_table.h"

#include <array>
#include <string_view>

namespace
{

struct ErrorText {
    int m_nCode;
    std::string_view m_strText;
};

// The texts of the codes the program produces.
constexpr std::array<ErrorText, 5> kErrorTexts{{
    {kImgOk, "Success"},
    {kImgFailure, "Failure"},
    {kImgPageOutOfRange, "The specified page is outside the valid range"},
    {kImgUnknownFormat, "Could not detect the format of this file"},
    {kImgCompressedBmp, "BMP image is compressed"},
}};

} // namespace

std::string ErrorCodeText(int code)
{
    // Only a code found in the table gets the prefix; any other falls through to the undefined
    // text, which stands alone.
    for (const ErrorText& entry : kErrorTexts)
        if (entry.m_nCode == code)
            return std::string{platform::LoadString(IDS_ERROR_PREFIX)} + std::string{entry.m_strText};
    return std::string{platform::LoadString(IDS_ERROR_UNDEFINED)};
}

std::string ErrorReportText(int count)
{
    std::string text;
    // One default entry serves every line, so only the index differs. The first reads "[0]  (0)
    // Code=-1 (0, 0)", with two spaces around the empty name.
    const ErrorStackEntry entry;
    for (int i = 0; i < count; ++i) {
        // "[%d] %s (%d) Code=%d (%ld, %ld)\r\n%s\r\n", then an empty line.
        text += "[" + std::to_string(i) + "] " + entry.m_strName + " (" +
                std::to_string(entry.m_nFirst) + ") Code=" + std::to_string(entry.m_nCode) + " (" +
                std::to_string(entry.m_nSecond) + ", " + std::to_string(entry.m_nThird) + ")\r\n" +
                ErrorCodeText(entry.m_nCode) + "\r\n\r\n";
    }
    return text;
}
