// The content of imported staves: notes, rests and their marks, clefs,
// signatures and staff symbols, from small files written by the NIFF
// tool (import_cases.py), and the code tables the import reads them by.

#include "niff/import/niff_chord_name.h"
#include "niff/import/niff_import.h"
#include "niff_import_content.h"
#include "niff_import_files.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// Runs one case file through the whole import in its constructor and keeps the result for the
// checks. A failed CreateScore or Import leaves bImported false and staves empty, so a test
// asserts bImported before it indexes staves. The box is declared before the document, so it
// outlives it.
struct ImportedContent {
    ScriptedMessageBox box;
    CEMFDoc doc;
    bool bImported = false;
    std::vector<StaveContent> staves;

    explicit ImportedContent(const std::string& name)
    {
        if (!doc.CreateScore())
            return;
        CNiffImport importer(doc, nullptr);
        bImported = importer.Import(ImportCase(name));
        if (bImported)
            staves = ContentOf(*doc.GetScore()->GetContext());
    }
};

TEST(NiffImportTables, VoicesOfSignedIds)
{
    // The voice is the id's remainder by 4, taken so that it is not negative: -5 is -2 x 4 + 3, so
    // voice 3, where C++'s own -5 % 4 would be -1. The last two rows are the ends of a signed
    // 16-bit id.
    const int ids[][2] = {{0, 0},  {3, 3},  {6, 2},     {-1, 3},
                          {-4, 0}, {-5, 3}, {32767, 3}, {-32768, 0}};
    for (const auto& [id, voice] : ids)
        EXPECT_EQ(NiffVoiceOf(id), voice) << id;
}

TEST(NiffImportTables, ClefCodes)
{
    struct Row {
        int shape, step, octave, code;
    };
    // Octave 1 or 2 picks a code of its own for shapes 1 and 2, while octave -1 falls back to the
    // plain clef's code. Shape 3 is told apart by its step, with 0 read like 6; shapes 0, 5 and
    // 255 give 0.
    const Row rows[] = {{1, 2, 0, 1}, {1, 2, 1, 6},  {1, 2, 2, 7}, {1, 2, -1, 1}, {2, 6, 0, 2},
                        {2, 6, 1, 8}, {2, 6, 2, 9},  {3, 2, 0, 3}, {3, 4, 0, 4},  {3, 6, 0, 5},
                        {3, 0, 0, 5}, {4, 4, 0, 10}, {0, 2, 0, 0}, {5, 2, 0, 0},  {255, 2, 0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(NiffClefCode(r.shape, r.step, r.octave), r.code)
            << r.shape << "/" << r.step << "/" << r.octave;
}

TEST(NiffImportTables, DynamicCodesWhole)
{
    // Every byte: the table's pairs, fortepiano also as 20 (what the export
    // writes), and nothing for the rest.
    const int expected[21] = {0, 13, 3, 4, 5, 6, 7, 8, 9, 10, 14, 0, 11, 12, 0, 15, 1, 1, 2, 2, 15};
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(NiffDynamicCode(code), code < 21 ? expected[code] : 0) << code;
}

TEST(NiffImportTables, RepeatCodesWhole)
{
    const int expected[22] = {0, 6, 8, 0, 0, 0, 0, 10, 0, 0, 0, 0, 3, 4, 0, 0, 7, 5, 0, 9, 1, 2};
    // The loop starts below 0 and runs past 255, since a code outside the table must give 0 as
    // well.
    for (int code = -2; code < 300; ++code)
        EXPECT_EQ(NiffRepeatCode(code), code >= 0 && code < 22 ? expected[code] : 0) << code;
}

TEST(NiffImportTables, TempoWordsAndBeatUnits)
{
    // Blanks around the word and its case do not matter, but the whole text must be one tempo
    // word: a cut word or a longer phrase gives 0.
    EXPECT_EQ(NiffTempoWord("allegro "), 5);
    EXPECT_EQ(NiffTempoWord("  PRESTISSIMO"), 8);
    EXPECT_EQ(NiffTempoWord("Lento"), 1);
    EXPECT_EQ(NiffTempoWord("Allegr"), 0);
    EXPECT_EQ(NiffTempoWord("Allegro ma non troppo"), 0);
    EXPECT_EQ(NiffTempoWord(""), 0);
    EXPECT_EQ(NiffBeatUnit(1, 8), 5);
    EXPECT_EQ(NiffBeatUnit(1, 4), 4);
    EXPECT_EQ(NiffBeatUnit(1, 2), 3);
    // 3/8 is a dotted quarter: 4 for the quarter with 0x100 for the dot. 2/8 is not reduced to 1/4
    // and gives 0.
    EXPECT_EQ(NiffBeatUnit(3, 8), 0x104);
    EXPECT_EQ(NiffBeatUnit(2, 8), 0);
    EXPECT_EQ(NiffBeatUnit(0, 0), 0);
}

TEST(NiffImportTables, ChordNames)
{
    struct Row {
        const char* text;
        NiffChordName name;
    };
    // Letters count from C as 1, so B is 7 and F is 4; 0x80 adds a flat and 0x40 a sharp. "Bbm7/F"
    // thus has root 0x87 and bass 4, and @ reads as a flat like b. A text without a root letter,
    // such as "x7", goes whole into the last field.
    const Row rows[] = {
        {"Bbm7/F", {7 | 0x80, 4, "m", "7", ""}},
        {"B@m7/F", {7 | 0x80, 4, "m", "7", ""}},
        {" C#maj9b5 ", {1 | 0x40, 0, "maj", "9", "b5"}},
        {"Dsus4", {2, 0, "", "sus", "4"}},
        {"EMI7/G#", {3, 5 | 0x40, "MI", "7", ""}},
        {"Gdim", {5, 0, "dim", "", ""}},
        {"x7", {0, 0, "", "", "x7"}},
        {"", {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ParseChordName(r.text), r.name) << r.text;
}

TEST(NiffImportContent, NoteValuesFromFlagsAndBeams)
{
    ImportedContent flagged("eighth_by_flag");
    ASSERT_TRUE(flagged.bImported);
    ASSERT_EQ(flagged.staves[0].aEvents.size(), 1u);
    // One step of the value halves the length: 4 is a quarter, 5 an eighth, 6 a sixteenth.
    EXPECT_EQ(flagged.staves[0].aEvents[0].nValue, 5);
    EXPECT_EQ(flagged.staves[0].aEvents[0].nDirection, kStemUp);

    ImportedContent beamed("sixteenth_by_beam");
    ASSERT_TRUE(beamed.bImported);
    const std::vector<EventSeen>& events = beamed.staves[0].aEvents;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].nValue, 6);
    EXPECT_EQ(events[0].nShape & 0x0F, 0x0A);
    EXPECT_EQ(events[1].nValue, 6);
    EXPECT_EQ(events[2].nValue, 5);
    EXPECT_EQ(events[2].nShape & 0x0F, 0x06);

    ImportedContent odd("odd_shapes");
    ASSERT_TRUE(odd.bImported);
    ASSERT_EQ(odd.staves[0].aEvents.size(), 2u);
    EXPECT_EQ(odd.staves[0].aEvents[0].nValue, 4);
    EXPECT_EQ(odd.staves[0].aEvents[1].nValue, 4);
}

TEST(NiffImportContent, TwoStemsAtOneSliceShareTheirChord)
{
    ImportedContent two("two_stems_one_slice");
    ASSERT_TRUE(two.bImported);
    const std::vector<EventSeen>& events = two.staves[0].aEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].nChordX, events[1].nChordX);
    // Equal left edges alone could also come from two chords at one place; the equal chord number
    // shows that there is one chord.
    EXPECT_EQ(events[0].nChord, events[1].nChord) << "one chord holds both stems";
    EXPECT_EQ(events[0].nVoice, 0);
    EXPECT_EQ(events[1].nVoice, 1);
}

TEST(NiffImportContent, GraceStemsJoinInTheSecondPass)
{
    ImportedContent grace("grace_before_note");
    ASSERT_TRUE(grace.bImported);
    const std::vector<EventSeen>& events = grace.staves[0].aEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].bGrace);
    EXPECT_FALSE(events[1].bGrace);
    // One position only: the grace note's head must not have joined the main note.
    EXPECT_EQ(events[1].aPositions, (std::vector<int>{132}));
}

TEST(NiffImportContent, MultiMeasureRestNumerals)
{
    struct Row {
        const char* name;
        int value;
    };
    // A numeral outside 1..127 is clamped, so the multi-measure bit stays.
    const Row rows[] = {{"measure_rests", 0x8C},
                        {"measure_rest_plain", 0x81},
                        {"measure_rest_numeral_300", 0xFF},
                        {"measure_rest_numeral_0", 0x81}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImportedContent rest(row.name);
        ASSERT_TRUE(rest.bImported);
        ASSERT_EQ(rest.staves[0].aEvents.size(), 1u);
        EXPECT_TRUE(rest.staves[0].aEvents[0].aPositions.empty());
        // The value is 0x80, the multi-measure bit, plus the count: 12 measures give 0x8C, 300 is
        // clamped to 127 and gives 0xFF, and 0 is raised to 1 and gives 0x81.
        EXPECT_EQ(rest.staves[0].aEvents[0].nValue, row.value);
    }
}

TEST(NiffImportContent, AnOrnamentsAccidentalLeavesTheNote)
{
    ImportedContent ornament("ornament_accidental");
    ASSERT_TRUE(ornament.bImported);
    ASSERT_EQ(ornament.staves[0].aEvents.size(), 1u);
    const EventSeen& event = ornament.staves[0].aEvents[0];
    // One head, one entry, and it is 0: the sign went to the mordent and was not also set on the
    // note.
    EXPECT_EQ(event.aAccidentals, (std::vector<int>{0}));
    EXPECT_EQ(event.nMordent, 0x80 | 0x02) << "a mordent above with its sharp";
}

TEST(NiffImportContent, DotsAfterTheSecondHeadAreNotCountedAgain)
{
    ImportedContent dots("dots_of_a_chord");
    ASSERT_TRUE(dots.bImported);
    ASSERT_EQ(dots.staves[0].aEvents.size(), 1u);
    // The dot count belongs to the event, not to each head, so a dot repeated at the second head
    // leaves it at 1.
    EXPECT_EQ(dots.staves[0].aEvents[0].nDots, 1);
    EXPECT_EQ(dots.staves[0].aEvents[0].aPositions.size(), 2u);
}

TEST(NiffImportContent, VoicesAreTheIdsRemainder)
{
    ImportedContent voices("voices");
    ASSERT_TRUE(voices.bImported);
    const std::vector<EventSeen>& events = voices.staves[0].aEvents;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].nVoice, 2);
    EXPECT_EQ(events[1].nVoice, 0) << "the score's choice";
    EXPECT_EQ(events[2].nVoice, 3) << "-1 is voice 3, not byte 255";
}

TEST(NiffImportContent, TiesComeFromTheirStartNode)
{
    ImportedContent endOnly("tie_end_only");
    ASSERT_TRUE(endOnly.bImported);
    // An end node alone is no error: the import succeeds and makes no tie.
    EXPECT_EQ(endOnly.staves[0].nTies, 0);
    ImportedContent both("tie_both");
    ASSERT_TRUE(both.bImported);
    EXPECT_EQ(both.staves[0].nTies, 1);
}

TEST(NiffImportContent, ClefsAndKeySignatures)
{
    ImportedContent signs("signatures");
    ASSERT_TRUE(signs.bImported);
    const StaveContent& stave = signs.staves[0];
    std::vector<int> clefs = stave.aClefs;
    // The two finds leave the order of the clefs open; the size check below then rules out a
    // further clef beside these two.
    EXPECT_NE(std::find(clefs.begin(), clefs.end(), 7), clefs.end()) << "treble, octave 2";
    EXPECT_NE(std::find(clefs.begin(), clefs.end(), 5), clefs.end()) << "C clef on step 6";
    EXPECT_EQ(clefs.size(), 2u) << "the clef of shape 9 is dropped";
    EXPECT_EQ(stave.aKeys, (std::vector<int>{3 * 100 + 1})) << "three flats; -3 dropped";
}

TEST(NiffImportContent, CommonTimeInsertedOnceFromTheLastStave)
{
    ImportedContent time("common_time_three_staves");
    ASSERT_TRUE(time.bImported);
    ASSERT_EQ(time.staves.size(), 3u);
    // The whole list is compared, so a stave that got the sign more than once, or not at all,
    // fails. The entry is numerator 0 x 100 plus denominator 4.
    for (const StaveContent& stave : time.staves)
        EXPECT_EQ(stave.aTimes, (std::vector<int>{0 * 100 + 4}));
}

TEST(NiffImportContent, DynamicsRepeatsAndTempo)
{
    ImportedContent symbols("symbols");
    ASSERT_TRUE(symbols.bImported);
    const StaveContent& stave = symbols.staves[0];
    // The codes follow NiffDynamicCode and NiffRepeatCode: dynamic 20 gives 15, while dynamic 11
    // and repeat 3 give 0, and a 0 inserts no symbol.
    EXPECT_EQ(stave.aDynamics, (std::vector<int>{15})) << "11 adds nothing, 20 is fortepiano";
    EXPECT_EQ(stave.aRepeats, (std::vector<int>{6})) << "3 adds nothing";
    const ScoreContext* context = symbols.doc.GetScore()->GetContext();
    EXPECT_EQ(context->m_nBeatUnit, 0x104);
    // The score's tempo counts quarters, whatever the beat unit: a dotted quarter is 1.5 quarters,
    // so 60 x 1.5 = 90.
    EXPECT_EQ(context->m_nTempo, 90) << "60 dotted quarters a minute";
    EXPECT_EQ(stave.aMetronomes, (std::vector<int>{4 * 1000 + 96})) << "250 adds nothing";
}

TEST(NiffImportContent, SlursNeedBothEnds)
{
    ImportedContent slurs("slurs");
    ASSERT_TRUE(slurs.bImported);
    // Slur nodes are paired by id, and a start that finds no end does not fail the import.
    EXPECT_EQ(slurs.staves[0].nSlurs, 1) << "id 5 made, the lone start of 6 dropped";
}

TEST(NiffImportContent, MarksAndLines)
{
    ImportedContent marks("marks");
    ASSERT_TRUE(marks.bImported);
    // In aMarks the letter b stands for both bow and breath marks, so only the value tells them
    // apart: 9801 is the up bow, 9800 the breath mark. Comparing the whole vector checks the
    // stream order too.
    const StaveContent& stave = marks.staves[0];
    // The up bow (centred on the slice, before the chord), fingering 3 (11
    // and the one not anchored to a slice dropped), the breath mark and the
    // pedal-down mark.
    EXPECT_EQ(stave.aMarks,
              (std::vector<int>{'b' * 100 + 1, 'f' * 100 + 3, 'b' * 100 + 0, 'p' * 100 + 1}));
    EXPECT_EQ(stave.nOctaveLines, 1);
    EXPECT_EQ(stave.nPedalLines, 1) << "the line of id 2 has one point and is dropped";
    EXPECT_EQ(stave.nTempoLines, 0) << "a text that is no tempo word adds nothing";
}

TEST(NiffImportContent, GridsChordSymbolsAndTempoWords)
{
    ImportedContent chords("chords");
    ASSERT_TRUE(chords.bImported);
    const StaveContent& stave = chords.staves[0];
    // The grid with its label; a chord of its own; the one anchored to
    // nothing dropped; 16 strings and 40 frets clamped to 15 each.
    ASSERT_EQ(stave.aChordGrids.size(), 3u);
    // The high four bits are the strings and the low four the frets: six strings, matching the six
    // entries of aChordStrings, and five frets. Four bits hold 15 at most, hence 0xFF for the
    // clamped grid.
    EXPECT_EQ(stave.aChordGrids[0], 0x65);
    EXPECT_EQ(stave.aChordStrings[0], (std::vector<int>{0, 19, 18, 0, 17, 0}));
    EXPECT_EQ(stave.aChordRoots[0], (7 | 0x80) * 256 + 4);
    EXPECT_EQ(stave.aChordRoots[1], (7 | 0x80) * 256 + 4);
    EXPECT_EQ(stave.aChordGrids[2], 0xFF);
    EXPECT_EQ(stave.nTempoLines, 1) << "Accelerando";
    EXPECT_EQ(stave.aTempoWords, (std::vector<int>{5})) << "allegro with a blank";
}

TEST(NiffImportContent, TupletsWithAZeroRatioNumberAreDropped)
{
    ImportedContent three("tuplet_three");
    ASSERT_TRUE(three.bImported);
    EXPECT_EQ(three.staves[0].nTuplets, 1);
    ASSERT_EQ(three.staves[0].aEvents.size(), 3u);
    // A ratio of 0 would divide the durations of its notes by 0.
    ImportedContent zero("tuplet_zero_ratio");
    ASSERT_TRUE(zero.bImported);
    EXPECT_EQ(zero.staves[0].nTuplets, 0);
    EXPECT_EQ(zero.staves[0].aEvents.size(), 3u) << "the notes stay";
}

TEST(NiffImportContent, AnArpeggioWithoutItsIdIsSkipped)
{
    ImportedContent arpeggio("arpeggio_without_id");
    ASSERT_TRUE(arpeggio.bImported);
    EXPECT_EQ(arpeggio.staves[0].nArpeggios, 0);
    ASSERT_EQ(arpeggio.staves[0].aEvents.size(), 1u);
    // The skipped arpeggio must show in neither place: not in the stave's count, nor as a mark on
    // the event.
    EXPECT_EQ(arpeggio.staves[0].aEvents[0].nArpeggio, 0);
}

} // namespace
