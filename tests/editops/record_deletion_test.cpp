// Deleting marked records and voices: the cases as a table over one stave,
// the lyric, text and arpeggio repairs, each scope's MIDI rebuild, and a
// model test of seeded deletions checked against a recount.

#include "editops/record_deletion.h"
#include "editops/selection_marks.h"
#include "store/chord_cursor.h"
#include "store/chord_group.h"
#include "store/records/chord_records.h"
#include "store/text_cursor.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// Records the chords laid out again.
class DeletionHost : public TestScoreHost
{
public:
    using TestScoreHost::TestScoreHost;
    // Lays nothing out: it logs the chord's offset and hands it back, so a test can tell which
    // chords a deletion sent for a new layout.
    int LayoutNoteColumn(int chord, int, int, int) override
    {
        m_aLaidOut.push_back(chord);
        return chord;
    }
    std::vector<int> m_aLaidOut;
};

// The tags of the stream from the first record after the stave begin.
std::vector<std::string> tagsOf(ScoreContext* context, int cursor = 0)
{
    std::vector<std::string> tags;
    const StaveHeader* header = GetStaveHeader(context, cursor);
    const std::uint8_t* stream = GetObjectStream(context, cursor);
    // Byte 4 of the first record is its length, so the walk starts just behind it. It stops before
    // the stave-end record, and a stave emptied of its records gives an empty list.
    for (int at = stream[4]; at < header->m_nLastObject; at += stream[at + 4])
        tags.emplace_back(reinterpret_cast<const char*>(stream + at), 4);
    return tags;
}

// One stave with a host that logs layouts. A test writes records, marks some by stream offset and
// deletes them; the deletion's byte count is returned and its rest report is kept for the table to
// check afterwards.
struct DeleteStave : OneStave {
    DeletionHost deletionHost{score};
    // The bit is added to byte 5 without touching the other flags there. Offsets behind a deleted
    // record shift down, so they must be worked out anew before marking again.
    void mark(int offset) { writer.At(offset)[5] |= kObjSelected; }
    int deleteMarked()
    {
        bool wholeRest = false;
        const int removed = DeleteMarkedInStave(&deletionHost, wholeRest);
        m_bWholeRest = wholeRest;
        return removed;
    }
    // Slot n of the filter stands for voice n, so {0, 0, 1, 0} takes the stems of voice 2 whether
    // they are marked or not.
    int deleteVoices(VoiceFilter filter)
    {
        bool wholeRest = false;
        const int removed = DeleteObjectsInStave(&deletionHost, false, filter, wholeRest);
        m_bWholeRest = wholeRest;
        return removed;
    }
    bool m_bWholeRest = false;
};

// A stem in the given voice with that many plain heads; with 0 heads it is a rest.
StemPlan voiceStem(int voice, std::uint8_t direction = kStemUp, int notes = 1)
{
    StemPlan plan;
    plan.voice = voice;
    plan.direction = direction;
    plan.notes = std::vector<NotePlan>(static_cast<std::size_t>(notes));
    return plan;
}

// One case: `run` builds the stave, deletes and makes its own checks, then the loop compares the
// tags left over and the rest report of the last deletion.
struct DeletionRow {
    const char* name;
    std::function<void(DeleteStave&)> run;
    std::vector<std::string> tags; // what remains
    bool wholeRest = false;
};

TEST(RecordDeletion, Cases)
{
    const std::vector<DeletionRow> rows = {
        {"OneStemOfTwoLeavesTheChordLaidOutAgain",
         [](DeleteStave& s) {
             // A chord record takes 24 bytes, a stem 36 and a head 18. From the chord's offset the
             // first stem is therefore at 24, its head at 60 and the second stem at 78.
             const int chord = s.writer.Chord(100, {voiceStem(0), voiceStem(1, kStemDown)});
             // Writing a chord does not count its stems, so the counters are set by hand wherever
             // a case looks at them going down.
             s.stave()->m_anVoiceStems[0] = 1;
             s.stave()->m_anVoiceStems[1] = 1;
             s.mark(chord + 24);
             EXPECT_EQ(s.deleteMarked(), 36 + 18);
             EXPECT_EQ(s.writer.At(chord)[16], 1);
             EXPECT_EQ(s.deletionHost.m_aLaidOut, std::vector<int>{chord});
             EXPECT_EQ(s.stave()->m_anVoiceStems[0], 0);
             EXPECT_EQ(s.stave()->m_anVoiceStems[1], 1);
             // The surviving stem has slid into the place of the deleted one, so the same offset
             // now marks it. With its last stem gone the chord record goes too: 24 + 36 + 18 = 78
             // bytes.
             s.mark(chord + 24);
             EXPECT_EQ(s.deleteMarked(), 24 + 36 + 18);
         },
         {}},
        {"StaffRecordsAndTheLineClefSurvive",
         [](DeleteStave& s) {
             for (int type : {OT_CLEF, OT_KYSG, OT_TMSG, OT_BARL, OT_BEAM})
                 s.mark(s.writer.Record(type));
             // The five marked records before this one stay. This second clef, told apart by 0x82
             // in byte 16, is the one that goes, which accounts for the 18 bytes.
             const int change = s.writer.Record(OT_CLEF);
             s.writer.At(change)[16] = 0x82;
             s.mark(change);
             EXPECT_EQ(s.deleteMarked(), 18);
         },
         {"clef", "kysg", "tmsg", "barl", "beam"}},
        {"ATieStartClearsItsNoteMark",
         [](DeleteStave& s) {
             StemPlan tied = voiceStem(0);
             tied.notes[0].tieStart = true;
             const int chord = s.writer.Chord(100, {tied});
             const int note = chord + 24 + 36;
             // Byte 11 holds both tie marks, the start in the high half and the end in the low
             // half. Deleting the start record, which stands right behind its head, turns 0x13
             // into 0x03 and must spare the low half.
             s.writer.At(note)[11] = 0x13;
             s.mark(note + 18);
             EXPECT_EQ(s.deleteMarked(), 42);
             EXPECT_EQ(s.writer.At(note)[11], 0x03);
         },
         {"vrte", "stem", "not~"}},
        {"ATieEndClearsItsNoteMark",
         [](DeleteStave& s) {
             const int chord = s.writer.Chord(100, {voiceStem(0)});
             const int note = chord + 24 + 36;
             s.writer.At(note)[11] = 0x13;
             // The tie-end record lands right behind the only head, so it belongs to that head.
             // Here the low half is cleared and 0x13 becomes 0x10.
             s.mark(s.writer.Record(OT_TIE_END));
             EXPECT_EQ(s.deleteMarked(), 42);
             EXPECT_EQ(s.writer.At(note)[11], 0x10);
         },
         {"vrte", "stem", "not~"}},
        {"VoiceTwoGoesWithItsOnlyChords",
         [](DeleteStave& s) {
             s.writer.Chord(100, {voiceStem(2, kStemUp, 2)});
             s.writer.Chord(200, {voiceStem(0), voiceStem(2, kStemDown)});
             s.writer.Chord(300, {voiceStem(1)});
             // Two stems of voice 2 exist, one in the first chord and one in the second, so the
             // counter must come down from 2 to 0. The two heads of the first stem count once.
             s.stave()->m_anVoiceStems[2] = 2;
             EXPECT_GT(s.deleteVoices({0, 0, 1, 0}), 0);
             EXPECT_EQ(s.stave()->m_anVoiceStems[2], 0);
             // The first chord held nothing but voice 2 and is gone as a whole, so the mixed chord
             // now starts at 18, straight after the stave-begin record.
             EXPECT_EQ(s.writer.At(18)[16], 1) << "the mixed chord keeps one stem";
         },
         {"vrte", "stem", "not~", "vrte", "stem", "not~"}},
        {"AWholeMeasureRestIsReported",
         [](DeleteStave& s) {
             StemPlan rest = voiceStem(0, kStemUp, 0);
             // A rest with value 1 sets the report. The quarter-rest row deletes a rest with the
             // plan's default value and expects the report to stay false.
             rest.value = 1;
             const int chord = s.writer.Chord(100, {rest});
             s.mark(chord + 24);
             s.deleteMarked();
         },
         {},
         true},
        {"AMultiMeasureRestIsReported",
         [](DeleteStave& s) {
             StemPlan rest = voiceStem(0, kStemUp, 0);
             rest.value = 0x84;
             const int chord = s.writer.Chord(100, {rest});
             s.mark(chord + 24);
             s.deleteMarked();
         },
         {},
         true},
        {"AQuarterRestIsNoWholeRest",
         [](DeleteStave& s) {
             const int chord = s.writer.Chord(100, {voiceStem(0, kStemUp, 0)});
             s.mark(chord + 24);
             s.deleteMarked();
         },
         {}},
        {"ACounterAtZeroStaysThere",
         [](DeleteStave& s) {
             // The counter of voice 3 is left at 0 although a stem of that voice exists. Lowering
             // an unsigned counter from 0 would wrap it round to a huge number.
             const int chord = s.writer.Chord(100, {voiceStem(3)});
             s.mark(chord + 24);
             s.deleteMarked();
             EXPECT_EQ(s.stave()->m_anVoiceStems[3], 0);
         },
         {}},
        {"MarkedTextsAndDynamicsGo",
         [](DeleteStave& s) {
             s.mark(s.writer.Record(OT_DYNS));
             s.writer.Record(OT_TEMP);
             s.mark(s.writer.Record(OT_SLUR));
             EXPECT_EQ(s.deleteMarked(), 18 + 42);
         },
         {"temp"}},
    };
    for (const DeletionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh stave, so offsets, counters and logged layouts start over.
        DeleteStave s;
        row.run(s);
        EXPECT_EQ(tagsOf(s.score.context), row.tags);
        EXPECT_EQ(s.m_bWholeRest, row.wholeRest);
    }
}

TEST(RecordDeletion, LyricsAndTextsLeaveTheTextTableWithTheirRecords)
{
    DeleteStave s;
    const int first = s.writer.Chord(100, {voiceStem(0)});
    const int second = s.writer.Chord(200, {voiceStem(0)});
    CChordCursor(&s.host, 0, first).SetLyric("first");
    CChordCursor(&s.host, 0, second).SetLyric("second");
    CTextCursor text(&s.host, 0, -1);
    ASSERT_GT(text.Insert({2000, 200, 2040, 220}, "dolce"), 0);
    // The length is taken once both lyrics and the text are in the table. An entry costs its
    // letters plus 5 bytes, so "first" and "dolce" give back 10 each.
    const int tableBefore = s.stave()->m_nTextTableLength;
    s.mark(first + 24);
    s.deleteMarked();
    EXPECT_EQ(s.stave()->m_nTextTableLength, tableBefore - (5 + 5));
    // The second chord has moved down to where the first one stood. Reading its lyric through the
    // new offset shows that its link to the table survived both the move and the removal of an
    // earlier string.
    const int kept = 18;
    EXPECT_STREQ(CChordCursor(&s.host, 0, kept).GetLyric(), "second");
    // The text was inserted at x 2000, to the right of both chords, so its record follows the kept
    // chord: 18 + 24 + 36 + 18 = 96.
    const int textAt = kept + 24 + 36 + 18;
    ASSERT_TRUE(HasTag(s.writer.At(textAt), "text"));
    EXPECT_STREQ(CTextCursor(&s.host, 0, textAt).GetText(), "dolce");
    s.mark(textAt);
    s.deleteMarked();
    EXPECT_EQ(s.stave()->m_nTextTableLength, tableBefore - 10 - (5 + 5));
    EXPECT_STREQ(CChordCursor(&s.host, 0, kept).GetLyric(), "second");
}

// A two-staff arpeggio loses its half in stave 0, with that half's chord
// (its only stem marked) or alone (only the arpeggio marked): the other half
// becomes an arpeggio of its own stave instead of pointing at nothing.
TEST(RecordDeletion, TheOtherHalfOfATwoStaffArpeggioStandsAlone)
{
    struct Row {
        const char* name;
        int marked; // offset after the chord: 24 the stem, 0 the arpeggio
        std::vector<std::string> left;
    };
    const std::vector<Row> rows = {
        {"WithItsChord", 24, {}},
        {"Alone", 0, {"vrte", "stem", "not~"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 1, 1, 2});
        DeletionHost host(score);
        int chords[2] = {};
        for (int t = 0; t < 2; ++t) {
            ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, t));
            GetStaveHeader(score.context, 0)->m_rcStaff = {
                100, static_cast<std::int16_t>(100 + 100 * t), 2380,
                static_cast<std::int16_t>(140 + 100 * t)};
            StaveWriter writer(score.context, 0);
            // The records are written one by one because the arpeggio has to stand between the
            // chord record and its stem.
            chords[t] = writer.Record(OT_VRTE, {300, 0, 312, 40});
            writer.At(chords[t])[16] = 1;
            const int arpeggio = writer.Record(OT_ARPG, {280, 0, 296, 140});
            // Both halves carry the same id 9 in byte 16, and bytes 18 and 19 give the first and
            // last stave, 0 and 1. That is what ties them together across the staves.
            writer.At(arpeggio)[16] = 9;
            writer.At(arpeggio)[18] = 0;
            writer.At(arpeggio)[19] = 1;
            const int stem = writer.Record(OT_STEM, {300, 0, 310, 30});
            writer.At(stem)[18] = kStemUp | 0x10;
            writer.At(stem)[27] = 0x80;
            writer.At(writer.Record(OT_NOTE))[9] = 132;
        }
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        // The arpeggio starts right behind the 24-byte chord record and is itself 24 long, so
        // adding 0 marks it and adding 24 marks the stem.
        StaveWriter(score.context, 0).At(chords[0] + 24 + row.marked)[5] |= kObjSelected;
        bool wholeRest = false;
        EXPECT_GT(DeleteMarkedInStave(&host, wholeRest), 0);
        EXPECT_EQ(tagsOf(score.context), row.left);
        // The second stave is read through cursor 1. Nothing was removed there, so the offset
        // noted while writing still finds its arpeggio.
        ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 1));
        const std::uint8_t* other = GetObjectStream(score.context, 1) + chords[1] + 24;
        ASSERT_TRUE(HasTag(other, "arpg"));
        EXPECT_EQ(other[18], other[19]) << "a single-stave arpeggio";
        EXPECT_NE(other[16], 9) << "with an id of its own";
    }
}

// Records each scope's rebuild and the refresh switch.
class ScopeMidiLink : public RecordingMidiLink
{
public:
    // Returns the setting it replaces, so a caller can put back what it found. The log keeps the
    // order of switching and rebuilding, which the scope test compares.
    bool EnableMidiSync(bool on) override
    {
        m_aCalls.push_back(on ? "sync on" : "sync off");
        const bool previous = m_bSync;
        m_bSync = on;
        return previous;
    }
    int RebuildMidi(ScoreContext* context, int cursor, int textId) override
    {
        // This call is logged and then passed on to the base class; the page and system calls
        // below are logged and nothing more.
        m_aCalls.push_back("rebuild");
        return RecordingMidiLink::RebuildMidi(context, cursor, textId);
    }
    void RebuildMidiPage(ScoreContext*, int, int scorePart) override
    {
        m_aCalls.push_back("pages of " + std::to_string(scorePart));
    }
    void RefreshMidiPage(ScoreContext*, int, int page, int scorePart) override
    {
        m_aCalls.push_back("page " + std::to_string(scorePart) + "/" + std::to_string(page));
    }
    void RefreshMidiSystem(ScoreContext*, int, int system, int page, int scorePart) override
    {
        // The label runs from the part down: "system 0/1/0" is system 0 on page 1 of score part 0.
        m_aCalls.push_back("system " + std::to_string(scorePart) + "/" + std::to_string(page) +
                           "/" + std::to_string(system));
    }
    std::vector<std::string> m_aCalls;
    bool m_bSync = true;
};

TEST(RecordDeletion, EachScopeRemovesItsVoicesAndRebuildsItsMidi)
{
    struct Row {
        const char* name;
        int level;
        int staves; // voice-1 stems removed, of the 8 staves of two pages
        std::string rebuild;
    };
    // The cursor starts on page 1, system 0, stave 1, with two systems a page and two staves a
    // system. From that system on there are 2 x 2 = 4 staves, as many as on the page since it is
    // the last, so the rebuild call is what tells those two rows apart.
    const std::vector<Row> rows = {
        {"Score", SL_SCORE, 8, "rebuild"},
        {"ScorePart", SL_SCOREPART, 8, "pages of 0"},
        {"FromTheSystemOn", kFromSystemOn, 4, "pages of 0"},
        {"Page", SL_PAGE, 4, "page 0/1"},
        {"System", SL_SYSTEM, 2, "system 0/1/0"},
        {"Stave", SL_STAVE, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({1, 2, 2, 2});
        GiveStaffTables(score, 2);
        DeletionHost host(score);
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < 2; ++s)
                for (int t = 0; t < 2; ++t) {
                    ASSERT_TRUE(score.SelectStave(0, 0, p, s, t));
                    score.context->m_aCursors[0].m_pSystem->m_StaffTable =
                        score.context->m_aCursors[0].m_pScorePart->m_Master;
                    StaveWriter(score.context, 0).Chord(100, {voiceStem(0), voiceStem(1, kStemDown)});
                }
        ScopeMidiLink link;
        ASSERT_TRUE(score.SelectStave(0, 0, 1, 0, 1));
        // Filters are looked up by part, and the staff table copied from the master above tells
        // which part a stave belongs to. Voice 1 is chosen for both parts.
        std::array<VoiceFilter, kMaxParts> filters{};
        filters[0] = {0, 1, 0, 0};
        filters[1] = {0, 1, 0, 0};
        bool wholeRest = false;
        // A stave loses one stem with one head, 54 bytes, and keeps its chord record because the
        // voice 0 stem remains. The system row thus expects 2 x 54 = 108.
        EXPECT_EQ(RemoveVoices(&host, row.level, filters, wholeRest), row.staves * (36 + 18));
        // Syncing is off while records are removed and back on before the single rebuild. The
        // stave scope has an empty name in the table and expects no rebuild call.
        std::vector<std::string> expected = {"sync off", "sync on"};
        if (!row.rebuild.empty())
            expected.push_back(row.rebuild);
        EXPECT_EQ(link.m_aCalls, expected);
        // A wide scope walks through many staves, but the cursor must end where the caller had put
        // it.
        EXPECT_EQ(GetPageIndex(score.context, 0), 1);
        EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
    }
}

TEST(RecordDeletion, RemoveVoicesRefusesAShallowCursorAndPassesOverUnknownParts)
{
    TestScore score({1, 1, 1, 2});
    GiveStaffTables(score, 2);
    DeletionHost host(score);
    for (int t = 0; t < 2; ++t) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, t));
        score.context->m_aCursors[0].m_pSystem->m_StaffTable =
            score.context->m_aCursors[0].m_pScorePart->m_Master;
        StaveWriter(score.context, 0).Chord(100, {voiceStem(1)});
    }
    // A damaged part byte past the 36 parts.
    score.context->m_aCursors[0].m_pSystem->m_StaffTable.m_aEntries[1].m_bPart = 200;
    std::array<VoiceFilter, kMaxParts> filters{};
    filters.fill({1, 1, 1, 1});
    ScopeMidiLink link;
    bool wholeRest = false;
    // The cursor is taken down to a page and no further. Both scopes below need a system, so they
    // return 0 and do not even switch syncing off.
    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    EXPECT_EQ(RemoveVoices(&host, kFromSystemOn, filters, wholeRest), 0);
    EXPECT_EQ(RemoveVoices(&host, SL_SYSTEM, filters, wholeRest), 0);
    EXPECT_TRUE(link.m_aCalls.empty());
    SelectSystem(score.context, 0, 0);
    // All voices are chosen, so the chord of stave 0 goes whole, 78 bytes. The part number 200 of
    // stave 1 has no filter slot, and its chord must be left untouched.
    EXPECT_EQ(RemoveVoices(&host, SL_SYSTEM, filters, wholeRest), 24 + 36 + 18);
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    EXPECT_EQ(tagsOf(score.context), (std::vector<std::string>{"vrte", "stem", "not~"}));
}

// ---- Model test --------------------------------------------------------------------

// What a stave must hold after any deletion.
void expectStaveInvariants(ScoreContext* context, const char* where)
{
    SCOPED_TRACE(where);
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    // However a deletion shifts bytes between the used, free and text areas, their sum plus 44 has
    // to stay the size of the block.
    EXPECT_EQ(header->m_nSize, 44 + header->m_nUsed + header->m_nFree + header->m_nTextTableLength);
    int voices[4] = {};
    int at = 0;
    // The value -1 means that no chord is open, so closing does nothing until the first chord has
    // been met.
    int chordStems = -1;
    int stemsSeen = 0;
    // A chord's stems can be compared with its count just when the chord has ended: at the next
    // chord, at a record that cannot belong to it, or after the walk.
    auto closeChord = [&] {
        if (chordStems >= 0) {
            EXPECT_EQ(stemsSeen, chordStems) << "a chord's stem count";
        }
        chordStems = -1;
    };
    while (at < header->m_nLastObject) {
        const std::uint8_t* record = stream + at;
        ASSERT_GE(record[4], 8);
        const int type = GetObjectType(record);
        ASSERT_GE(type, 0);
        if (type == OT_VRTE || type == OT_GRCN) {
            closeChord();
            chordStems = record[16] & 0x0F;
            stemsSeen = 0;
            EXPECT_GT(chordStems, 0) << "no chord lacks a stem";
        } else if (type == OT_STEM) {
            ++stemsSeen;
            ++voices[record[19] & 3];
        } else if (type == OT_NOTE) {
            const std::uint8_t* next = stream + at + record[4];
            // A head marked as a tie start needs the start record directly behind it. A deletion
            // that took the record and left the mark would fail here.
            if (record[11] & 0xF0) {
                EXPECT_TRUE(HasTag(next, "tieb")) << "a tie start mark without its record";
            }
        } else if (type != OT_TIEB && type != OT_TIE_END && type != OT_ARPG) {
            closeChord();
        }
        at += record[4];
    }
    // The last chord may have nothing but the stave end behind it, so it is closed by hand.
    closeChord();
    EXPECT_EQ(at, header->m_nLastObject);
    EXPECT_TRUE(HasTag(stream + at, "send"));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(header->m_anVoiceStems[v], voices[v]) << "voice " << v;
}

TEST(RecordDeletion, SeededDeletionsKeepTheStaveWholeAndUndoGivesItBack)
{
    // One generator with a fixed seed serves all 24 rounds, so a failure repeats. An added or
    // dropped draw changes the rest of its round and the rounds after it.
    std::mt19937 random(4031);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        TestScore score({1, 1, 1, 2});
        DeletionHost host(score);
        for (int t = 1; t >= 0; --t) {
            ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, t));
            StaveWriter writer(score.context, 0);
            int voices[4] = {};
            for (int n = 0; n < 12; ++n) {
                // Slots 3, 7 and 11 become barlines at x 350, 750 and 1150; the other nine hold
                // chords at 100 times the slot number.
                if (n % 4 == 3) {
                    writer.Barline(100 * n + 50);
                    continue;
                }
                std::vector<StemPlan> stems;
                const int count = 1 + static_cast<int>(random() % 2);
                for (int k = 0; k < count; ++k) {
                    // A stem gets a voice from 0 to 3 and 0 to 2 heads, so rests occur, and two
                    // stems of one chord may share a voice.
                    StemPlan plan = voiceStem(static_cast<int>(random() % 4),
                                           k == 0 ? kStemUp : kStemDown,
                                           static_cast<int>(random() % 3));
                    for (NotePlan& note : plan.notes) {
                        note.tieStart = random() % 3 == 0;
                        // Just the upper stave has another below it to draw heads in, so placement
                        // is varied there alone.
                        if (t == 0 && random() % 5 == 0)
                            note.placement = 0x10; // drawn in the stave below
                    }
                    ++voices[plan.voice];
                    stems.push_back(plan);
                }
                writer.Chord(100 * n, stems);
                if (random() % 4 == 0)
                    writer.Record(OT_DYNS);
            }
            // The counters are filled from the tally kept while writing, because the check after
            // the deletion expects them to match a recount.
            for (int v = 0; v < 4; ++v)
                GetStaveHeader(score.context, 0)->m_anVoiceStems[v] =
                    static_cast<std::uint16_t>(voices[v]);
            // The tie marks the heads carry.
            const StaveHeader* header = GetStaveHeader(score.context, 0);
            std::uint8_t* stream = GetObjectStream(score.context, 0);
            // Heads are 18 bytes long, so a start record 18 bytes on belongs to the head. Marking
            // it makes the stave consistent before anything is deleted.
            for (int at = 0; at < header->m_nLastObject; at += stream[at + 4])
                if (HasTag(stream + at, "not~") && HasTag(stream + at + 18, "tieb"))
                    stream[at + 11] |= 0x10;
        }
        ASSERT_EQ(InitUndoBaseline(score.header), 1);
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        const StaveHeader* header = GetStaveHeader(score.context, 0);
        const std::uint8_t* block = score.context->m_aCursors[0].m_pStave;
        // The copy takes the whole block, header and text table included, so the comparison after
        // the undo covers more than the records.
        const std::vector<std::uint8_t> before(block, block + header->m_nSize);

        SetUndoGate(score.header, 1);
        ASSERT_EQ(JournalEdit(score.header, UA_STAVE), 1);
        bool wholeRest = false;
        // Rounds 2, 5, 8 and so on, a third of them, delete one random voice; the others delete
        // marked records.
        if (round % 3 == 2) {
            VoiceFilter filter{};
            filter[random() % 4] = 1;
            DeleteObjectsInStave(&host, false, filter, wholeRest);
        } else {
            std::uint8_t* stream = GetObjectStream(score.context, 0);
            for (int at = 0; at < header->m_nLastObject; at += stream[at + 4]) {
                const int type = GetObjectType(stream + at);
                // The draw comes before the type is looked at, so all records use one. Barlines
                // are marked too, although a deletion must leave them standing.
                const bool pick = random() % 3 == 0;
                if (pick && (type == OT_STEM || type == OT_TIEB || type == OT_DYNS ||
                             type == OT_BARL))
                    stream[at + 5] |= kObjSelected;
            }
            DeleteMarkedInStave(&host, wholeRest);
        }
        expectStaveInvariants(score.context, "after the deletion");
        ASSERT_EQ(JournalCurrentStave(score.header), 1);
        SetUndoGate(score.header, 0);

        ASSERT_EQ(Undo(score.header, nullptr), UA_STAVE);
        // The stave is selected and its address read again, since the undo may have put the block
        // elsewhere.
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        const std::uint8_t* undone = score.context->m_aCursors[0].m_pStave;
        EXPECT_EQ(std::vector<std::uint8_t>(undone, undone + GetStaveHeader(score.context, 0)->m_nSize),
                  before);
    }
}

} // namespace
