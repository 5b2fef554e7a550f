// The sign recognition as the program runs it, over engraved pages
// recognised by the recognition driver: the new score part holds chords
// with note heads, clefs and key signatures against the page's truth, and
// the localizer lets nothing of a page outlive it.

#include "engraved_sign_run.h"

#include "recognition/driver/document_page_host.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/driver/recognize_files.h"
#include "recognition/signs/sign_recognizer.h"
#include "recognition/symbols/loc_exceptions.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "images/image_record.h"
#include "images/page_list.h"
#include "platform/memory_block.h"
#include "platform/progress.h"
#include "recognition/pages/page/recognition_strings.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_tree.h"
#include "store/vov_object.h"
#include "images/recognition_options.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

struct ScoreCounts {
    bool operator==(const ScoreCounts&) const = default;
    int chords = 0;
    int heads = 0;
    int clefs = 0;
    int keys = 0;
    int beams = 0;
    int staves = 0;
    int hairpins = 0;
    int ties = 0;
    int slurs = 0;
    int tuplets = 0;
    int endings = 0; // barlines with ending bits
    int dynamics = 0;
    int pedals = 0;
    int diagrams = 0; // chord diagrams
};

// Over pages `first` to `last` (all: -1) of the part.
ScoreCounts CountPart(ScoreContext* context, int part, int first = 0, int last = -1)
{
    ScoreCounts counts;
    ForEachPartRecord(
        context, part, [&] { ++counts.staves; },
        [&](const std::uint8_t* o) {
            counts.chords += HasTag(o, "vrte") ? 1 : 0;
            counts.heads += HasTag(o, "not~") ? 1 : 0;
            counts.clefs += HasTag(o, "clef") ? 1 : 0;
            counts.keys += HasTag(o, "kysg") ? 1 : 0;
            counts.beams += HasTag(o, "beam") ? 1 : 0;
            counts.hairpins += HasTag(o, "dyna") ? 1 : 0;
            counts.ties += HasTag(o, "tieb") ? 1 : 0;
            counts.slurs += HasTag(o, "slur") ? 1 : 0;
            counts.tuplets += HasTag(o, "tupl") ? 1 : 0;
            counts.dynamics += HasTag(o, "dyns") ? 1 : 0;
            counts.pedals += HasTag(o, "pedl") ? 1 : 0;
            counts.diagrams += HasTag(o, "guch") ? 1 : 0;
            counts.endings += HasTag(o, "barl") && BarlineView(o).m_bRepeats != 0 ? 1 : 0;
        },
        first, last);
    return counts;
}

// What the page gives recognised alone into a fresh score.
ScoreCounts CountsOfPageAlone(const char* page)
{
    SignRun run;
    CEngravedPages list({page});
    EXPECT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 1);
    return CountPart(run.score.context, 1);
}

int TruthCount(const std::string& name, const char* cls)
{
    std::ifstream in(PagePath(name, ".json"));
    const nlohmann::json truth = nlohmann::json::parse(in);
    return truth["symbols"].contains(cls) ? static_cast<int>(truth["symbols"][cls].size()) : 0;
}

struct PageCase {
    const char* page;
    double headShare; // note heads written, as a share of the truth's
    bool beamed;      // the page's stems are beamed
};

class EngravedPage : public ::testing::TestWithParam<PageCase>
{
};

// Each staff keeps its clef; the heads the page shows come back as chords
// with heads, at least the share measured when the road was first built
// (a floor, not a recall: a head is not yet matched to the truth's), and
// beamed stems keep their beams; nothing is read as a chord diagram.
TEST_P(EngravedPage, BecomesAScoreWithNotes)
{
    const PageCase c = GetParam();
    SignRun run;
    CEngravedPages list({c.page});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 1);
    const ScoreCounts counts = CountPart(run.score.context, 1);
    const int truthHeads = TruthCount(c.page, "NoteHead");
    std::cout << c.page << ": " << counts.staves << " staves, " << counts.clefs << " clefs, " << counts.keys
              << " keys, " << counts.beams << " beams, " << counts.chords << " chords, " << counts.heads << " heads of " << truthHeads << "\n";
    EXPECT_GT(counts.chords, 0);
    EXPECT_GE(counts.heads, static_cast<int>(c.headShare * truthHeads));
    EXPECT_GE(counts.clefs, counts.staves);
    EXPECT_EQ(counts.beams > 0, c.beamed);
    EXPECT_EQ(counts.diagrams, 0) << "no chord diagram where the page has none";
    // None of the pages has a key; accidentals a stem holds as its heads'
    // own are none either (chords_20-1 gave one before).
    EXPECT_EQ(counts.keys, 0);
    ASSERT_EQ(list.m_staveValues.size(), 1u);
    EXPECT_GT(list.m_staveValues[0], 0) << "the mean head width reaches the document";
    EXPECT_TRUE(run.box.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedPage,
                         ::testing::Values(PageCase{"chords_20-1", 0.9, false}, PageCase{"piano-1", 0.85, true},
                                           PageCase{"beams_20-1", 0.5, true}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             std::string name = info.param.page;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// The key of each staff of the recognised part, top to bottom (sharps
// positive, flats negative, 0 for none).
std::vector<int> StaffKeys(ScoreContext* context, int part)
{
    std::vector<int> keys;
    ResetCursor(context, 0);
    SelectScorePart(context, 0, part);
    for (int p = 0; p < GetPageCount(context, 0); ++p) {
        SelectPage(context, 0, p);
        for (int y = 0; y < GetSystemCount(context, 0); ++y) {
            SelectSystem(context, 0, y);
            for (int s = 0; s < GetStaveCount(context, 0); ++s) {
                SelectStave(context, 0, s);
                int key = 0;
                for (std::uint8_t* o = FirstObject(context, 0); o != nullptr; o = NextObject(context, 0)) {
                    if (HasTag(o, "kysg")) {
                        const KeySignatureRecord& record = KeySignatureView(o);
                        key = record.m_bKind == 1 ? -record.m_bCount : record.m_bCount;
                        break;
                    }
                }
                keys.push_back(key);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    return keys;
}

// The key signatures the key search finds at the staves' starts reach the
// score: each staff's first key record against the page's truth, over the
// seven engraved key pages (every key of both kinds in every clef).
TEST(PageSigns, KeySignaturesReachTheScore)
{
    int staves = 0;
    int right = 0;
    for (const char* page : {"keys-1", "keys-2", "keys-3", "keys-4", "keys-5", "keys-6", "keys-7"}) {
        SCOPED_TRACE(page);
        std::ifstream in(PagePath(page, ".json"));
        const nlohmann::json truth = nlohmann::json::parse(in);
        std::vector<int> expected(truth["staves"].size(), 0);
        for (const auto& key : truth["key_signatures"])
            expected.at(key["staff"].get<std::size_t>()) = key["sharps"].get<int>() - key["flats"].get<int>();
        SignRun run;
        CEngravedPages list({page});
        ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 1);
        const std::vector<int> found = StaffKeys(run.score.context, 1);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t s = 0; s < found.size(); ++s)
            right += found[s] == expected[s] ? 1 : 0;
        staves += static_cast<int>(found.size());
        std::cout << page << ": " << testing::PrintToString(found) << " against " << testing::PrintToString(expected) << "\n";
    }
    std::cout << right << " of " << staves << " staves with their key\n";
    // Measured: 60 of 62. keys-7's two staves hold seven flats with the
    // seventh on the lower F, where LilyPond puts it; the key positions of
    // treble and bass clef list the upper F and give those clefs no octave
    // retry, so the walk stops after six (EngravedKeySignatures.
    // OctaveRetryAndClefTypes pins the walk on the same staves).
    EXPECT_GE(right, 60);
    EXPECT_EQ(staves, 62);
}
// The orchestra page is in C throughout and has two repeat signs. The key
// walk at a barline from the thin line of a repeat sign read the line and
// its dots as a flat ending at the barline, and each became a change to
// one flat, every note after it a semitone low: a key ending where its walk
// began is the barline's own strokes. No key reaches the score.
TEST(PageSigns, ARepeatSignIsNoKeyChange)
{
    SignRun run;
    CEngravedPages list({"orchestra-1"});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 1);
    int keys = 0;
    ForEachPartRecord(run.score.context, 1, [] {}, [&](const std::uint8_t* o) { keys += HasTag(o, "kysg") ? 1 : 0; });
    EXPECT_EQ(keys, 0);
}

// The line-symbol pages through File > Recognize's road: the hairpins,
// ties, slurs and tuplets the page shows reach the score part as its
// records, and the endings reach the barlines, only with their options on.
// The shares are floors measured on the pages: every hairpin is written
// (14 of 14, those under a single chord too); each volta marks its own
// barlines, the first ending's end and the second's start sharing the
// repeat barline's ending byte (7 barlines for 6 voltas: two starts a
// line, the last line's second ending closed at its final barline; 3
// before, every volta marking the system's first barline). The curve
// writer decides tie or slur by the notes under the curve's ends: 4 of the
// 5 ties reach the score as ties, two of them found as slurs (their ends
// traced into the heads); the one lost, "c2~ c4" arching over the top
// line with its ends inside the staff, is not found by the finder (its
// ends, traced outside the staff, stop at the top line, bending less than
// a curve must).
struct LinePageCase {
    const char* page;
    const char* truthClass;
    int ScoreCounts::*field;
    double share; // records written, as a share of the truth's (measured, a floor)
};

class LineSymbolPage : public ::testing::TestWithParam<LinePageCase>
{
};

// The recognition into a score document's score, as File > Recognize runs
// it: the tools that write the line symbols reach the score through its
// document.
struct DocumentRun {
    DocumentRun()
    {
        EXPECT_TRUE(doc.CreateScore());
        SelectScorePart(Context(), 0, 0);
    }
    DocumentRun(const DocumentRun&) = delete;
    DocumentRun& operator=(const DocumentRun&) = delete;
    ScoreContext* Context() { return doc.GetScore()->GetContext(); }
    // The part the recognition added: the last.
    ScoreCounts Counts()
    {
        ResetCursor(Context(), 0);
        return CountPart(Context(), GetScorePartCount(Context()) - 1);
    }
    RecordingMidiLink link;
    QuietProgress progress;
    ScriptedMessageBox box;
    CEMFDoc doc;
};

TEST_P(LineSymbolPage, ReachesTheScore)
{
    const LinePageCase c = GetParam();
    RecognitionSettings settings;
    settings.m_wFlags |= kRecEndings | kRecTriplets;
    DocumentRun run;
    CEngravedPages list({c.page});
    ASSERT_EQ(RecognizeFiles(run.doc.GetHeader(), list, settings), 1);
    const ScoreCounts counts = run.Counts();
    const int truth = TruthCount(c.page, c.truthClass);
    std::cout << c.page << ": " << counts.hairpins << " hairpins, " << counts.ties << " ties, " << counts.slurs
              << " slurs, " << counts.tuplets << " tuplets, " << counts.endings << " ending barlines; truth "
              << truth << " " << c.truthClass << "\n";
    EXPECT_GE(counts.*c.field, static_cast<int>(c.share * truth));
    EXPECT_GT(counts.*c.field, 0);

    settings.m_wFlags &= static_cast<std::uint16_t>(~(kRecEndings | kRecTriplets));
    DocumentRun off;
    CEngravedPages again({c.page});
    ASSERT_EQ(RecognizeFiles(off.doc.GetHeader(), again, settings), 1);
    const ScoreCounts without = off.Counts();
    EXPECT_EQ(without.endings, 0);
    EXPECT_EQ(without.hairpins, counts.hairpins);
}

INSTANTIATE_TEST_SUITE_P(Pages, LineSymbolPage,
                         ::testing::Values(LinePageCase{"line_symbols-1", "Hairpin", &ScoreCounts::hairpins, 1.0},
                                           LinePageCase{"line_symbols-2", "VoltaBracket", &ScoreCounts::endings, 1.0},
                                           LinePageCase{"line_symbols-3", "TupletBracket", &ScoreCounts::tuplets, 0.9},
                                           LinePageCase{"line_symbols-4", "Slur", &ScoreCounts::slurs, 1.0},
                                           LinePageCase{"line_symbols-4", "Tie", &ScoreCounts::ties, 1.0}),
                         [](const ::testing::TestParamInfo<LinePageCase>& info) {
                             std::string name = std::string(info.param.page) + "_" + info.param.truthClass;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// The dynamics page through File > Recognize's road into a document's
// score: the marks the recogniser reads reach the staves as "dyns"
// records, and the pedal marks as "pedl" records only with Pedals on.
TEST(PageSigns, DynamicsAndPedalMarksReachTheScore)
{
    constexpr const char* kPage = "dynamics_20-1";
    RecognitionSettings settings;
    settings.m_wFlags |= kRecPedals;
    DocumentRun run;
    CEngravedPages list({kPage});
    ASSERT_EQ(RecognizeFiles(run.doc.GetHeader(), list, settings), 1);
    const ScoreCounts counts = run.Counts();
    std::cout << kPage << ": " << counts.dynamics << " dynamics of " << TruthCount(kPage, "DynamicText") << ", "
              << counts.pedals << " pedal marks of " << TruthCount(kPage, "SustainPedal") << "\n";
    // Measured: 20 of 22 dynamics, 5 of 10 pedal marks (every "Ped." refused).
    EXPECT_GE(counts.dynamics, 20);
    EXPECT_GE(counts.pedals, 5);

    settings.m_wFlags &= static_cast<std::uint16_t>(~kRecPedals);
    DocumentRun off;
    CEngravedPages again({kPage});
    ASSERT_EQ(RecognizeFiles(off.doc.GetHeader(), again, settings), 1);
    const ScoreCounts without = off.Counts();
    EXPECT_EQ(without.pedals, 0);
    EXPECT_EQ(without.dynamics, counts.dynamics);
}

// Page A then page B: B's page holds what B alone gives; nothing of A's
// localizer reaches B.
TEST(PageSigns, EachPageStartsAfresh)
{
    const ScoreCounts alone = CountsOfPageAlone("chords_20-1");
    SignRun run;
    CEngravedPages list({"piano-1", "chords_20-1"});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}), 2);
    EXPECT_EQ(CountPart(run.score.context, 1, 1, 1), alone);
    EXPECT_EQ(list.m_staveValues.size(), 2u);
}

// A progress window that raises, once, the exception a test names when the
// bar is set to `position` while it is armed: a failure escaping the
// localizer's work at that point of the page, as a test layer fails a call
// on demand.
class CRaisingProgress : public QuietProgress
{
public:
    CRaisingProgress(int position, std::function<void()> raise) : m_nPosition(position), m_raise(std::move(raise)) {}
    void Arm(bool armed) { m_bArmed = armed; }
    void ShowBar(int, int, int position) override
    {
        if (m_bArmed && m_raise && position == m_nPosition)
            std::exchange(m_raise, {})();
    }

private:
    int m_nPosition;
    std::function<void()> m_raise;
    bool m_bArmed = false;
};

// Each member of the localizer's exception family that no pass catches,
// escaping after the passes (bar at 550) or before the write-out (950):
// its page is reported failed and leaves nothing in the part, the next
// page is recognised as it is alone, and nothing of the failed page's
// localizer is left (LeakSanitizer watches the run).
TEST(PageSigns, AnEscapingLocalizerFailureFailsItsPageOnly)
{
    const ScoreCounts alone = CountsOfPageAlone("chords_20-1");
    ASSERT_GT(alone.chords, 0);
    struct Case {
        const char* name;
        int position;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"a page outcome after the passes", 550, [] { throw CLocExc_NoEmptyStem(); }},
        {"a bad index after the passes", 550, [] { throw CLocExc_BadNumStem(300); }},
        {"a lost allocation after the passes", 550, [] { throw CLocLostLocalizerAllocateError(); }},
        {"a page outcome before the write-out", 950, [] { throw CLocExc_BadStaveParamsCut(); }},
        {"a bad index before the write-out", 950, [] { throw CLocExc_BadNum(7); }},
        {"a lost allocation before the write-out", 950, [] { throw CLocLostLocalizerAllocateError(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignRun run;
        CRaisingProgress raising(c.position, c.raise);
        CWatchedSigns watched;
        std::vector<int> results;
        // Armed only while the sign recognition runs, so that the bar's
        // positions during the page analysis raise nothing.
        watched.m_Before = [&](PageStaffTable&) { raising.Arm(true); };
        watched.m_After = [&] {
            raising.Arm(false);
            results.push_back(watched.m_nResult);
        };
        CEngravedPages list({"chords_20-1", "chords_20-1"});
        EXPECT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, watched), 1);
        EXPECT_EQ(results, (std::vector<int>{0, 1}));
        ASSERT_EQ(run.box.Calls().size(), 1u);
        EXPECT_EQ(run.box.Calls()[0].textId, IDS_REC_PAGE_FAILED);
        EXPECT_EQ(CountPart(run.score.context, 1), alone);
    }
}

// A staff of one breakpoint, whose stave parameters cannot be set: that
// staff is left without stems, the others keep theirs and the page goes
// through.
TEST(PageSigns, AStaffOfOneBreakpointIsLeftWithoutStems)
{
    SignRun run;
    CWatchedSigns watched;
    watched.m_Before = [](PageStaffTable& table) { table.Staves[1].BreakCount = 1; };
    CEngravedPages list({"chords_20-1"});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, watched), 1);
    EXPECT_EQ(watched.m_nResult, 1);
    ASSERT_GT(watched.m_staffChords.size(), 2u);
    EXPECT_EQ(watched.m_staffChords[1], 0);
    EXPECT_GT(watched.m_staffChords[0], 0);
    EXPECT_GT(watched.m_staffChords[2], 0);
}

// The display the recognition driver opens is enough: with no progress
// window installed the page gets its notes; with the display closed before
// the signs are recognised (as no display at all) the sign recognition
// ends at its progress check with 0 and writes no chord.
TEST(PageSigns, TheProgressDisplayDecidesWhetherThePassesRun)
{
    struct Case {
        const char* name;
        bool closeDisplay;
        int result;
    };
    const Case cases[] = {{"no progress window", false, 1}, {"no display open", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignRun run;
        platform::IProgressWindow* quiet = platform::SetProgressWindow(nullptr);
        CWatchedSigns watched;
        if (c.closeDisplay)
            watched.m_Before = [](PageStaffTable&) {
                while (platform::GetProgressState().open)
                    ProgressEnd();
            };
        CEngravedPages list({"chords_20-1"});
        RecognizeFiles(run.score.header, list, RecognitionSettings{}, watched);
        platform::SetProgressWindow(quiet);
        EXPECT_EQ(watched.m_nResult, c.result);
        EXPECT_EQ(watched.m_nChords > 0, c.result == 1);
    }
}

// The sign recognition's buffers not to be had: its message, with the
// caption "ERROR" and an error icon, and the page reported failed; the
// next page is recognised.
TEST(PageSigns, BuffersNotToBeHad)
{
    // The signature table of the piano page: 3 blocks more than its most
    // barlines, each 2,808 bytes; the per-staff list: 36 blocks of 1,024 values.
    constexpr std::size_t kBlock = 2808;
    constexpr std::size_t kStaffBlocks = 36 * 1024 * 2;
    // The two projections (4 values a pixel of the page's 3,508-row side)
    // and the per-gap list (37 blocks of 1,024 values).
    constexpr std::size_t kProjection = 4 * 3508 * 2;
    constexpr std::size_t kGapBlocks = 37 * 1024 * 2;
    struct Case {
        platform::BlockAllocFailure fail;
        int textId;
    };
    const Case cases[] = {
        {[](std::size_t bytes) { return bytes % kBlock == 0 && bytes >= 4 * kBlock && bytes <= 40 * kBlock; },
         IDS_REC_SIGNS_MEMORY},
        {[](std::size_t bytes) { return bytes == kStaffBlocks; }, IDS_REC_CHORDS_MEMORY},
        {[](std::size_t bytes) { return bytes == kProjection; }, IDS_REC_CHORDS_MEMORY},
        {[](std::size_t bytes) { return bytes == kGapBlocks; }, IDS_REC_CHORDS_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textId);
        SignRun run;
        CEngravedPages list({"piano-1"});
        platform::SetBlockAllocFailure(c.fail);
        const int result = RecognizeFiles(run.score.header, list, RecognitionSettings{});
        platform::SetBlockAllocFailure({});
        EXPECT_NE(result, 1);
        ASSERT_GE(run.box.Calls().size(), 2u);
        const platform::Message& message = run.box.Calls()[0];
        EXPECT_EQ(message.textId, c.textId);
        EXPECT_EQ(message.captionId, IDS_REC_ERROR_CAPTION);
        EXPECT_EQ(message.icon, platform::MsgIcon::Error);
        EXPECT_EQ(run.box.Calls()[1].textId, IDS_REC_PAGE_FAILED);
    }
}

// A score document's page list through the document's host: the page's
// mean head width becomes the document's staff space (the Join Voices
// distance), and the score saves and reads back with its notes.
TEST(PageSigns, TheDocumentKeepsTheStaffSpaceAndTheNotesSave)
{
    CEMFDoc doc;
    doc.m_pPageList = std::make_unique<CPageList>();
    doc.m_pPageList->AddTail(std::make_unique<CPageEntry>("Piano", 0, std::make_unique<CPageList>()));
    doc.m_pPageList->AddTail(std::make_unique<CPageEntry>(PagePath("piano-1", ".tif").string(), 1));
    doc.m_pPageList->m_dMaxPageWidth = 8.5;
    doc.m_pPageList->m_dMaxPageHeight = 11.0;
    CDocumentPageHost host(doc);
    SignRun run;
    ASSERT_EQ(RecognizeFiles(run.score.header, host, RecognitionSettings{}), 1);
    EXPECT_GT(doc.m_nStaffSpace, 0);
    const ScoreCounts counts = CountPart(run.score.context, 1);
    EXPECT_GT(counts.heads, 0);

    CEMFDoc read;
    ASSERT_TRUE(ReadBackThroughVov(run, read));
    EXPECT_EQ(CountPart(read.GetScore()->GetContext(), 1), counts);
}

// The real scans of the fixtures, made 1-bit G4 TIFFs as a scanner's
// software would (PDF pages through Ghostscript): each page is recognised
// or reported failed, and nothing is left behind (ASan and LeakSanitizer
// watch).
class RealScanSigns : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::filesystem::temp_directory_path() / ("orvanta_sign_scans_" + std::to_string(getpid()));
        std::filesystem::create_directories(s_folder);
        const std::filesystem::path scans = std::filesystem::path(ORVANTA_FIXTURES_DIR) / "scans";
        std::string command;
        for (const char* file : kScans) {
            const std::filesystem::path source = scans / file;
            const std::string tiff = (s_folder / source.stem()).string() + ".tif";
            if (source.extension() == ".pdf")
                command += "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=tiffg4 -r350 "
                           "-sOutputFile='" + tiff + "' '" + source.string() + "' & ";
            else
                command += "convert '" + source.string() + "' -threshold 60% -units PixelsPerInch -density 300 "
                           "-compress Group4 '" + tiff + "' & ";
        }
        s_converted = std::system((command + "wait").c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }

public:
    static constexpr const char* kScans[] = {"D0392410-1.256.png", "allegretto.png", "batuque.png",
                                             "carmen.png",         "chula.png",      "cucaracha.png",
                                             "hove.png",           "zizi.png",       "Dichterliebe01.pdf",
                                             "SchbAvMaSample.pdf"};

protected:
    static inline std::filesystem::path s_folder;
    static inline bool s_converted = false;
};

TEST_P(RealScanSigns, RecognisedWithChordsOrReported)
{
    ASSERT_TRUE(s_converted);
    const std::string tiff = (s_folder / std::filesystem::path(GetParam()).stem()).string() + ".tif";
    SignRun run;
    CEngravedPages list({tiff});
    const int result = RecognizeFiles(run.score.header, list, RecognitionSettings{});
    if (result == 1) {
        const ScoreCounts counts = CountPart(run.score.context, 1);
        std::cout << GetParam() << ": " << counts.staves << " staves, " << counts.chords << " chords, "
                  << counts.heads << " heads\n";
        EXPECT_GT(counts.chords, 0);
    } else {
        EXPECT_EQ(run.box.Calls().size(), 1u) << "result " << result;
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, RealScanSigns, ::testing::ValuesIn(RealScanSigns::kScans),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (ch == '-' || ch == '.')
                                     ch = '_';
                             return name;
                         });

} // namespace

namespace
{

// Hands everything to the program's sign recognition, after turning round
// the order numbers of every system's staff table on the page, as a store
// that kept other numbers would hand them over.
class CReversedStaveSlots : public ISignRecognizer
{
public:
    CReversedStaveSlots() = default;
    CReversedStaveSlots(const CReversedStaveSlots&) = delete;
    CReversedStaveSlots& operator=(const CReversedStaveSlots&) = delete;

    void AddBarline(int staff, const SRect& rect, int spaceRow) override
    {
        m_real.AddBarline(staff, rect, spaceRow);
    }
    int RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                       PageBarlines& barlines, RecognitionJob& job) override
    {
        for (int y = 0; SelectSystem(context, 0, y) != 0; ++y) {
            SystemStaffTable& entries = *GetStaffTable(context, 0);
            for (int s = 0; s < entries.m_nCount; ++s)
                entries.m_aEntries[s].m_bStaveSlot = static_cast<std::uint8_t>(entries.m_nCount - 1 - s);
            m_nReversed += entries.m_nCount > 1 ? 1 : 0;
            UnselectSystem(context, 0);
        }
        return m_real.RecognizeSigns(page, context, table, barlines, job);
    }
    int m_nReversed = 0; // systems of more than one stave turned round

private:
    CSignRecognizer m_real;
};

} // namespace

// Step 4 of the sign recognition: whatever order numbers the systems'
// staff tables held, each stave entry leaves with its position in its
// system, the number the MIDI link takes as the stave's id.
TEST(PageSigns, EveryStaveEntryLeavesWithItsPositionAsItsOrderNumber)
{
    SignRun run;
    CReversedStaveSlots reversed;
    CEngravedPages list({"piano-1"});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, reversed), 1);
    ASSERT_GT(reversed.m_nReversed, 0) << "the page has systems of two staves";
    ScoreContext* context = run.score.context;
    ResetCursor(context, 0);
    ASSERT_NE(SelectScorePart(context, 0, 1), 0);
    int systems = 0;
    for (int p = 0; SelectPage(context, 0, p) != 0; ++p) {
        for (int y = 0; SelectSystem(context, 0, y) != 0; ++y) {
            const SystemStaffTable& entries = *GetStaffTable(context, 0);
            for (int s = 0; s < entries.m_nCount; ++s)
                EXPECT_EQ(entries.m_aEntries[s].m_bStaveSlot, s) << "system " << y << " stave " << s;
            systems += entries.m_nCount > 1 ? 1 : 0;
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    EXPECT_EQ(systems, reversed.m_nReversed);
}
