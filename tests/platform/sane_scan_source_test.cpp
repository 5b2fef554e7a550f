// The SANE stand-in on the library's own "test" and "pnm" backends, in a
// private configuration: the capabilities as the device takes them, the
// polarity of grey and black-and-white pages, the feeder, and fitting a
// value to a range or a list.

#include "platform/sane_scan_source.h"
#include "platform/sane_library.h"
#include "platform/shared_library.h"
#include "sane_test_config.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

using platform::FitScanValue;
using platform::ScanCapability;
using platform::ScanConstraint;
using platform::ScanFit;
using platform::ScanReadResult;

TEST(ScanValueFit, RangesClampAndListsTakeTheNearestEntry)
{
    // For a range the two numbers are its ends and the entries stay empty; for a list only the
    // entries count, so its ends are left at 0 and must not clamp anything.
    const ScanConstraint range{ScanConstraint::Kind::Range, 75, 600, {}};
    const ScanConstraint list{ScanConstraint::Kind::List, 0, 0, {75, 150, 300}};
    const ScanConstraint emptyList{ScanConstraint::Kind::List, 0, 0, {}};
    const struct {
        const char* name;
        // A reference, so the rows point at the constraints above. The unnamed constraint in the
        // last row lives as long as the array, because a temporary bound to a reference member in
        // brace initialization is kept alive with the object.
        const ScanConstraint& constraint;
        std::int32_t value;
        // 225 is 75 away from both 150 and 300, so that row settles the tie: the lower entry wins.
        // 350 lies past the end of the list and falls back to 300.
        std::int32_t expected;
    } rows[] = {
        {"650 into 75..600", range, 650, 600},
        {"10 into 75..600", range, 10, 75},
        {"inside the range", range, 333, 333},
        {"350 into a list up to 300", list, 350, 300},
        {"a listed value stays", list, 150, 150},
        {"between two entries the lower", list, 225, 150},
        {"an empty list leaves it", emptyList, 123, 123},
        {"no constraint", ScanConstraint{}, -5, -5},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FitScanValue(row.constraint, row.value), row.expected) << row.name;
}

// One page to scan and the byte it should be filled with. The name also becomes part of the test's
// name, so two names must still differ once their punctuation is replaced.
struct PolarityRow {
    const char* name;
    const char* picture;
    bool grey;
    // The two depths run opposite ways: in a grey page 0x00 is black, while in a one-bit page a
    // set bit is black, so solid black is 0xFF.
    std::uint8_t expected; // every pixel byte
};

class SaneTestBackend : public testing::TestWithParam<PolarityRow>
{
};

TEST_P(SaneTestBackend, PagesKeepTheirPolarity)
{
    const PolarityRow& row = GetParam();
    // Has to come before the library is used: it sets SANE_CONFIG_DIR, which is read once per
    // process.
    SaneTestConfig::Install();
    platform::CSaneScanSource source{{{"test-picture", row.picture}}};
    ASSERT_TRUE(source.IsInstalled());
    std::unique_ptr<platform::IScanSession> session;
    ASSERT_EQ(source.Open("test:0", &session), platform::ScanOpenResult::Opened);
    ASSERT_TRUE(session->SetGrey(row.grey));
    // Starts at 0 so that the 100 checked below can only have been written by the session.
    std::int32_t dpi = 0;
    EXPECT_EQ(session->SetCapability(ScanCapability::XResolution, 100, &dpi), ScanFit::Exact);
    EXPECT_EQ(dpi, 100);

    platform::ScannedPage page;
    ASSERT_EQ(session->ReadPage(&page), ScanReadResult::Page) << session->LastError();
    EXPECT_EQ(page.depth, row.grey ? 8 : 1);
    // 80 x 100 mm at 100 dpi.
    EXPECT_EQ(page.width, 314);
    // 80 mm at 100 dpi are 314.96 pixels and 100 mm are 393.7; both are cut down, not rounded, to
    // 314 and 393.
    EXPECT_EQ(page.height, 393);
    // Only bytes filled with pixels are compared. In a one-bit page 314 / 8 gives 39 bytes, or 312
    // pixels; the last two share a byte with padding bits whose value is not checked here.
    const std::size_t fullBytes = row.grey ? page.width : page.width / 8;
    for (int y = 0; y < page.height; ++y) {
        // Rows are stepped by bytesPerLine, not by the width, as a row may end in padding.
        const auto* line = page.pixels.data() + y * page.bytesPerLine;
        ASSERT_TRUE(
            std::all_of(line, line + fullBytes, [&](std::uint8_t b) { return b == row.expected; }))
            << row.name << " row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Polarity, SaneTestBackend,
                         testing::Values(PolarityRow{"grey black", "Solid black", true, 0x00},
                                         PolarityRow{"grey white", "Solid white", true, 0xFF},
                                         PolarityRow{"line-art black", "Solid black", false, 0xFF},
                                         PolarityRow{"line-art white", "Solid white", false, 0x00}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "line-art black" becomes "line_art_black".
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // isalnum is undefined for negative values other than EOF,
                                     // and a plain char may be negative, hence the cast.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

TEST(SaneSource, TheFeederEmptiesAfterTenPages)
{
    SaneTestConfig::Install();
    platform::CSaneScanSource source;
    std::unique_ptr<platform::IScanSession> session;
    ASSERT_EQ(source.Open("test:0", &session), platform::ScanOpenResult::Opened);
    ASSERT_TRUE(session->UseFeeder(true));
    // At 10 dpi a page is only about 31 by 39 pixels, which keeps ten reads quick. The value taken
    // is not needed, so null is passed for it.
    session->SetCapability(ScanCapability::XResolution, 10, nullptr);
    int pages = 0;
    platform::ScannedPage page;
    ScanReadResult result;
    // Any result but a page ends the loop, a failed read included; the check of the last result
    // tells an emptied feeder from an error.
    while ((result = session->ReadPage(&page)) == ScanReadResult::Page)
        ++pages;
    EXPECT_EQ(result, ScanReadResult::NoDocuments);
    EXPECT_EQ(pages, 10);
}

TEST(SaneSource, AFrameInInchesIsSetInMillimetres)
{
    SaneTestConfig::Install();
    platform::CSaneScanSource source;
    std::unique_ptr<platform::IScanSession> session;
    ASSERT_EQ(source.Open("test:0", &session), platform::ScanOpenResult::Opened);
    platform::ScanFrame actual;
    // Frames are given in inches while the device works in millimetres; this is one millimetre in
    // inches, so 10 * mm is about 0.394.
    const double mm = 1 / 25.4;
    EXPECT_EQ(session->SetFrame({10 * mm, 20 * mm, 150 * mm, 250 * mm}, &actual), ScanFit::Exact);
    EXPECT_NEAR(actual.left, 10 * mm, 1e-6);
    EXPECT_NEAR(actual.bottom, 250 * mm, 1e-6);
    // The device takes whole millimetres: 8.27 inches are 210.058 mm.
    EXPECT_EQ(session->SetFrame({0, 0, 8.27, 11.69}, &actual), ScanFit::Inexact);
    EXPECT_NEAR(actual.right, 210 / 25.4, 1e-4);
    // Past the glass (300 mm), the edge is clamped and read back.
    EXPECT_EQ(session->SetFrame({0, 0, 8.0, 12.5}, &actual), ScanFit::Inexact);
    // 12.5 inches are 317.5 mm, so the bottom edge comes back as 300 mm, about 11.81 inches.
    EXPECT_NEAR(actual.bottom, 300 / 25.4, 1e-4);
}

TEST(SaneSource, AResolutionOffTheListIsFittedAndReadBackInexact)
{
    const auto image = SaneTestConfig::Install() / "page.pgm";
    // A binary grey picture of 8 by 4 pixels, so 32 bytes follow the header. The unnamed stream
    // closes at the end of the statement, which puts the whole file on disk before the backend
    // opens it.
    std::ofstream{image} << "P5\n8 4\n255\n" << std::string(32, '\x80');
    platform::CSaneScanSource source{{{"filename", image.string()}}};
    std::unique_ptr<platform::IScanSession> session;
    ASSERT_EQ(source.Open("pnm:0", &session), platform::ScanOpenResult::Opened);
    std::int32_t dpi = 0;
    // The call reports Inexact and dpi receives what the device took, not the 350 asked for.
    // Asking for a value it has, as with the 300 below, is Exact.
    EXPECT_EQ(session->SetCapability(ScanCapability::XResolution, 350, &dpi), ScanFit::Inexact);
    EXPECT_EQ(dpi, 300);
    EXPECT_EQ(session->SetCapability(ScanCapability::YResolution, 300, &dpi), ScanFit::Exact);
    platform::ScannedPage page;
    ASSERT_EQ(session->ReadPage(&page), ScanReadResult::Page) << session->LastError();
    EXPECT_EQ(page.width, 8);
    EXPECT_EQ(page.height, 4);
    // Comparing the whole vector also shows that the rows carry no padding. Inverted grey would
    // turn 0x80 into 0x7F and fail here.
    EXPECT_EQ(page.pixels, std::vector<std::uint8_t>(32, 0x80));
}

// Does nothing; its address is what matters, as it differs from the default and can be recognized
// when the handlers are read back.
void IgnoreSignal(int /*signal*/) {}

// The test backend reads on a thread that resets SIGTERM to the default as
// it starts; the session puts the program's own handlers back, so that a
// scan does not leave the program to be killed at the end of the session.
TEST(SaneSource, ReadingAPageKeepsTheProgramsTerminationHandlers)
{
    SaneTestConfig::Install();
    struct sigaction ours{};
    ours.sa_handler = &IgnoreSignal;
    sigemptyset(&ours.sa_mask);
    // Keeps the test program's own handlers, which are put back at the end so that later tests run
    // with them.
    struct sigaction previous[2]{};
    const int signals[] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i)
        ::sigaction(signals[i], &ours, &previous[i]);

    platform::CSaneScanSource source;
    std::unique_ptr<platform::IScanSession> session;
    ASSERT_EQ(source.Open("test:0", &session), platform::ScanOpenResult::Opened);
    session->SetCapability(ScanCapability::XResolution, 10, nullptr);
    platform::ScannedPage page;
    // More than one page is read because the backend starts a thread for each, so the handlers
    // have to be put back after every read and not just the first.
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(session->ReadPage(&page), ScanReadResult::Page) << session->LastError();
        for (const int signal : signals) {
            struct sigaction now{};
            ::sigaction(signal, nullptr, &now);
            EXPECT_EQ(now.sa_handler, &IgnoreSignal) << "signal " << signal << ", page " << pass;
        }
    }
    // The session is closed before the old handlers return, so whatever closing does to the
    // signals is overwritten by them.
    session.reset();
    for (int i = 0; i < 2; ++i)
        ::sigaction(signals[i], &previous[i], nullptr);
}

TEST(SaneSource, AnUnknownDeviceDoesNotOpen)
{
    SaneTestConfig::Install();
    platform::CSaneScanSource source;
    std::unique_ptr<platform::IScanSession> session;
    EXPECT_EQ(source.Open("nosuch:7", &session), platform::ScanOpenResult::NotOpened);
    EXPECT_EQ(session, nullptr);
    // The source must stay usable after a failed open: it still lists the configured device.
    const auto devices = source.ListDevices();
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(),
                            [](const auto& d) { return d.name == "test:0"; }));
}

// The start-up's scanner check looks for the library's file and loads
// nothing: the library is loaded when a scan is first asked for. A file is
// found in a folder LD_LIBRARY_PATH names, or else in the system folder.
TEST(SaneLibrary, PresenceIsToldFromTheLibrarysFile)
{
    const std::filesystem::path folder = SaneTestConfig::Install() / "present";
    const std::filesystem::path other = SaneTestConfig::Install() / "other";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(other);
    // An empty file is enough, since the lookup only asks whether the file is there and loads
    // nothing.
    std::ofstream{folder / "liborvanta-probe.so.0"} << "";
    // The file is in the last folder, behind one without it and an empty entry, so the search has
    // to go past both.
    const std::string path = other.string() + "::" + folder.string();
    const struct {
        const char* name;
        const char* sharedName;
        // Null means the variable is unset for that row, which leaves only the system folder to
        // search.
        const char* libraryPath;
        std::string systemFolder;
        bool expected;
    } rows[] = {
        {"in a later folder of the path", "liborvanta-probe.so.0", path.c_str(), "/nonexistent", true},
        {"in the system folder", "liborvanta-probe.so.0", nullptr, folder.string(), true},
        {"nowhere", "liborvanta-absent.so.0", path.c_str(), folder.string(), false},
        {"a folder, not a file, of that name", "present", nullptr,
         SaneTestConfig::Install().string(), false},
    };
    // The text is copied before the rows change the variable, because setenv may invalidate what
    // getenv returned. Afterwards the pointer is only compared with null, to tell an unset
    // variable from an empty one.
    const char* kept = std::getenv("LD_LIBRARY_PATH");
    const std::string keptPath = kept != nullptr ? kept : "";
    for (const auto& row : rows) {
        if (row.libraryPath != nullptr)
            ::setenv("LD_LIBRARY_PATH", row.libraryPath, 1);
        else
            ::unsetenv("LD_LIBRARY_PATH");
        EXPECT_EQ(platform::SharedLibraryFilePresent(row.sharedName, row.systemFolder.c_str()),
                  row.expected)
            << row.name;
    }
    // The variable is put back before the real library is looked for below, as that search may
    // depend on it.
    if (kept != nullptr)
        ::setenv("LD_LIBRARY_PATH", keptPath.c_str(), 1);
    else
        ::unsetenv("LD_LIBRARY_PATH");

    EXPECT_TRUE(platform::SaneLibraryPresent());
    std::string error;
    const platform::SaneEntries* sane = platform::SaneLibrary(&error);
    ASSERT_NE(sane, nullptr) << error;
    EXPECT_NE(sane->strstatus, nullptr);
    EXPECT_EQ(platform::SaneLibrary(), sane) << "opened once";
}

} // namespace
