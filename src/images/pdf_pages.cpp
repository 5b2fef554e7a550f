/*
 * Recognises a PDF by its first bytes, builds the arguments that make Ghostscript list pages
 * without drawing, and judges that list as it arrives. Lines go one at a time to Line, which needs
 * the page count before the first page box, and Accepted is asked once the list has ended. The
 * first refusal is kept and makes every later answer false.
 */
#include "images/pdf_pages.h"

#include "images/image_record.h"
#include "images/tiff_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace
{

constexpr double kPointsPerInch = 72.0;

// The number at the start of `text`, spaces skipped; none when there is no
// finite one.
std::optional<double> numberAt(std::string_view text, std::size_t* used = nullptr)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value))
        return std::nullopt;
    // Counted from the start of `text`, skipped spaces included, so a caller can cut off exactly
    // that much and read on.
    if (used != nullptr)
        *used = static_cast<std::size_t>(end - text.data());
    return value;
}

// The value that follows `key` in `line`; none when the key is not there.
std::optional<double> valueAfter(std::string_view line, std::string_view key)
{
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    return numberAt(line.substr(at + key.size()));
}

// Pixels of `points` at `dpi`, as far as it matters: anything past the
// largest side counts as one more.
std::int64_t pixelsOf(double points, int dpi)
{
    // The absolute value allows for a box whose corners come in reverse order. Rounding is
    // upwards: 595 points at 350 dpi are 2892.4 pixels, counted as 2893.
    const double pixels = std::ceil(std::fabs(points) * dpi / kPointsPerInch);
    // Capped while still a double, because converting a value too large for the integer type is
    // undefined.
    return pixels > kImageMaxSide ? std::int64_t{kImageMaxSide} + 1
                                  : static_cast<std::int64_t>(pixels);
}

// A length in points as inches, to a tenth.
std::string inches(double points)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::fabs(points) / kPointsPerInch);
    return text;
}

} // namespace

bool IsPdfHeader(std::span<const std::uint8_t> start)
{
    constexpr std::string_view kMagic = "%PDF-";
    // Five bytes of magic and three of version, so the indexing below stays inside the span.
    if (start.size() < kMagic.size() + 3)
        return false;
    const auto at = [&](std::size_t i) { return static_cast<char>(start[i]); };
    for (std::size_t i = 0; i < kMagic.size(); ++i)
        if (at(i) != kMagic[i])
            return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(at(5)) && at(6) == '.' && digit(at(7));
}

std::vector<std::string> PdfInfoArguments(const std::string& pdfPath)
{
    // The error_code overload reports failure without throwing; the path then goes in as given.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(pdfPath, error);
    return {"Orvanta", "-dNODISPLAY", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dPDFINFO",
            error ? pdfPath : absolute.string()};
}

// Keeps only the first reason, and returns false so that callers can refuse and return in one
// statement.
bool CPdfPageCheck::refuse(std::string reason)
{
    if (m_strRefusal.empty())
        m_strRefusal = std::move(reason);
    return false;
}

bool CPdfPageCheck::Line(std::string_view line)
{
    if (!m_strRefusal.empty())
        return false;
    constexpr std::string_view kCount = "File has ";
    // Only the first count is taken; a later line with these words falls through to the page test.
    if (const std::size_t at = line.find(kCount); at != std::string_view::npos && m_nPages < 0) {
        const std::optional<double> pages = numberAt(line.substr(at + kCount.size()));
        if (!pages || *pages < 0)
            return refuse("the PDF file does not say how many pages it has");
        if (*pages > kTiffPageLimit)
            return refuse("the PDF file has " + std::to_string(static_cast<long long>(*pages)) +
                          " pages, more than the " + std::to_string(kTiffPageLimit) +
                          " that one page file may hold");
        // The checks above bound the value, so the cast to int cannot overflow.
        m_nPages = static_cast<int>(*pages);
        return true;
    }
    const std::size_t box = line.find("MediaBox: [");
    if (!line.starts_with("Page ") || box == std::string_view::npos)
        return true;
    // Also catches a page box that comes before any count, while m_nPages is still -1.
    if (m_nPages < 0 || m_nMeasured >= m_nPages)
        return refuse("the PDF file lists more pages than it has");
    // Pages are numbered by arrival; the number in the line itself is not read.
    ++m_nMeasured;
    double corners[4] = {};
    std::string_view rest = line.substr(box + 11);
    for (double& corner : corners) {
        std::size_t used = 0;
        const std::optional<double> value = numberAt(rest, &used);
        if (!value)
            return refuse("page " + std::to_string(m_nMeasured) + " has no size");
        corner = *value;
        // For "0 0 595 842]" the first pass removes one character and the second two, the space
        // and the digit.
        rest.remove_prefix(used);
    }
    // UserUnit scales both sides: with 2.0, a 595 point width is measured as 1190.
    const double unit = valueAfter(line, "UserUnit:").value_or(1.0);
    const std::int64_t width = pixelsOf((corners[2] - corners[0]) * unit, m_nDpi);
    const std::int64_t height = pixelsOf((corners[3] - corners[1]) * unit, m_nDpi);
    if (width > kImageMaxSide || height > kImageMaxSide)
        return refuse("page " + std::to_string(m_nMeasured) + " measures " +
                      inches((corners[2] - corners[0]) * unit) + " x " +
                      inches((corners[3] - corners[1]) * unit) + " inches: more than " +
                      std::to_string(kImageMaxSide) + " pixels a side at " +
                      std::to_string(m_nDpi) + " dpi");
    // Added only after both sides passed their limit, and tested at each page, so an oversized
    // file is refused before its list ends.
    m_nMemory += TiffPageMemory(width, height, 1);
    if (m_nMemory > kTiffPageMemoryBudget)
        return refuse("the first " + std::to_string(m_nMeasured) + " pages alone need " +
                      std::to_string(m_nMemory) + " bytes, more than the " +
                      std::to_string(kTiffPageMemoryBudget >> 20) +
                      " MB that the pages of one file may take");
    return true;
}

bool CPdfPageCheck::Accepted()
{
    if (!m_strRefusal.empty())
        return false;
    // Covers a count of zero and a list that never gave one.
    if (m_nPages < 1)
        return refuse("the PDF file has no pages");
    // Line refuses any surplus page, so a difference here means that some are missing.
    if (m_nMeasured != m_nPages)
        return refuse("the PDF file has " + std::to_string(m_nPages) + " pages, but only " +
                      std::to_string(m_nMeasured) + " could be measured");
    return true;
}
