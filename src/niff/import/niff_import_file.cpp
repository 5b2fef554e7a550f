// Loading a NIFF file: the form header, the setup section, the version and
// units, the index of the data section, and the rectangles of its staves
// and systems.

#include "niff/import/niff_import_file.h"

#include "niff/import/niff_import_host.h"
#include "niff/niff_bytes.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace
{

constexpr int IDS_NIFF_SIZE_MISMATCH = 57360;
constexpr int IDS_NIFF_BAD_SETUP = 57361;
constexpr int IDS_NIFF_BAD_DATA = 57362;
constexpr int IDS_NIFF_BAD_VERSION = 57363;
constexpr int IDS_NIFF_NO_GRAPHICS = 57364;
constexpr int IDS_NIFF_NOT_NIFF = 57365;
constexpr int IDS_NIFF_NO_MEMORY = 57366;
// "The file could not be opened, read or written."
constexpr int IDS_FILE_UNREADABLE = 24791;

// The form header the loader reads first: "RIFX", size, form type, and one
// byte of the first chunk.
constexpr std::uint64_t kFormHeaderBytes = 13;
// The version text at the start of "nnfo" (bytes).
constexpr std::size_t kVersionBytes = 8;
// The most of the version text a message shows (characters).
constexpr std::size_t kVersionShown = 7;
// The columns of measure-start time-slices a staff is measured in.
constexpr int kColumns = 256;
// The text an "ISFT" begins with in files from the program that lays every
// staff out to its system's right edge.
constexpr char kPandrellSoftware[] = "TERVALA's PANDRELL";
// Absolute units per standard unit when "nnfo" gives 0: per inch, per
// centimetre (300 x 0.3937 + 0.5, rounded down), per point.
constexpr int kDefaultPerInch = 300;
constexpr int kDefaultPerCentimetre = 118;
constexpr int kDefaultPerPoint = 1;

// The array reference takes only a literal of four characters plus its terminator, so a list type
// of the wrong length does not compile.
bool isList(const CNiffImage& image, NiffChunk chunk, const char (&type)[5])
{
    return image.Id(chunk) == NiffFourCC("LIST") && image.ListType(chunk) == NiffFourCC(type);
}

// Half up, for a positive count.
std::int64_t roundedQuotient(std::int64_t sum, std::int64_t count)
{
    // Rounds by taking the floor of (2 * sum + count) / (2 * count). Division in C++ truncates
    // toward zero, so a negative numerator needs its own branch: sum 7, count 2 gives 16 / 4 = 4,
    // while sum -7, count 2 gives -((12 + 3) / 4) = -3.
    const std::int64_t twice = 2 * sum + count;
    const std::int64_t divisor = 2 * count;
    return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
}

// Saturates instead of wrapping, so a coordinate too large for 32 bits stays at its own end of the
// range and comparisons of edges keep their order.
std::int32_t clamped(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// Shows one box with the import mode lifted around it. The mode is set to true afterwards without
// asking what it was, so this belongs to a running import. Without a host the box is simply shown.
void CNiffFile::message(int textId, int icon, std::vector<std::string> args,
                        std::string detail) const
{
    platform::Message box;
    box.textId = textId;
    box.icon = static_cast<platform::MsgIcon>(icon);
    box.args = std::move(args);
    box.detail = std::move(detail);
    if (m_pHost != nullptr)
        m_pHost->SetImportMode(false);
    platform::ShowMessage(box);
    if (m_pHost != nullptr)
        m_pHost->SetImportMode(true);
}

// Runs the steps in a fixed order: the bytes are read and measured, the setup section is found,
// the version is checked from its "nnfo" chunk, and only then come the units, the index and the
// geometry. The first failure ends the load.
bool CNiffFile::Load(const std::string& path)
{
    int code = 0;
    const std::uint64_t size = CheckFormSize(path, code);
    // A size of 0 means failure. An unreadable file has already had its message inside
    // CheckFormSize, so it returns without a second one; every other code still has to be said
    // here.
    if (size == 0)
        return code == kNiffUnreadable ? false : ReportError(code, path);
    // The image ends where the form says it ends, not where the file does, so bytes after the form
    // are not walked as chunks. It is built on the buffer of m_Bytes, which has to stay in place
    // while the image is used.
    m_Image = CNiffImage(m_Bytes.data(), size);
    if (const int setup = ParseSetupSection(); setup != 0)
        return ReportError(setup, path);
    // A result of 0 or more is the version index and a negative one a refusal. The refusal is said
    // here because its message takes the version text as a second argument, which ReportError does
    // not supply.
    m_nVersion = CheckVersion();
    if (m_nVersion < 0) {
        // The end is the nearer of eight bytes and the chunk's own end, so a short "nnfo" does not
        // draw text from the chunk after it.
        const std::string version =
            m_Image.Text(CNiffImage::DataAt(m_Info),
                         std::min(CNiffImage::DataAt(m_Info) + kVersionBytes, m_Info.nEnd));
        message(IDS_NIFF_BAD_VERSION, int(platform::MsgIcon::Information),
                {path, version.substr(0, kVersionShown)});
        return false;
    }
    // The order matters for the last three: ComputeGeometry fills rectangles in the entries
    // IndexDataSection made, and FixPageSizes compares the page sizes with the system rectangles
    // that ComputeGeometry leaves.
    for (int (CNiffFile::*step)() : {&CNiffFile::ReadStandardUnits, &CNiffFile::IndexDataSection,
                                     &CNiffFile::ComputeGeometry, &CNiffFile::FixPageSizes}) {
        // Set beforehand so that the empty handler below is enough: when a step throws for lack of
        // memory, the assignment does not happen and this code is what gets reported.
        int result = kNiffNoMemory;
        try {
            result = (this->*step)();
        } catch (const std::bad_alloc&) {
        }
        if (result != 0)
            return ReportError(result, path);
    }
    return true;
}

// Reads the whole file into m_Bytes and returns the length of the form with its header, or 0 with
// the reason in `code`. Only the read failure is said here, since its detail text comes from the
// file layer.
std::uint64_t CNiffFile::CheckFormSize(const std::string& path, int& code)
{
    const platform::InputFileError read = platform::ReadInputFile(path, kLargestFile, m_Bytes);
    if (read == platform::InputFileError::OutOfMemory) {
        code = kNiffNoMemory;
        return 0;
    }
    if (read != platform::InputFileError::None) {
        message(IDS_FILE_UNREADABLE, int(platform::MsgIcon::Error), {path},
                path + ": " + platform::InputFileErrorText(read));
        code = kNiffUnreadable;
        return 0;
    }
    const CNiffImage whole(m_Bytes.data(), m_Bytes.size());
    // The length is tested first, and the short circuit keeps the header words from being read in
    // a file of fewer than 13 bytes.
    if (m_Bytes.size() < kFormHeaderBytes ||
        whole.Long(0, kFormHeaderBytes) != NiffFourCC("RIFX") ||
        whole.Long(8, kFormHeaderBytes) != NiffFourCC("NIFF")) {
        code = kNiffNotNiff;
        return 0;
    }
    const std::uint64_t formSize = whole.Long(4, kFormHeaderBytes);
    // The form size leaves out its own 8 header bytes and is padded to an even count: a size of
    // 101 gives 102 + 8 = 110. The sum is made in 64 bits because a size near the 32-bit limit
    // would otherwise wrap to a small number and pass the test below.
    const std::uint64_t imageSize = ((formSize + 1) & ~std::uint64_t{1}) + 8;
    // Only a file shorter than its form is refused; a longer one is accepted and its tail ignored.
    if (m_Bytes.size() < imageSize) {
        code = kNiffSizeMismatch;
        return 0;
    }
    code = kNiffLoaded;
    return imageSize;
}

// Notes where the setup chunks lie, without copying their contents. The section has to be the
// form's first child. If "nnfo", "clt " or "stbl" occurs more than once the last one counts, while
// parts and fonts from several lists are gathered together.
int CNiffFile::ParseSetupSection()
{
    const NiffChunk form = m_Image.Form();
    m_Setup = m_Image.NextChild(form, {});
    if (!isList(m_Image, m_Setup, "setp"))
        return kNiffBadSetup;
    bool partsList = false;
    try {
        for (NiffChunk child = m_Image.NextChild(m_Setup, {}); !child.IsNone();
             child = m_Image.NextChild(m_Setup, child)) {
            const std::uint32_t id = m_Image.Id(child);
            if (id == NiffFourCC("nnfo")) {
                m_Info = child;
            } else if (id == NiffFourCC("clt ")) {
                m_Clt = child;
            } else if (id == NiffFourCC("stbl")) {
                m_Strings = child;
            } else if (isList(m_Image, child, "prts")) {
                partsList = true;
                for (NiffChunk part = m_Image.NextChild(child, {}); !part.IsNone();
                     part = m_Image.NextChild(child, part))
                    if (m_Image.Id(part) == NiffFourCC("part"))
                        m_aParts.push_back(part);
            } else if (isList(m_Image, child, "fnts")) {
                for (NiffChunk font = m_Image.NextChild(child, {}); !font.IsNone();
                     font = m_Image.NextChild(child, font))
                    if (m_Image.Id(font) == NiffFourCC("fntd"))
                        m_aFonts.push_back(font);
            } else if (isList(m_Image, child, "grup")) {
                m_Groupings = child;
                // The first 4 bytes are left out and the rest is counted in whole units of 13: a
                // data length of 30 gives 26 / 13 = 2. A list shorter than 4 bytes counts as 0
                // rather than being subtracted from.
                m_nGroupingCount =
                    int(m_Image.DataLength(child) >= 4 ? (m_Image.DataLength(child) - 4) / 13 : 0);
            } else if (isList(m_Image, child, "INFO")) {
                m_InfoList = child;
                for (NiffChunk item = m_Image.NextChild(child, {}); !item.IsNone();
                     item = m_Image.NextChild(child, item)) {
                    if (m_Image.Id(item) != NiffFourCC("ISFT"))
                        continue;
                    // Compares only as many bytes as the known text has, so whatever follows it in
                    // the item, such as more words, does not matter.
                    const std::size_t length = std::strlen(kPandrellSoftware);
                    std::string start;
                    for (std::size_t i = 0; i < length; ++i)
                        start.push_back(char(m_Image.DataByte(item, i)));
                    if (start == kPandrellSoftware)
                        m_bPandrell = true;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Load guards only its later steps against a failed allocation, so the growth of the part
        // and font arrays has to be caught here.
        return kNiffNoMemory;
    }
    // The parts list is required, its parts are not: a score without
    // instrument templates is written with an empty list.
    if (m_Info.IsNone() || m_Clt.IsNone() || m_Image.DataLength(m_Clt) / 8 == 0 || !partsList)
        return kNiffBadSetup;
    // The fixed size of "part" tells the width of the file's string offsets: 14 means the long
    // form. A table without that entry yields -1, which selects the short form.
    m_bLongOffsets = FixedSize(NiffFourCC("part")) == 14;
    return kNiffLoaded;
}

// Reads at most eight bytes, stops at a zero and ignores case, so "6A" followed by zero gives 0
// and "6b" gives 1. The match is on the whole text: "6a" with a space after it is refused.
int CNiffFile::CheckVersion()
{
    std::string text;
    for (std::size_t i = 0; i < kVersionBytes; ++i) {
        const std::uint8_t c = m_Image.DataByte(m_Info, i);
        if (c == 0)
            break;
        text.push_back(char(std::tolower(c)));
    }
    if (text == "6a")
        return 0;
    if (text == "6b")
        return 1;
    return kNiffBadVersion;
}

// A positive factor in the file is taken as it stands, even with unit 0. A factor of 0 asks for
// the unit's default, and unit 0 has none, so that pair is refused along with negative factors and
// units above 3.
int CNiffFile::ReadStandardUnits()
{
    m_nUnits = m_Image.DataByte(m_Info, 9);
    const int factor = m_Image.DataShort(m_Info, 10);
    if (m_nUnits > 3 || factor < 0)
        return kNiffNoGraphics;
    if (factor > 0) {
        m_nUnitsFactor = factor;
        return kNiffLoaded;
    }
    switch (m_nUnits) {
    case 1:
        m_nUnitsFactor = kDefaultPerInch;
        return kNiffLoaded;
    case 2:
        m_nUnitsFactor = kDefaultPerCentimetre;
        return kNiffLoaded;
    case 3:
        m_nUnitsFactor = kDefaultPerPoint;
        return kNiffLoaded;
    default:
        return kNiffNoGraphics;
    }
}

int CNiffFile::IndexDataSection()
{
    // The data section has to be the chunk directly after the setup section; one further on is not
    // searched for.
    const NiffChunk data = m_Image.NextChild(m_Image.Form(), m_Setup);
    if (!isList(m_Image, data, "data"))
        return kNiffBadData;
    // Counted first, so that each array is made once at its size.
    std::size_t pages = 0;
    std::size_t systems = 0;
    std::size_t staves = 0;
    // Visits the direct children of one list type in file order and passes over all others. Both
    // passes below go through it with the same nesting, so the counts reserved match the entries
    // made.
    auto eachList = [this](NiffChunk list, const char(&type)[5], auto&& visit) {
        for (NiffChunk child = m_Image.NextChild(list, {}); !child.IsNone();
             child = m_Image.NextChild(list, child))
            if (isList(m_Image, child, type))
                visit(child);
    };
    eachList(data, "page", [&](NiffChunk page) {
        ++pages;
        eachList(page, "syst", [&](NiffChunk system) {
            ++systems;
            eachList(system, "staf", [&](NiffChunk) { ++staves; });
        });
    });
    m_aPages.reserve(pages);
    m_aSystems.reserve(systems);
    m_aStaves.reserve(staves);
    eachList(data, "page", [&](NiffChunk pageList) {
        // This reference, and `system` below, stay valid while the nested visits run, because
        // those append to the other arrays and not to the one referred to.
        NiffPageEntry& page = m_aPages.emplace_back();
        page.chunk = pageList;
        // Taken before the page's systems are appended, so they form one unbroken run from here:
        // if page 0 has 2 systems, page 1 starts at 2. A page without systems has a count of 0,
        // and its first index must not be used. Staves follow the same scheme within systems.
        page.nFirstSystem = int(m_aSystems.size());
        eachList(pageList, "syst", [&](NiffChunk systemList) {
            NiffSystemEntry& system = m_aSystems.emplace_back();
            system.chunk = systemList;
            system.nPage = int(m_aPages.size()) - 1;
            system.nFirstStaff = int(m_aStaves.size());
            eachList(systemList, "staf", [&](NiffChunk staffList) {
                NiffStaffEntry& staff = m_aStaves.emplace_back();
                staff.chunk = staffList;
                staff.nSystem = int(m_aSystems.size()) - 1;
                // The first child is taken for the header without a look at its id;
                // ComputeGeometry tests that later. A tag that is absent leaves the entry's
                // initial value.
                const NiffChunk header = m_Image.NextChild(staffList, {});
                if (const NiffTag lines = FindTag(header, 29); !lines.IsNone())
                    staff.nLineCount = m_Image.TagByte(lines, 0);
                if (const NiffTag part = FindTag(header, 32); !part.IsNone())
                    staff.nPartId = m_Image.TagShort(part, 0);
                if (const NiffTag number = FindTag(header, 18); !number.IsNone())
                    staff.nStaffNumber = m_Image.TagShort(number, 0);
                ++system.nStaffCount;
            });
            ++page.nSystemCount;
        });
    });
    return kNiffLoaded;
}

// Works downward and then back up: page sizes first, because synthesisePage divides them, then
// staff rectangles, then systems drawn around their staves.
int CNiffFile::ComputeGeometry()
{
    for (NiffPageEntry& page : m_aPages) {
        const NiffChunk header = m_Image.NextChild(page.chunk, {});
        if (m_Image.Id(header) != NiffFourCC("pghd"))
            return kNiffBadData;
        const NiffTag width = FindTag(header, 48);
        const NiffTag height = FindTag(header, 17);
        if (width.IsNone() || height.IsNone())
            return kNiffNoGraphics;
        page.nWidth = m_Image.TagShort(width, 0);
        page.nHeight = m_Image.TagShort(height, 0);
        // A page of no size has no room for its music, and a score with
        // such a page could not be read back once saved.
        if (page.nWidth <= 0 || page.nHeight <= 0)
            return kNiffNoGraphics;
    }
    // Placement is all or nothing for the score. A single staff without its position, width or
    // height stops the reading, and every page is then laid out by synthesisePage, which
    // overwrites the rectangles already read.
    bool placed = true;
    for (NiffStaffEntry& staff : m_aStaves) {
        const NiffChunk header = m_Image.NextChild(staff.chunk, {});
        if (m_Image.Id(header) != NiffFourCC("sthd"))
            return kNiffBadData;
        const NiffTag at = FindTag(header, 1);
        const NiffTag width = FindTag(header, 48);
        const NiffTag height = FindTag(header, 17);
        if (at.IsNone() || width.IsNone() || height.IsNone()) {
            placed = false;
            break;
        }
        const std::int64_t x = m_Image.TagShort(at, 0);
        const std::int64_t y = m_Image.TagShort(at, 2);
        // Right and bottom are the last units inside the staff: x 100 with width 50 gives a right
        // edge of 149.
        staff.rect = {clamped(x), clamped(y), clamped(x + m_Image.TagShort(width, 0) - 1),
                      clamped(y + m_Image.TagShort(height, 0) - 1)};
    }
    if (!placed)
        for (int page = 0; page < int(m_aPages.size()); ++page)
            if (const int code = synthesisePage(page); code != 0)
                return code;
    for (NiffSystemEntry& system : m_aSystems) {
        // A system without staves keeps its initial rectangle; the searches below would have
        // nothing to point at.
        if (system.nStaffCount == 0)
            continue;
        const auto first = m_aStaves.begin() + system.nFirstStaff;
        const auto last = first + system.nStaffCount;
        system.rect.left = std::min_element(first, last, [](auto& a, auto& b) {
                               return a.rect.left < b.rect.left;
                           })->rect.left;
        system.rect.right = std::max_element(first, last, [](auto& a, auto& b) {
                                return a.rect.right < b.rect.right;
                            })->rect.right;
        // Left and right are searched for over the staves, but top and bottom come from the first
        // and last one, which relies on the staves being stored from top to bottom.
        system.rect.top = first->rect.top;
        system.rect.bottom = (last - 1)->rect.bottom;
    }
    // Has to follow the loop above, since it needs the finished system edges. A system's right
    // edge is the furthest of its staves, so this can only lengthen a staff.
    if (m_bPandrell)
        for (NiffStaffEntry& staff : m_aStaves)
            staff.rect.right = m_aSystems[std::size_t(staff.nSystem)].rect.right;
    return kNiffLoaded;
}

// Derives a size for a staff that lacks one. The width is the largest sum of measure-start
// positions in a column, the height the mean of their vertical positions. On failure it returns
// false with the reason in `code`.
bool CNiffFile::synthesiseStaff(NiffStaffEntry& staff, std::int64_t& width, std::int64_t& height,
                                int& code) const
{
    std::array<std::int64_t, kColumns> columns{};
    std::int64_t ySum = 0;
    std::int64_t count = 0;
    for (NiffChunk child = m_Image.NextChild(staff.chunk, {}); !child.IsNone();
         child = m_Image.NextChild(staff.chunk, child)) {
        const std::uint32_t id = m_Image.Id(child);
        if (id == NiffFourCC("tmsl")) {
            const NiffTag at = FindTag(child, 1);
            // Tested before the kind of slice, so a slice of another kind without a position also
            // fails the staff.
            if (at.IsNone()) {
                code = kNiffNoGraphics;
                return false;
            }
            if (m_Image.DataByte(child, 0) != 1)
                continue;
            const std::int64_t x = m_Image.TagShort(at, 0);
            // A slice with a column tag counts for that column alone, one without it for all 256.
            // Starts at 100 without a column, 200 in column 0 and 150 in column 1 give sums of
            // 300, 250 and 100 elsewhere, so the width is 300.
            if (const NiffTag column = FindTag(child, 2); !column.IsNone())
                columns[m_Image.TagByte(column, 0)] += x;
            else
                for (std::int64_t& sum : columns)
                    sum += x;
            ySum += m_Image.TagShort(at, 2);
            ++count;
        } else if (id == NiffFourCC("stem")) {
            // Only the presence of both tags is required of a stem; their values do not enter the
            // size.
            if (FindTag(child, 17).IsNone() || FindTag(child, 22).IsNone()) {
                code = kNiffNoGraphics;
                return false;
            }
        }
    }
    if (count == 0) {
        code = kNiffBadData;
        return false;
    }
    width = *std::max_element(columns.begin(), columns.end());
    height = roundedQuotient(ySum, count);
    // A staff of no width or height has nothing to scale by.
    if (width <= 0 || height <= 0) {
        code = kNiffNoGraphics;
        return false;
    }
    return true;
}

// Lays out one page from measured sizes. All staves are measured before one is placed, because the
// margin depends on the widest and the gap on the sum of heights.
int CNiffFile::synthesisePage(int pageIndex)
{
    const NiffPageEntry& page = m_aPages[std::size_t(pageIndex)];
    if (page.nSystemCount == 0)
        return kNiffBadData;
    // Depends on the systems and staves of a page being consecutive in the index, and on the test
    // above: a page without systems has no first entry to read.
    const int firstStaff = m_aSystems[std::size_t(page.nFirstSystem)].nFirstStaff;
    int staffCount = 0;
    for (int s = 0; s < page.nSystemCount; ++s)
        staffCount += m_aSystems[std::size_t(page.nFirstSystem + s)].nStaffCount;
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes(static_cast<std::size_t>(staffCount));
    std::int64_t widest = 0;
    std::int64_t heights = 0;
    for (int k = 0; k < staffCount; ++k) {
        int code = 0;
        auto& [width, height] = sizes[std::size_t(k)];
        if (!synthesiseStaff(m_aStaves[std::size_t(firstStaff + k)], width, height, code))
            return code;
        widest = std::max(widest, width);
        heights += height;
    }
    const std::int64_t pageWidth = page.nWidth;
    const std::int64_t pageHeight = page.nHeight;
    if (pageWidth < widest || pageHeight < heights)
        return kNiffBadData;
    // Half the width left over by the widest staff, used at the top and bottom of the page as well
    // as at the sides.
    const std::int64_t margin = (pageWidth - widest) / 2;
    // There is one gap between neighbouring staves and one more between systems: 2 systems of 2
    // staves give 4 + 2 - 2 = 4. A page with a single staff gives 0 and is refused before the
    // division.
    const std::int64_t divisor = std::int64_t(staffCount) + page.nSystemCount - 2;
    if (divisor <= 0)
        return kNiffBadData;
    // A page 1500 by 2000 with widest staff 1300 has margin 100; four staves of 200 in two systems
    // leave 1000 for 4 gaps, so 250 each. The tops fall at 100, 550, 1250 and 1700, and the last
    // staff ends at 1900, one margin above the page's end.
    const std::int64_t gap = roundedQuotient(pageHeight - 2 * margin - heights, divisor);
    if (gap <= 0)
        return kNiffBadData;
    std::int64_t y = margin;
    int k = 0;
    for (int s = 0; s < page.nSystemCount; ++s) {
        const NiffSystemEntry& system = m_aSystems[std::size_t(page.nFirstSystem + s)];
        for (int i = 0; i < system.nStaffCount; ++i, ++k) {
            const auto [width, height] = sizes[std::size_t(k)];
            NiffRect& rect = m_aStaves[std::size_t(firstStaff + k)].rect;
            // Staves line up at the right margin, so a narrower one starts further in: width 1200
            // on a page of 1500 with margin 100 runs from 200 to 1400.
            rect.left = clamped(pageWidth - margin - width);
            rect.top = clamped(y);
            rect.right = clamped(rect.left + width);
            rect.bottom = clamped(y + height);
            y += height + gap;
        }
        y += gap;
    }
    return kNiffLoaded;
}

// Adjusts a page whose systems reach its edge or beyond. A square page gets a new height, since
// exchanging equal sides would change nothing; any other has its width and height exchanged,
// without a second test.
int CNiffFile::FixPageSizes()
{
    for (NiffPageEntry& page : m_aPages) {
        if (page.nSystemCount == 0)
            continue;
        std::int32_t right = INT32_MIN;
        std::int32_t bottom = INT32_MIN;
        for (int s = 0; s < page.nSystemCount; ++s) {
            const NiffRect& rect = m_aSystems[std::size_t(page.nFirstSystem + s)].rect;
            right = std::max(right, rect.right);
            bottom = std::max(bottom, rect.bottom);
        }
        if (right >= 0 && right < page.nWidth - 1 && bottom >= 0 && bottom < page.nHeight - 1)
            continue;
        if (page.nWidth == page.nHeight) {
            const NiffSystemEntry& last =
                m_aSystems[std::size_t(page.nFirstSystem + page.nSystemCount - 1)];
            std::int64_t staffHeight = 0;
            if (last.nStaffCount > 0) {
                const NiffRect& rect =
                    m_aStaves[std::size_t(last.nFirstStaff + last.nStaffCount - 1)].rect;
                staffHeight = std::int64_t(rect.bottom) - rect.top + 1;
            }
            // Leaves room for two more staves of the last one's height below the lowest system: a
            // bottom of 2100 and a staff of 200 give 2100 + 400 + 1 = 2501.
            page.nHeight = clamped(std::int64_t(bottom) + 2 * staffHeight + 1);
        } else {
            std::swap(page.nWidth, page.nHeight);
        }
    }
    return kNiffLoaded;
}

bool CNiffFile::ReportError(int code, const std::string& path) const
{
    int text = 0;
    platform::MsgIcon icon = platform::MsgIcon::None;
    switch (code) {
    case kNiffSizeMismatch:
        text = IDS_NIFF_SIZE_MISMATCH;
        break;
    case kNiffNotNiff:
        text = IDS_NIFF_NOT_NIFF;
        break;
    case kNiffNoMemory:
        text = IDS_NIFF_NO_MEMORY;
        icon = platform::MsgIcon::Error;
        break;
    case kNiffBadSetup:
        text = IDS_NIFF_BAD_SETUP;
        break;
    case kNiffBadData:
        text = IDS_NIFF_BAD_DATA;
        break;
    case kNiffNoGraphics:
        text = IDS_NIFF_NO_GRAPHICS;
        icon = platform::MsgIcon::Information;
        break;
    // Besides success, this takes in the bad version and the unreadable file, whose messages are
    // shown where they are found. A true result therefore means that nothing was said here, not
    // that the load went well.
    default:
        return true;
    }
    message(text, int(icon), {path});
    return false;
}
