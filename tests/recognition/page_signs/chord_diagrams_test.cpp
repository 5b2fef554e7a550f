// Chord diagrams read by the sign recognition as the program runs it,
// through the recognition driver: fret-diagram markups engraved by
// LilyPond above single staves, and the same page with a barre's bracket
// and a grid of 16 strings drawn onto it. The strings' marks are those of
// the page's source (chord_diagrams.ly), lowest string first.

#include "engraved_sign_run.h"

#include "recognition/driver/recognize_files.h"
#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/records/mark_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace chord_diagram_page
{
namespace
{

struct ReadDiagram {
    int staff = 0;       // the page's staff whose first stave holds it
    SRect box{};         // on the page
    int grid = 0;        // byte 38
    std::vector<int> strings;
};

// The "guch" records of the recognised part, page coordinates, by staff
// then x.
std::vector<ReadDiagram> DiagramsOf(ScoreContext* context)
{
    std::vector<ReadDiagram> found;
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 1);
    SelectPage(context, 0, 0);
    int staff = 0;
    for (int y = 0; y < GetSystemCount(context, 0); ++y) {
        SelectSystem(context, 0, y);
        for (int s = 0; s < GetStaveCount(context, 0); ++s, ++staff) {
            SelectStave(context, 0, s);
            const SRect origin = *GetStaveRect(context, 0);
            for (std::uint8_t* o = FirstObject(context, 0); o != nullptr; o = NextObject(context, 0)) {
                if (!HasTag(o, "guch"))
                    continue;
                const ChordDiagramRecord& r = RecordView<ChordDiagramRecord>(o);
                ReadDiagram d{staff, r.m_Header.m_rcBox, r.m_Chord.m_bGrid, {}};
                d.box.left = static_cast<std::int16_t>(d.box.left + origin.left);
                d.box.right = static_cast<std::int16_t>(d.box.right + origin.left);
                for (int k = 0; k < ChordStringCount(r.m_Chord); ++k)
                    d.strings.push_back(r.m_Chord.m_awStrings[k]);
                found.push_back(d);
            }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return found;
}

// A terse fret string of the source as mark words: a fret number n gives
// n | 0x10, an open or muted string 0x10.
std::vector<int> MarksOf(const std::string& terse)
{
    std::vector<int> marks;
    for (const char c : terse)
        if (c == 'x' || c == 'o')
            marks.push_back(0x10);
        else if (c >= '1' && c <= '9')
            marks.push_back((c - '0') | 0x10);
    return marks;
}

// The page's diagrams in truth order (staff, then x), as the source draws
// them; the five-string one is empty here and read only when asked for.
const char* const kSource[] = {"x;3;2;o;1;o;", "3;2;o;o;o;3;", "x;x;o;2;3;2;", "x;o;2;2;1;o;", "o;2;2;1;o;o;",
                               "o;2;2;o;o;o;", "x;o;2;o;2;o;", "x;3;2;o;1;",   "x;x;o;2;3;1;"};

struct TruthDiagram {
    int staff;
    double left;
    double right;
};

std::vector<TruthDiagram> Truth(const std::string& page)
{
    std::ifstream in(PagePath(page, ".json"));
    const nlohmann::json truth = nlohmann::json::parse(in);
    std::vector<TruthDiagram> out;
    for (const auto& d : truth["symbols"]["ChordDiagram"])
        out.push_back({d["staff"].get<int>(), d["box"][0].get<double>(), d["box"][2].get<double>()});
    return out;
}

std::vector<ReadDiagram> Recognise(const std::string& page, int strings)
{
    SignRun run;
    CEngravedPages list({page});
    RecognitionSettings settings;
    settings.m_nFretboardStrings = static_cast<std::uint8_t>(strings);
    EXPECT_EQ(RecognizeFiles(run.score.header, list, settings), 1);
    EXPECT_TRUE(run.box.Calls().empty());
    return DiagramsOf(run.score.context);
}

// The truth diagram whose box holds the record's middle x; -1 when none.
int Match(const std::vector<TruthDiagram>& truth, const ReadDiagram& d)
{
    const double x = (d.box.left + d.box.right) / 2.0;
    for (std::size_t i = 0; i < truth.size(); ++i)
        if (truth[i].staff == d.staff && truth[i].left <= x && x <= truth[i].right)
            return static_cast<int>(i);
    return -1;
}

struct StringsCase {
    const char* name;
    int strings;            // the option
    std::vector<int> read;  // the source's diagrams that get a record
};

class EngravedChordDiagrams : public ::testing::TestWithParam<StringsCase>
{
};

// One record a grid of the option's strings, each string's mark as the
// source has it, five fret lines and the strings running on a fret below
// the last (taken as a lost sixth line); text, beamed notes and grids of
// another string count give none.
TEST_P(EngravedChordDiagrams, EachGridOfTheStringsAskedForIsRead)
{
    const StringsCase c = GetParam();
    const std::vector<TruthDiagram> truth = Truth("chord_diagrams-1");
    ASSERT_EQ(truth.size(), std::size(kSource));
    const std::vector<ReadDiagram> read = Recognise("chord_diagrams-1", c.strings);
    std::vector<int> matched;
    for (const ReadDiagram& d : read) {
        const int i = Match(truth, d);
        ASSERT_GE(i, 0) << "a record where the page has no diagram, staff " << d.staff << " x " << d.box.left;
        matched.push_back(i);
        const std::vector<int> marks = MarksOf(kSource[i]);
        EXPECT_EQ(d.grid, static_cast<int>(marks.size()) << 4 | 6) << kSource[i];
        EXPECT_EQ(d.strings, marks) << kSource[i];
    }
    EXPECT_EQ(matched, c.read);
}

INSTANTIATE_TEST_SUITE_P(Options, EngravedChordDiagrams,
                         ::testing::Values(StringsCase{"six", 6, {0, 1, 2, 3, 4, 5, 6, 8}},
                                           StringsCase{"five", 5, {7}},
                                           StringsCase{"any", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bracket over the G diagram is a barre from its first string to its
// last: the first string's word takes 0x80 and the last string's index in
// its top four bits. The drawn grid of 16 strings, read when any number of
// strings is asked for, overflows byte 38 and the record's 16 mark words:
// nothing is written for it.
TEST(DrawnChordDiagrams, ABarreIsFlaggedAndSixteenStringsGiveNoRecord)
{
    const std::vector<TruthDiagram> truth = Truth("chord_diagrams_drawn-1");
    const std::vector<ReadDiagram> read = Recognise("chord_diagrams_drawn-1", 0);
    ASSERT_EQ(read.size(), std::size(kSource));
    for (const ReadDiagram& d : read) {
        const int i = Match(truth, d);
        ASSERT_GE(i, 0) << "a record for the 16-string grid at x " << d.box.left;
        std::vector<int> marks = MarksOf(kSource[i]);
        if (i == 1)
            marks[0] |= 0x80 | 5 << 12;
        EXPECT_EQ(d.strings, marks) << kSource[i];
    }
}

// Grids that are no diagram give no record, whatever number of strings is
// asked for: the stems of high notes running down from their ledger lines
// into the staff (the beams page's last measure) look like strings under
// fret lines, but the strokes end inside the staff.
TEST(ChordDiagramsNotThere, StemsThroughLedgerLinesAreNoDiagram)
{
    for (const int strings : {6, 0})
        EXPECT_TRUE(Recognise("beams_16-1", strings).empty()) << strings << " strings";
}

// A progress window whose user cancels at the first moment the sign
// recognition lets the interface run.
class CCancellingProgress : public platform::IProgressWindow
{
public:
    void Open(bool) override {}
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override
    {
        if (m_bArmed && !m_bCancelled) {
            m_bCancelled = true;
            platform::ProgressCancel();
        }
    }
    bool m_bArmed = false;
    bool m_bCancelled = false;
};

// Cancelling while the signs are recognised ends the page at the progress
// check after the chord diagrams: the result is 0, no localizer pass has
// written a chord, clef or key, and the diagrams read before stay on the
// page (the driver then drops the failed page). LeakSanitizer checks that
// the localizer and the buffers are freed.
TEST(ChordDiagramCancel, ACancelLeavesOnlyTheDiagrams)
{
    SignRun run;
    CCancellingProgress progress;
    platform::IProgressWindow* quiet = platform::SetProgressWindow(&progress);
    CWatchedSigns watched;
    watched.m_Before = [&progress](PageStaffTable&) { progress.m_bArmed = true; };
    watched.m_After = [&progress] { progress.m_bArmed = false; };
    CEngravedPages list({"chord_diagrams-1"});
    RecognitionSettings settings;
    RecognizeFiles(run.score.header, list, settings, watched);
    platform::SetProgressWindow(quiet);
    EXPECT_TRUE(progress.m_bCancelled);
    EXPECT_EQ(watched.m_nResult, 0);
    EXPECT_EQ(watched.m_nDiagrams, 8);
    EXPECT_EQ(watched.m_nChords + watched.m_nClefs + watched.m_nKeys, 0);
}

} // namespace
} // namespace chord_diagram_page
