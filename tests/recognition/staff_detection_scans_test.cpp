// Staff detection on real scans and engraved PDF pages from other programs
// (tests/data/scans), thresholded to Group 4 TIFF once for the suite: the
// detection completes, and its staves agree with an independent oracle
// that finds staves in the page's row projection; the whole page analysis
// joins them into the systems the scan shows.

#include "test_page.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_detection.h"
#include "recognition/symbols/wavy_stroke.h"
#include "staff_truth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A staff as the oracle finds it: its top line's row and the mean
// distance between its lines.
struct OracleStaff {
    double top = 0;
    double spacing = 0;
};

// The oracle looks at strips of this many columns, where a slanting line
// drifts by little, and takes rows at least three quarters black in one for
// staff-line rows (ledger lines are shorter); the strips lie at these parts of the page's width, the
// middle first.
constexpr int kStripWidth = 128;
constexpr double kStripPlaces[] = {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8};
constexpr double kLineRowShare = 0.75;
// A staff line is thinner than a fortieth of an inch (beams are thicker).
constexpr double kMostLineInches = 1.0 / 40;
// Five lines a staff, their four distances within a fifth of their mean,
// the mean between a fortieth and an eighth of an inch.
constexpr double kEvenSpacing = 0.2;
constexpr double kLeastSpacingInches = 1.0 / 40;
constexpr double kMostSpacingInches = 1.0 / 8;

// The staves in the row projection of the strip from `left`: runs of rows
// dark enough for a staff line give the lines' centres; five consecutive
// lines evenly spaced make a staff.
std::vector<OracleStaff> StripStaves(const CTestPage& page, int dpi, int left)
{
    const auto isLine = [&](int y) {
        return BlackInRow(page, y, left, left + kStripWidth) >= kLineRowShare * kStripWidth;
    };
    std::vector<double> lines;
    for (int y = 0; y < page.Height();) {
        if (!isLine(y)) {
            ++y;
            continue;
        }
        const int first = y;
        while (y < page.Height() && isLine(y))
            ++y;
        if (y - first < kMostLineInches * dpi)
            lines.push_back((first + y - 1) / 2.0);
    }
    std::vector<OracleStaff> staves;
    for (std::size_t i = 0; i + 4 < lines.size();) {
        const double mean = (lines[i + 4] - lines[i]) / 4;
        bool even = mean >= kLeastSpacingInches * dpi && mean <= kMostSpacingInches * dpi;
        for (std::size_t k = 0; k < 4; ++k)
            even = even && std::abs(lines[i + k + 1] - lines[i + k] - mean) <= kEvenSpacing * mean;
        if (!even) {
            ++i;
            continue;
        }
        staves.push_back(OracleStaff{lines[i], mean});
        i += 5;
    }
    return staves;
}

// The staves of every strip, each staff once: of staves that overlap, the
// one found in the most strips (a few ledger lines and beams in one strip
// can pass for a staff, a staff passes in most strips); from the top of
// the page.
std::vector<OracleStaff> OracleStaves(const CTestPage& page, int dpi)
{
    struct Candidate {
        OracleStaff staff;
        int strips = 0;
    };
    const auto overlap = [](const OracleStaff& a, const OracleStaff& b) {
        return std::abs(a.top - b.top) < 4 * std::max(a.spacing, b.spacing);
    };
    std::vector<Candidate> candidates;
    for (const double place : kStripPlaces) {
        const int left = static_cast<int>(place * page.Width()) - kStripWidth / 2;
        for (const OracleStaff& staff : StripStaves(page, dpi, left)) {
            const auto same = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
                return std::abs(c.staff.top - staff.top) < c.staff.spacing / 2;
            });
            if (same != candidates.end())
                ++same->strips;
            else
                candidates.push_back(Candidate{staff, 1});
        }
    }
    std::vector<OracleStaff> staves;
    for (const Candidate& c : candidates) {
        const bool beaten = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& other) {
            return &other != &c && overlap(other.staff, c.staff) &&
                   (other.strips > c.strips || (other.strips == c.strips && &other < &c));
        });
        if (!beaten)
            staves.push_back(c.staff);
    }
    std::sort(staves.begin(), staves.end(),
              [](const OracleStaff& a, const OracleStaff& b) { return a.top < b.top; });
    return staves;
}

struct Scan {
    const char* file;
    int dpi;
    // Staves of the oracle that detection does not find.
    int missed = 0;
    // The detected spacing lies this close to the oracle's.
    double spacingTolerance = 1.0;
    // What the whole page analysis finds: the staves of every system, from
    // the top (checked by eye against the scan).
    std::vector<int> systems = {};
};

class RealScanStaves : public ::testing::TestWithParam<Scan>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::filesystem::temp_directory_path() / ("orvanta_scan_staves_" + std::to_string(getpid()));
        std::filesystem::create_directories(s_folder);
        const std::filesystem::path scans = std::filesystem::path(ORVANTA_FIXTURES_DIR) / "scans";
        std::string command;
        for (const Scan& scan : Scans()) {
            const std::filesystem::path source = scans / scan.file;
            const std::string tiff = (s_folder / source.stem()).string() + ".tif";
            if (source.extension() == ".pdf")
                command += "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=tiffg4 -r" +
                           std::to_string(scan.dpi) + " -sOutputFile='" + tiff + "' '" + source.string() + "' & ";
            else
                command += "convert '" + source.string() + "' -threshold 60% -compress Group4 '" + tiff + "' & ";
        }
        s_converted = std::system((command + "wait").c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }

public:
    // The scans, at the resolution they were made at: the PNG files'
    // headers understate it.
    static std::vector<Scan> Scans()
    {
        return {
            // Following the ends of the first system's upper lines runs
            // into the hairpins and slurs around them; the ends are brought
            // back onto the lines' ink, so that staff is found too. Lines
            // 20 rows apart give a spacing of 19 (see hove.png). Two piano
            // systems and two of voice and piano.
            {"D0392410-1.256.png", 300, 0, 1.5, {2, 2, 3, 3}},
            // Piano systems of two staves.
            {"allegretto.png", 300, 0, 1.0, {2, 2, 2}},
            {"batuque.png", 300, 0, 1.0, {2, 2, 2}},
            {"carmen.png", 300, 0, 1.0, {2, 2, 2, 2, 2}},
            {"chula.png", 300, 0, 1.0, {2, 2, 2}},
            {"cucaracha.png", 300, 0, 1.0, {2, 2, 2}},
            // Lines 20 and 21 rows apart: the running mean of the set's
            // spacing, (distance + mean) >> 1, truncates at every line and
            // ends at 19 on one staff. Five single staves.
            {"hove.png", 300, 0, 1.5, {1, 1, 1, 1, 1}},
            {"zizi.png", 300, 0, 1.0, {2, 2}},
            // Voice and piano in three systems; a piano system, then three
            // of voice and piano.
            {"Dichterliebe01.pdf", 350, 0, 1.0, {3, 3, 3}},
            {"SchbAvMaSample.pdf", 350, 0, 1.0, {2, 3, 3, 3}},
        };
    }

protected:
    static inline std::filesystem::path s_folder;
    static inline bool s_converted = false;
};

TEST_P(RealScanStaves, DetectionAgreesWithTheRowProjection)
{
    ASSERT_TRUE(s_converted);
    const Scan& scan = GetParam();
    const std::string tiff = (s_folder / std::filesystem::path(scan.file).stem()).string() + ".tif";
    int code = 0;
    const ImageListPtr list = ImageLoadFile(tiff.c_str(), &code);
    ASSERT_NE(list, nullptr) << tiff << ": " << code;
    const CTestPage page(*ImageListGet(list.get(), 0));
    const std::vector<OracleStaff> oracle = OracleStaves(page, scan.dpi);
    CBuiltPage built(page, scan.dpi);
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(FindStaves(built.Page()), 1);
    ASSERT_EQ(table->Count + scan.missed, static_cast<int>(oracle.size()));
    // Each detected staff is an oracle staff, in the same order.
    std::size_t o = 0;
    for (int s = 0; s < table->Count; ++s, ++o) {
        const StaffRecord& staff = table->Staves[s];
        const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
        while (o < oracle.size() && std::abs(middle.y[0] - oracle[o].top) > oracle[o].spacing / 2)
            ++o;
        ASSERT_LT(o, oracle.size()) << "staff " << s << " at " << middle.y[0] << " is no staff of the oracle";
        EXPECT_NEAR(staff.LineSpacing, oracle[o].spacing, scan.spacingTolerance) << "staff " << s;
    }
}

// The whole page analysis: the staves it finds and how it joins them into
// systems, as the scan shows them.
TEST_P(RealScanStaves, AnalysisFindsTheSystemsOfTheScan)
{
    ASSERT_TRUE(s_converted);
    const Scan& scan = GetParam();
    const std::string tiff = (s_folder / std::filesystem::path(scan.file).stem()).string() + ".tif";
    int code = 0;
    const ImageListPtr list = ImageLoadFile(tiff.c_str(), &code);
    ASSERT_NE(list, nullptr) << tiff << ": " << code;
    const CTestPage image(*ImageListGet(list.get(), 0));
    CRecognitionPage page;
    page.Descriptor() = image.Descriptor();
    page.SetResolution(scan.dpi);
    ASSERT_EQ(AnalysePage(page, image.Bits(), nullptr, &IsWavyStrokeRect), 1);
    std::vector<int> systems;
    for (const std::vector<int>& system : DetectedSystems(*page.StaffTable()))
        systems.push_back(static_cast<int>(system.size()));
    EXPECT_EQ(systems, scan.systems);
}

std::string ScanName(const ::testing::TestParamInfo<Scan>& info)
{
    std::string name = std::filesystem::path(info.param.file).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scans, RealScanStaves, ::testing::ValuesIn(RealScanStaves::Scans()), ScanName);

} // namespace
