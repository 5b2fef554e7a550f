// Scores written through the editing operations, saved as NIFF in every
// variant the import reads (A: "6a"; B: "6b" with split parts, full staff
// sets and lyric ids; C: "6b") and imported again, come back measure by
// measure: every note's measure, place, staff position, value, dots,
// accidental and tie, and every slur, dynamic, clef, key, time signature,
// barline and chord symbol, each where it stood.
//
// Left out by name, as the NIFF import does not convert them: texts and
// lyrics (written by the export, not read; the import says how many it
// left out), and variant D, whose "FFIN" form the import refuses.

#include "editops/key_signatures.h"
#include "editops/note_insertion.h"
#include "editops/note_marks.h"
#include "editops/system_barlines.h"
#include "editops/time_signatures.h"
#include "engraved_score.h"
#include "layout/note_column_layout.h"
#include "layout/tie_notes.h"
#include "midi/conversion/score_midi_link.h"
#include "niff/import/niff_import.h"
#include "niff_export_fixture.h"
#include "niff_import_content.h"
#include "niff_test_support.h"
#include "notation_tools/tool_dispatch.h"
#include "store/chord_cursor.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stem_walks.h"
#include "support/edit_mode_scope.h"
#include "support/scripted_message_box.h"
#include "transposition/transpose_job.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace
{

// How far a note or mark may come back from where it stood (page units): a
// rounding of the page's scale, far less than a note head.
constexpr int kPlaceSlack = 4;
// The same for records made by hand, whose boxes the import lays out as the
// score lays out its own.
constexpr int kHandMadeSlack = 10;

std::string joined(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << "\n  " << line;
    return out.str();
}

// A document with the file imported as the program imports one, bound to
// its MIDI document through the program's link; the import's messages in
// `box`.
struct ImportedScore {
    explicit ImportedScore(const std::string& path) : previous(SetMidiLink(&link))
    {
        EXPECT_TRUE(doc.CreateScore());
        CNiffImport importer(doc, nullptr);
        bImported = importer.Import(path);
        report = importer.Report();
    }
    ~ImportedScore()
    {
        doc.DeleteContents();
        SetMidiLink(previous);
    }
    ImportedScore(const ImportedScore&) = delete;
    ImportedScore& operator=(const ImportedScore&) = delete;

    CScoreMidiLink link;
    IMidiLink* previous;
    ScriptedMessageBox box;
    CEMFDoc doc;
    bool bImported = false;
    NiffImportReport report;
    CScore& Score() { return *doc.GetScore(); }
};

TEST(NiffScoreRoundTrip, AScoreOfManyPagesComesBackMeasureByMeasureThroughEveryVariant)
{
    EngravedScore score;
    ASSERT_GE(score.doc.Pages(), 2) << "the score fills more than a page";
    const std::vector<StaveOutline> before = ScoreOutline(score.Score());
    const std::vector<std::string> instruments = StaffInstruments(score.Score());
    ASSERT_EQ(instruments.front(), "Violin program 40, part Violin program 40");
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        const std::string path = ExportNiffVariant(score.Score(), folder, variant);
        const ToolRun check = RunNiffTool({"check", "--symbols", path});
        EXPECT_EQ(check.nExit, 0) << check.strOutput;
        ImportedScore imported(path);
        ASSERT_TRUE(imported.bImported);
        EXPECT_TRUE(imported.box.Calls().empty()) << "the score holds no text or lyric";
        const std::vector<std::string> differences =
            OutlineDifferences(before, ScoreOutline(imported.Score()), kPlaceSlack);
        EXPECT_TRUE(differences.empty())
            << differences.size() << " differences:" << joined(differences);
        // Each staff keeps its instrument.
        EXPECT_EQ(StaffInstruments(imported.Score()), instruments);
    }
}

TEST(NiffScoreRoundTrip, AScoreWithoutInstrumentTemplatesComesBack)
{
    EngravedShape shape;
    shape.bTemplates = false;
    shape.nSystems = 2;
    EngravedScore score(shape);
    const std::vector<StaveOutline> before = ScoreOutline(score.Score());
    CTempFolder folder;
    for (const char variant : {'A', 'C'}) {
        SCOPED_TRACE(variant);
        ImportedScore imported(ExportNiffVariant(score.Score(), folder, variant));
        ASSERT_TRUE(imported.bImported) << "an empty parts list is refused";
        EXPECT_TRUE(imported.box.Calls().empty());
        EXPECT_EQ(imported.Score().GetContext()->m_Templates.Count(), 0);
        const std::vector<std::string> differences =
            OutlineDifferences(before, ScoreOutline(imported.Score()), kPlaceSlack);
        EXPECT_TRUE(differences.empty()) << joined(differences);
    }
}

// A violin melody as a new user writes it: in F major, a natural on one
// note tied over the barline, "mf" under the first and a lyric under every
// note.
struct ViolinMelody {
    ViolinMelody() : doc(LayoutSettings(1, kSystemTypeSolo, 1, 1))
    {
        CScore& score = doc.Score();
        ScoreContext* context = score.GetContext();
        InstrumentTemplateTable& templates = context->m_Templates;
        if (GetTemplateCount(templates) == 0)
            AddInstrumentTemplate(templates);
        std::strcpy(templates.m_aEntries[0].m_szName, "Violin");
        templates.m_aEntries[0].m_nProgram = kViolin;
        EXPECT_NE(score.SelectScorePart(0, 0), 0);
        EXPECT_NE(score.SelectPage(0, 0), 0);
        EXPECT_NE(score.SelectSystem(0, 0), 0);
        EXPECT_NE(score.SelectStave(0, 0), 0);
        SRect stave{};
        score.GetStaveRect(0, stave);
        EXPECT_GE(InsertKeySignatureAt(context, 110, kKeyFlats, 1), 0);
        EXPECT_GE(InsertTimeSignatureAt(context, SPoint{std::int16_t(stave.left + 220), stave.top},
                                        4, 4, 0),
                  0);
        EXPECT_GE(InsertBarlineAt(context, SPoint{std::int16_t(stave.left + 1100), stave.top},
                                  kBarlineSingle),
                  0);
        // F G A B(natural) | B, the last two tied.
        const int steps[] = {1, 2, 3, 4, 4};
        SPoint tied{};
        for (int n = 0; n < 5; ++n) {
            const std::int16_t x = std::int16_t(stave.left + 400 + n * 170 + (n == 4 ? 100 : 0));
            const SPoint point{
                x, std::int16_t(stave.bottom - (stave.bottom - stave.top) * steps[n] / 8)};
            NoteEntry entry;
            // Quarters, and a whole note closes the melody.
            entry.m_bValue = n == 4 ? kWhole : kQuarter;
            const int chord = InsertNoteAt(context, point, entry);
            EXPECT_GE(chord, 0);
            if (n == 3) {
                EXPECT_EQ(SetNoteMarkAt(context, point, NMK_ACCIDENTAL, kNatural), 1);
                LayoutNoteColumn(score, GetCurrentChord(context, 0), kColumnRelayout, 0, 0);
                tied = point;
            }
            CChordCursor(&score, 0, GetCurrentChord(context, 0)).SetLyric("\x04\x0dla");
            if (n == 0) {
                // "mf" under the first note, put in with its tool as the
                // user does.
                CEditModeScope mode(kModeInsert);
                LRect rect{x, stave.bottom + 90, x, stave.bottom + 90};
                EXPECT_EQ(ApplyToolAt(score, kMezzoForteTool, rect, ToolViewExtras{}), 1);
                score.SelectStave(0, 0);
            }
        }
        StemWalk first;
        EXPECT_NE(first.InitAt(&score, 0, tied.x, tied.y), 0);
        StemWalk partner;
        EXPECT_EQ(TieNotes(score, first, partner, 0, nullptr, false), 1);
        score.SelectScorePart(0, 0);
    }
    static constexpr int kViolin = 40;
    static constexpr std::uint8_t kWhole = 2;
    static constexpr std::uint8_t kQuarter = 4;
    // The palette's "mf".
    static constexpr int kMezzoForteTool = 16512;
    static constexpr std::uint8_t kNatural = 0x08;
    LayoutDoc doc;
};

// F major down to C major, the whole score part, as Edit > Transpose does.
void transposeToC(CScore& score)
{
    TransposeJobSettings settings;
    settings.nType = kTransposeKey;
    settings.nCurrentKey = -1;
    settings.nTargetKey = 0;
    TransposeJob job(score, settings);
    EXPECT_EQ(job.Run(1, kUp, false), 1);
    EXPECT_FALSE(job.Failed());
}

// Tried as a new user would: the violin melody saved as NIFF and imported
// keeps its violin, its tie (the only staff is the first of its system),
// its "mf" where it was, its natural's room before the head, and says that
// its lyrics were left out; transposed from F to C it is what the melody
// transposed is.
TEST(NiffScoreRoundTrip, ANewUsersViolinMelodyComesBackAsItWasWritten)
{
    ViolinMelody melody;
    const std::vector<StaveOutline> before = ScoreOutline(melody.doc.Score());
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        ImportedScore imported(ExportNiffVariant(melody.doc.Score(), folder, variant));
        ASSERT_TRUE(imported.bImported);
        // The lyrics, one syllable a note, are named in the import's result.
        EXPECT_EQ(imported.report.nTexts, 5);
        ASSERT_EQ(imported.box.Calls().size(), 1u);
        EXPECT_EQ(imported.box.Calls()[0].textId, 63055);
        const std::string said = imported.box.Calls()[0].Text();
        EXPECT_NE(said.find("5 texts and lyric syllables"), std::string::npos) << said;
        EXPECT_EQ(imported.Score().GetContext()->m_Templates.m_aEntries[0].m_nProgram,
                  ViolinMelody::kViolin);
        std::vector<std::string> differences =
            OutlineDifferences(before, ScoreOutline(imported.Score()), kPlaceSlack);
        EXPECT_TRUE(differences.empty()) << joined(differences);
        ViolinMelody again;
        transposeToC(again.doc.Score());
        transposeToC(imported.Score());
        differences = OutlineDifferences(ScoreOutline(again.doc.Score()),
                                         ScoreOutline(imported.Score()), kPlaceSlack);
        EXPECT_TRUE(differences.empty()) << "after F to C:" << joined(differences);
    }
}

// A stave whose music runs on past its right edge, as the editor lets it:
// every note, rest and barline comes back, in its measure and in order,
// where the import kept only what fitted and said nothing.
TEST(NiffScoreRoundTrip, MusicPastAStavesRightEdgeComesBackWhole)
{
    ExportedScore score(1, 1);
    ScoreContext* context = score.Context();
    score.SelectStave(0, 0);
    SRect stave{};
    score.doc.Score().GetStaveRect(0, stave);
    const int width = stave.right - stave.left;
    std::vector<RecordBytes> records;
    // Quarters and rests 70 units apart, a barline after every fourth, until
    // half a stave past the edge.
    int x = 300;
    for (int n = 0; x < width + width / 2; ++n, x += 70) {
        records.push_back(Chord(x));
        if (n % 4 == 2) {
            StemRecord rest = Stem(x, 4, 0);
            records.push_back(BytesOf(rest));
        } else {
            records.push_back(BytesOf(Stem(x, 4, 1)));
            records.push_back(Note(128 + n % 7));
        }
        if (n % 4 == 3) {
            x += 40;
            records.push_back(Barline(x, 1 + n / 4));
        }
    }
    score.Append(0, 0, records);
    const std::vector<StaveContent> before = ContentOf(*context);
    ASSERT_GT(before[0].aEvents.size(), 30u);
    const std::vector<StaveOutline> outline = ScoreOutline(score.doc.Score());
    CTempFolder folder;
    for (const char variant : {'A', 'C'}) {
        SCOPED_TRACE(variant);
        ImportedScore imported(score.Export(folder, variant));
        ASSERT_TRUE(imported.bImported);
        EXPECT_TRUE(imported.box.Calls().empty());
        EXPECT_EQ(imported.report.nEventsLeftOut, 0);
        const std::vector<StaveContent> after = ContentOf(*imported.Score().GetContext());
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].aEvents.size(), before[0].aEvents.size());
        // Each in its measure and in order; the measures are narrower.
        const std::vector<StaveOutline> back = ScoreOutline(imported.Score());
        std::vector<std::string> kinds[2];
        for (int k = 0; k < 2; ++k)
            for (const OutlineItem& item : (k == 0 ? outline : back)[0].aItems)
                kinds[k].push_back(item.strWhat);
        EXPECT_EQ(kinds[1], kinds[0]);
    }
}

// The two-staff example: the staves' key signatures stand apart, a
// time signature on both, and in the second measure of each a whole note
// just after the barline. The import aligned the signatures of every stave
// after each was inserted, which made room after them in the staves already
// converted: the first staff's notes and the system's barlines moved right,
// the lower staff's whole note stayed and fell into the first measure, and
// the first staff's ties no longer met their notes.
TEST(NiffScoreRoundTrip, EveryStaffOfASystemKeepsItsMeasures)
{
    ExportedScore score(2, 1);
    for (int stave = 0; stave < 2; ++stave) {
        ClefRecord clef = Boxed<ClefRecord>("clef", 10, 0, 50, 100);
        clef.m_bClef = std::uint8_t(stave == 0 ? 1 : 2);
        // The bass staff's key stands 60 units right of the treble's.
        KeySignatureRecord key =
            Boxed<KeySignatureRecord>("kysg", 60 + 60 * stave, 0, 85 + 60 * stave, 100);
        key.m_bKind = 16;
        key.m_bCount = 1;
        const StemRecord whole = Stem(150, 2, 1);
        StemRecord tied = Stem(315, 2, 1);
        CurveRecord tie = Boxed<CurveRecord>("tieb", 160, 80, 330, 100);
        tie.m_wId = std::uint16_t(40 + stave);
        CurveRecord tieEnd = tie;
        std::memcpy(tieEnd.m_Header.m_szTag, "tie-", 4);
        RecordBytes first = Note(130);
        NoteView(first.data()).m_bTies = 0x80;
        RecordBytes second = Note(130);
        NoteView(second.data()).m_bTies = 0x08;
        score.Append(0, stave,
                     {BytesOf(clef), BytesOf(key), TimeSignature(125, 4, 4), Chord(150),
                      BytesOf(whole), first, BytesOf(tie), Barline(300, 1), Chord(315),
                      BytesOf(tied), second, BytesOf(tieEnd), Barline(600, 2)});
    }
    const std::vector<StaveOutline> before = ScoreOutline(score.doc.Score());
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        ImportedScore imported(score.Export(folder, variant));
        ASSERT_TRUE(imported.bImported);
        // The records here are made by hand: a barline's box comes back as
        // the score places one of its kind, a few units off.
        const std::vector<std::string> differences =
            OutlineDifferences(before, ScoreOutline(imported.Score()), kHandMadeSlack);
        EXPECT_TRUE(differences.empty()) << joined(differences);
    }
}

} // namespace
