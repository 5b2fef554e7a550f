// Measure numbers written into the barlines of fixture systems, the measure
// that holds a record or an x, and the MIDI time of a position.

#include "editops/measure_numbers.h"
#include "store/native_bytes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/stave_files.h"
#include "support/recording_midi_link.h"
#include "support/stave_images.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_controllers.h"
#include "vovdoc/score_object.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// What a fixture stave holds, in order, before its stave-end record.
struct Item {
    enum Kind { Barline, Chord, Rest, Clef, Key, Arpeggio } kind;
    // In stave units. For a clef or a key this is the left edge of its box, for an arpeggio the
    // right edge.
    int x = 0;
    int value = 0; // a barline's kind (129 when 0), a rest's stem value
};

// Rows that give no kind get 129; the repeats in the tables below pass 136 or 134.
Item bar(int x, int kind = 129)
{
    return {Item::Barline, x, kind};
}
Item chord(int x)
{
    return {Item::Chord, x, 0};
}
Item rest(int x, int value)
{
    return {Item::Rest, x, value};
}
Item clef()
{
    return {Item::Clef, 20, 0};
}
// The box stays at 40..50 even where a row lists the key after a barline at 2250. There its place
// in the stream, not its x, makes it a courtesy key.
Item key()
{
    return {Item::Key, 40, 0};
}
// A clef or an arpeggio where it stands in the stream: after the records
// before it, whatever its x.
Item clefAt(int x)
{
    return {Item::Clef, x, 0};
}
Item arpeggio(int x)
{
    return {Item::Arpeggio, x, 0};
}

// Writes the items into the stave selected in cursor 0, 2280 wide and 40
// high; the barlines' offsets in order.
std::vector<int> writeStave(ScoreContext* context, const std::vector<Item>& items)
{
    // The staff runs from 100 to 2380, so a barline at stave x 2250 is 30 units short of the right
    // edge, while one at 1000 is far from it.
    GetStaveHeader(context, 0)->m_rcStaff = {100, 200, 2380, 240};
    StaveWriter writer(context, 0);
    // The items go in one behind the other, so an offset noted here still points at its barline
    // when the later items have been written.
    std::vector<int> barlines;
    for (const Item& item : items) {
        switch (item.kind) {
        case Item::Barline: {
            const int offset = writer.Barline(item.x);
            // The writer's Barline takes only an x, so the kind is set in the finished record.
            reinterpret_cast<BarlineRecord*>(writer.At(offset))->m_bKind =
                static_cast<std::uint8_t>(item.value);
            barlines.push_back(offset);
            break;
        }
        case Item::Chord:
            writer.Chord(item.x, {StemPlan{}});
            break;
        case Item::Rest: {
            StemPlan plan;
            // A rest is a chord record whose stem has no notes. The plan comes with notes by
            // default, so they have to be cleared or the record would be a sounding chord.
            plan.notes.clear();
            plan.value = static_cast<std::uint8_t>(item.value);
            writer.Chord(item.x, {plan});
            break;
        }
        case Item::Clef:
            writer.Record(OT_CLEF, {static_cast<std::int16_t>(item.x), 0,
                                    static_cast<std::int16_t>(item.x + 10), 40});
            break;
        case Item::Key:
            writer.Record(OT_KYSG, {static_cast<std::int16_t>(item.x), 0,
                                    static_cast<std::int16_t>(item.x + 10), 40});
            break;
        case Item::Arpeggio:
            // The box ends at x and begins 20 units before it.
            writer.Record(OT_ARPG, {static_cast<std::int16_t>(item.x - 20), 0,
                                    static_cast<std::int16_t>(item.x), 40});
            break;
        }
    }
    return barlines;
}

// Writes the items into both staves of each of the score's three pages.
void writeEveryStave(TestScore& score, const std::vector<Item>& items)
{
    // Fits a score of shape {1, 3, 1, 2}: three pages with one system of two staves each.
    for (int page = 0; page < 3; ++page)
        for (int stave = 0; stave < 2; ++stave) {
            // A failed assertion here returns from this helper alone, which is why callers wrap it
            // in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(score.SelectStave(0, 0, page, 0, stave));
            writeStave(score.context, items);
        }
    // Lets go of the last stave written, so the numbering that follows starts with no stave held
    // by cursor 0.
    ResetCursor(score.context, 0);
}

// Reads from the stave selected in cursor 0, so the caller must first select the stave the offsets
// were taken from.
std::vector<int> numbersOf(ScoreContext* context, const std::vector<int>& barlines)
{
    std::vector<int> numbers;
    const std::uint8_t* stream = GetObjectStream(context, 0);
    for (const int offset : barlines)
        numbers.push_back(reinterpret_cast<const BarlineRecord*>(stream + offset)->m_nMeasure);
    return numbers;
}

} // namespace

TEST(MeasureNumbers, OneSystem)
{
    struct Row {
        const char* name;
        std::vector<Item> items;
        std::vector<int> numbers;
    };
    // A barline carries the number of the measure it opens. With a chord at 100 in measure 1, the
    // barline at 300 gets 2; the rest 0x84 then fills measures 2 to 5, so the next barlines get 6
    // and 7. A barline that opens no new measure here gets the count negated: the left repeat
    // after clef and key is -1, the count stays at 1, and the barline at 300 is 2.
    const Row rows[] = {
        {"a leading barline counts no measure", {bar(50), chord(100), bar(300)}, {1, 2}},
        {"a left repeat after clef and key is negative and does not count",
         {clef(), key(), bar(100, 136), chord(200), bar(300)},
         {-1, 2}},
        {"a repeat start of kind 134 likewise", {clef(), bar(100, 134), chord(200), bar(300)},
         {-1, 2}},
        {"a left repeat after a chord counts", {chord(50), bar(100, 136), chord(200)}, {2}},
        {"a multi-measure rest of 4 advances by 4",
         {chord(100), bar(300), rest(400, 0x84), bar(500), chord(600), bar(700)},
         {2, 6, 7}},
        {"a multi-measure rest of 0 counts as one",
         {chord(100), bar(300), rest(400, 0x80), bar(500)},
         {2, 3}},
        {"a courtesy barline near the end is negative", {chord(100), bar(2250), key()}, {-2}},
        {"a barline far from the end is counted", {chord(100), bar(1000), key()}, {2}},
        {"a chord after a barline near the end makes it counted",
         {chord(100), bar(2250), chord(2260)},
         {2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score;
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        const std::vector<int> barlines = writeStave(score.context, row.items);
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        EXPECT_EQ(numbersOf(score.context, barlines), row.numbers);
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        for (const int offset : barlines) {
            const auto* barline = reinterpret_cast<const BarlineRecord*>(stream + offset);
            EXPECT_EQ(barline->m_nX, barline->m_Header.m_rcBox.left) << "the x copy";
        }
    }
}

TEST(MeasureNumbers, SystemsContinueAndEveryStaveGetsStaveZerosNumbers)
{
    // One score part, two pages, one system on each and two staves in each system.
    TestScore score{{1, 2, 1, 2}};
    // Page 0: a system that ends with a barline and a courtesy key; page 1:
    // one that opens with a barline.
    const std::vector<Item> first = {clef(), key(), bar(100, 136), chord(200), bar(300),
                                     rest(400, 0x83), bar(500), chord(600), bar(2250), key()};
    const std::vector<Item> second = {bar(50), chord(100), bar(300)};
    std::vector<std::vector<int>> barlines;
    // The offsets are stored page by page and stave by stave, so those of a stave are found again
    // at index page * 2 + stave.
    for (int page = 0; page < 2; ++page)
        for (int stave = 0; stave < 2; ++stave) {
            ASSERT_TRUE(score.SelectStave(0, 0, page, 0, stave));
            barlines.push_back(writeStave(score.context, page == 0 ? first : second));
        }
    // Cursor 3 is parked away from the start, on page 1, stave 1, at the object after the stave
    // begin. Had it stood at the beginning, a numbering that merely reset it could pass the
    // comparison below.
    ASSERT_TRUE(score.SelectStave(3, 0, 1, 0, 1));
    GoToObject(score.context, 3, 18);
    CursorMark before{};
    SaveCursor(score.context, 3, before);

    ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
    CursorMark after{};
    SaveCursor(score.context, 3, after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the work cursor is put back";

    // The left repeat is -1 and the chord after it is in measure 1, so the barline at 300 gets 2.
    // The rest of three measures takes 2 to 4 and the next barline gets 5. The courtesy barline is
    // -6, and the leading barline of page 1 opens that same measure as 6, so the one after it is
    // 7.
    const std::vector<int> firstNumbers = {-1, 2, 5, -6};
    const std::vector<int> secondNumbers = {6, 7};
    for (int page = 0; page < 2; ++page)
        for (int stave = 0; stave < 2; ++stave) {
            ASSERT_TRUE(score.SelectStave(0, 0, page, 0, stave));
            EXPECT_EQ(numbersOf(score.context, barlines[static_cast<std::size_t>(page * 2 + stave)]),
                      page == 0 ? firstNumbers : secondNumbers)
                << "page " << page << " stave " << stave;
        }
    EXPECT_EQ(RenumberMeasures(score.context, 1), -1) << "no such score part";
}

// The next system opens the measure a system's last barline starts unless
// music follows that barline: marks standing after it (an arpeggio written
// after the closing barline, a courtesy clef) hold no music, so the next
// system's first barline is numbered as after a plain closing barline.
TEST(MeasureNumbers, OnlyMusicAfterTheLastBarlineCarriesItsMeasureOn)
{
    struct Row {
        const char* name;
        std::vector<Item> first;
        int next; // the number of the second system's barline
    };
    // With a closing barline the first system holds measure 1 and the barline opens 2, which the
    // second system's chord fills, so its barline gets 3. With a chord after the barline at 1000,
    // measure 2 is used up in the first system; the second starts at 3 and its barline gets 4.
    // With no barline at all, the first system is measure 1 and the second starts at 2, giving 3.
    const Row rows[] = {
        {"a closing barline", {chord(100), bar(2270)}, 3},
        {"an arpeggio after the closing barline", {chord(100), bar(2270), arpeggio(500)}, 3},
        {"a courtesy clef after the closing barline", {chord(100), bar(2270), clefAt(2275)}, 3},
        {"a courtesy key after the closing barline", {chord(100), bar(2270), key()}, 3},
        {"a chord after the last barline carries its measure on", {chord(100), bar(1000), chord(1500)}, 4},
        {"a chord, then an arpeggio", {chord(100), bar(1000), chord(1500), arpeggio(1600)}, 4},
        {"a system without a barline", {chord(100), arpeggio(500)}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score{{.systems = 2}};
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        writeStave(score.context, row.first);
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
        // The second system is the same in each row, so the number of its one barline shows where
        // the count stood at the end of the first.
        const std::vector<int> second = writeStave(score.context, {chord(100), bar(1000)});
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
        EXPECT_EQ(numbersOf(score.context, second), std::vector<int>{row.next});
    }
}

// A numbering steps over the systems that the one before it numbered and
// whose bytes are as it left them, or moves their numbers when the count
// before them moved: what it leaves must be what a numbering that walks
// every system leaves, whatever was written in between and however, with a
// lock for writing or without one.
TEST(MeasureNumbers, ARenumberingAfterAWriteLeavesWhatAWalkOfEverySystemLeaves)
{
    // Left repeats and courtesy barlines, whose numbers are the count negated.
    const std::vector<Item> content = {
        clef(),          key(),    bar(100, 136), chord(200), bar(300),
        rest(400, 0x83), bar(500), chord(600),    bar(2250),  key()};
    // How a number is spoiled: while cursor 0 holds its stave, after which
    // the cursor lets go of it or keeps it; or through a pointer kept after
    // the cursor let go, with no lock at all, once a numbering has seen the
    // stave as the cursor left it.
    enum class Spoil { Held, LetGo, AfterLettingGo };
    // Writes 999 over the first barline's number of a stave.
    const auto spoil = [](TestScore& s, int page, int stave, Spoil how) {
        ASSERT_TRUE(s.SelectStave(0, 0, page, 0, stave));
        // The pointer is taken while cursor 0 holds the stave, and in the AfterLettingGo case it
        // is still used once the cursor has let go.
        std::uint8_t* stream = GetObjectStream(s.context, 0);
        // The extra numbering sees the stave unspoiled and released. The write that follows comes
        // after it, so only a look at the bytes themselves can show the change.
        if (how == Spoil::AfterLettingGo) {
            ResetCursor(s.context, 0);
            ASSERT_EQ(RenumberMeasures(s.context, 0), 1);
        }
        // Steps from record to record by size, starting at offset 0. The loop has no test for the
        // end of the stream, so the stave must hold a barline; the content above has four.
        for (int at = 0;; at += RecordSizeOf(stream + at)) {
            if (HasTag(stream + at, "barl")) {
                reinterpret_cast<BarlineRecord*>(stream + at)->m_nMeasure = 999;
                break;
            }
        }
        if (how == Spoil::LetGo)
            ResetCursor(s.context, 0);
    };
    struct Case {
        const char* name;
        std::function<void(TestScore&)> write;
    };
    const Case cases[] = {
        {"nothing written", [](TestScore&) {}},
        {"a barline added to the first system, moving every later number",
         [](TestScore& s) {
             // Only stave 0 gets the barline. Its numbers are given to every stave of the system,
             // so this is enough to move the count for the two later pages.
             ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 0));
             StaveWriter(s.context, 0).Barline(2300);
             ResetCursor(s.context, 0);
         }},
        {"a number spoiled in the first system", [&](TestScore& s) { spoil(s, 0, 1, Spoil::LetGo); }},
        {"a number spoiled in the last system", [&](TestScore& s) { spoil(s, 2, 0, Spoil::LetGo); }},
        {"a number spoiled in a stave a cursor still holds",
         [&](TestScore& s) { spoil(s, 1, 1, Spoil::Held); }},
        {"a number spoiled through a pointer kept after the stave was let go",
         [&](TestScore& s) { spoil(s, 1, 0, Spoil::AfterLettingGo); }},
        {"a barline added and a later number spoiled",
         [&](TestScore& s) {
             // Both reasons to write apply at once to the last system: the count before it moves,
             // and one of its staves no longer has the bytes the last numbering left.
             ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 0));
             StaveWriter(s.context, 0).Barline(2300);
             ResetCursor(s.context, 0);
             spoil(s, 2, 1, Spoil::LetGo);
         }},
        {"a stave grown",
         [](TestScore& s) {
             // Growing the stave touches no number, but the result must match a full walk here
             // too.
             ASSERT_TRUE(s.SelectStave(0, 0, 1, 0, 0));
             ASSERT_GT(GrowStave(s.context, 0), 0);
             ResetCursor(s.context, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScore score{{1, 3, 1, 2}};
        ASSERT_NO_FATAL_FAILURE(writeEveryStave(score, content));
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        const std::vector<StaveImage> numbered = StaveImagesOf(*score.context);
        c.write(score);
        // A failed assertion inside the case's lambda leaves only the lambda, so the test has to
        // ask for it before going on.
        if (HasFatalFailure())
            return;
        // This numbering may step over systems. Its result is kept and compared with that of a
        // full walk at the end of the loop.
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        const std::vector<StaveImage> renumbered = StaveImagesOf(*score.context);
        // The check goes by the start of the case's name, so a renamed case would lose it. It
        // proves that the added barline did reach the last system; otherwise the comparison below
        // could pass with nothing having moved.
        if (std::string(c.name).starts_with("a barline added")) {
            EXPECT_NE(renumbered.back(), numbered.back()) << "the last system's numbers move";
        }
        // Another score numbered in between leaves nothing to step over.
        TestScore other;
        ASSERT_TRUE(other.SelectStave(0, 0, 0, 0, 0));
        writeStave(other.context, content);
        ASSERT_EQ(RenumberMeasures(other.context, 0), 1);
        // With the other score numbered last, this run walks every system of the first score and
        // gives the images to compare with.
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        EXPECT_EQ(StaveImagesOf(*score.context), renumbered);
        // In the held case cursor 0 still has its stave at this point.
        ResetCursor(score.context, 0);
    }
}

// A snapshot read back (an Undo) gives staves whose numbers a numbering
// moved without a walk their earlier bytes: the next numbering
// counts them from where they were numbered then, and what it leaves must
// again be what a walk of every system leaves.
TEST(MeasureNumbers, ARenumberingAfterASnapshotIsReadBackLeavesWhatAWalkLeaves)
{
    const std::vector<Item> content = {
        clef(),          key(),    bar(100, 136), chord(200), bar(300),
        rest(400, 0x83), bar(500), chord(600),    bar(2250),  key()};
    // Adds `count` barlines to the first system's first stave.
    const auto addBarlines = [](TestScore& s, int count) {
        // The barlines go at 2300, 2310 and so on in stave 0, whose numbers the other stave
        // follows.
        ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 0));
        for (int n = 0; n < count; ++n)
            StaveWriter(s.context, 0).Barline(2300 + 10 * n);
        ResetCursor(s.context, 0);
    };
    struct Case {
        const char* name;
        std::function<void(TestScore&)> write;
    };
    // Adding the same barline again brings the count back to what the last numbering used, while
    // the later staves hold older bytes: stepping over them by the count alone would leave their
    // numbers too low. Two barlines give a count that no earlier numbering had.
    const Case cases[] = {
        {"nothing written", [](TestScore&) {}},
        {"the barline added again", [&](TestScore& s) { addBarlines(s, 1); }},
        {"two barlines added", [&](TestScore& s) { addBarlines(s, 2); }},
        {"a number spoiled in the last system",
         [](TestScore& s) {
             ASSERT_TRUE(s.SelectStave(0, 0, 2, 0, 1));
             std::uint8_t* stream = GetObjectStream(s.context, 0);
             int at = 0;
             // Relies on the stave holding a barline, as the content above ensures; nothing else
             // ends the search.
             while (!HasTag(stream + at, "barl"))
                 at += RecordSizeOf(stream + at);
             reinterpret_cast<BarlineRecord*>(stream + at)->m_nMeasure = 999;
             ResetCursor(s.context, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScore score{{1, 3, 1, 2}};
        ASSERT_NO_FATAL_FAILURE(writeEveryStave(score, content));
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        const std::vector<StaveImage> numbered = StaveImagesOf(*score.context);
        char before[kPathLength];
        // Writes the staves to a file and puts its path into the buffer. The same path serves for
        // reading back and for deleting the file at the end.
        ASSERT_EQ(SaveStavesOfContext(score.context, before), 1);
        addBarlines(score, 1);
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        // Shows that the added barline moved the last system's numbers, so that the snapshot
        // really gives back different ones.
        ASSERT_NE(StaveImagesOf(*score.context).back(), numbered.back());
        ASSERT_EQ(LoadStavesOfContext(score.context, before), 1);
        // The staves are now byte for byte as after the first numbering, although a later
        // numbering has run since.
        ASSERT_EQ(StaveImagesOf(*score.context), numbered);

        c.write(score);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        const std::vector<StaveImage> renumbered = StaveImagesOf(*score.context);
        // As in the test above, numbering another score makes the run after it walk every system.
        TestScore other;
        ASSERT_TRUE(other.SelectStave(0, 0, 0, 0, 0));
        writeStave(other.context, content);
        ASSERT_EQ(RenumberMeasures(other.context, 0), 1);
        ASSERT_EQ(RenumberMeasures(score.context, 0), 1);
        EXPECT_EQ(StaveImagesOf(*score.context), renumbered);
        DeleteStaveFile(before);
    }
}

TEST(MeasureNumbers, RawStepsAndMeasureStarts)
{
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(score.context, 0);
    // The stream is now stave begin, chord, barline, chord, arpeggio, stave end, and the checks
    // below walk it in that order.
    const int firstChord = writer.Chord(100, {StemPlan{}});
    const int barline = writer.Barline(300);
    const int chordAfter = writer.Chord(400, {StemPlan{}});
    const int arpeggio = writer.Record(OT_ARPG);
    std::uint8_t* block = score.context->m_aCursors[0].m_pStave;
    // The offset of the stave-end record, read after the writes because each of them moved it.
    const int last = GetStaveHeader(score.context, 0)->m_nLastObject;

    int offset = 0;
    EXPECT_EQ(NextRawObject(block, offset), GetObjectStream(score.context, 0) + firstChord);
    EXPECT_EQ(offset, firstChord);
    // From the stave end there is no next object, and the offset is left alone, so a caller can
    // still use it.
    offset = last;
    EXPECT_EQ(NextRawObject(block, offset), nullptr);
    EXPECT_EQ(offset, last);
    offset = last + 1;
    EXPECT_EQ(NextRawObject(block, offset), GetObjectStream(score.context, 0));
    EXPECT_EQ(offset, 0) << "beyond the last object restarts";

    // Only certain records stop this walk: it passes the chord after the barline and halts at the
    // barline, the arpeggio and the stave end, then gives null.
    offset = firstChord;
    EXPECT_TRUE(HasTag(NextMeasureMark(block, offset), "barl"));
    EXPECT_EQ(offset, barline);
    EXPECT_TRUE(HasTag(NextMeasureMark(block, offset), "arpg"));
    EXPECT_EQ(offset, arpeggio);
    EXPECT_TRUE(HasTag(NextMeasureMark(block, offset), "send"));
    EXPECT_EQ(NextMeasureMark(block, offset), nullptr);

    // Searches backwards: the chord behind the barline leads to that barline, and the first chord,
    // with no barline before it, leads to the stave begin at offset 0.
    offset = chordAfter;
    EXPECT_TRUE(HasTag(FindMeasureStart(block, offset), "barl"));
    EXPECT_EQ(offset, barline);
    offset = firstChord;
    EXPECT_TRUE(HasTag(FindMeasureStart(block, offset), "sbeg"));
    EXPECT_EQ(offset, 0);
    // An offset far beyond the stream gives the stave end instead of a record outside it.
    offset = 30000;
    EXPECT_TRUE(HasTag(FindMeasureStart(block, offset), "send"));

    // Two offsets in one int: the low 16 bits hold the record that starts the measure, the high 16
    // bits the one that ends it. For x 350 these are the barline at 300 and the stave end, for x
    // 200 the stave begin and that barline.
    const int bounds = MeasureBoundsAtX(score.context, 0, 350);
    EXPECT_EQ(bounds & 0xFFFF, barline);
    EXPECT_EQ(bounds >> 16, last) << "no barline right of x";
    const int before = MeasureBoundsAtX(score.context, 0, 200);
    EXPECT_EQ(before & 0xFFFF, 0);
    EXPECT_EQ(before >> 16, barline);
}

TEST(MeasureNumbers, EventTimesComeFromTheLinkAndTheChords)
{
    RecordingMidiLink link;
    TestScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(score.context, 0);
    const int dynamics = writer.Record(OT_DYNS);
    const int barline = writer.Barline(300);
    const int dynamicsAfter = writer.Record(OT_DYNS);
    const int chord = writer.Chord(400, {StemPlan{}});
    // Counted from the start of the chord's measure, not from the start of the score.
    reinterpret_cast<ChordRecord*>(writer.At(chord))->m_nTime = 240;
    const int last = GetStaveHeader(score.context, 0)->m_nLastObject;
    // The 16 bits at byte 16 of a barline or of a stave begin or end are the handle under which
    // the link knows its time. Handle 7 gets a time below; handle 9 gets none.
    WriteNative<std::uint16_t>(writer.At(barline) + 16, 7);
    WriteNative<std::uint16_t>(writer.At(last) + 16, 9);
    link.m_aEventTimes[7] = 5000;
    const std::uint16_t begin = ReadNative<std::uint16_t>(writer.At(0) + 16);
    link.m_aEventTimes[begin] = 1000;

    // Starts at a value that none of the calls should leave, so both the 9 and the 0 checked below
    // must have been written.
    std::uint16_t handle = 1;
    GoToObject(score.context, 0, dynamics);
    EXPECT_EQ(NextEventTime(score.context, 0, handle), 5000) << "the barline after it";
    EXPECT_EQ(handle, 9) << "the stave end comes next";
    GoToObject(score.context, 0, dynamicsAfter);
    // The barline's 5000 plus the chord's 240.
    EXPECT_EQ(NextEventTime(score.context, 0, handle), 5240) << "the chord in its measure";
    EXPECT_EQ(handle, 9);

    // Dynamics have no time of their own, even where the measure has one.
    EXPECT_EQ(ObjectTime(score.context, writer.At(dynamics), 0, 1, 0), -1);
    EXPECT_EQ(ObjectTime(score.context, writer.At(chord), 0, 1, -1), -1)
        << "a chord of a measure without a start time";
    link.m_aEventTimes.clear();
    GoToObject(score.context, 0, dynamics);
    EXPECT_EQ(NextEventTime(score.context, 0, handle), -1) << "no record has a time";
    EXPECT_EQ(handle, 0);
}

namespace
{

// Controllers that record the renumberings they are told of: the score
// part, and whether it starts.
class AttachRecordingControllers : public IScoreControllers
{
public:
    explicit AttachRecordingControllers(std::vector<bool>& attaches) : m_aAttaches(attaches) {}
    void AttachDocument(CScoreCore&, bool) override {}
    // Called on both sides of a numbering, with true before it and false after it; the list keeps
    // the flags in call order.
    void RenumberMeasures(CScoreCore&, int scorePart, bool record) override
    {
        EXPECT_EQ(scorePart, 0);
        m_aAttaches.push_back(record);
    }
    bool UpdateControllers() override { return false; }
    bool HasPoints() const override { return false; }
    void ClearPoints() override {}
    void PackPoints() override {}
    bool ScalePoints(double) override { return false; }
    void ApplySettings() override {}
    void InvalidateControllers(ScorePos) override {}
    bool UpdateWindows(CScoreCore&, int, int) override { return false; }

private:
    // Belongs to the test, since the score owns this object and it is gone when the score goes.
    // The test declares the list before the score, so it outlives the reference.
    std::vector<bool>& m_aAttaches;
};

} // namespace

TEST(MeasureNumbers, TheScoresControllersAreToldBeforeAndAfter)
{
    std::vector<bool> attaches;
    // Set before the CScore is made, so that the score gets the recording controllers.
    const ScoreControllersFactory previousFactory =
        SetScoreControllersFactory([&attaches](CScoreCore&) {
            return std::make_unique<AttachRecordingControllers>(attaches);
        });
    {
        TestScore score;
        CScore object(score.header, score.context);
        // RenumberMeasures is given only a context; this lookup leads from it to the score object
        // and so to its controllers. Other contexts get null.
        const ScoreHostLookup previousLookup = SetScoreHostLookup(
            [&](ScoreContext* context) -> IScoreHost* {
                return context == score.context ? &object : nullptr;
            });
        // Drops whatever was recorded while the score was being set up, so only the numbering
        // below counts.
        attaches.clear();
        EXPECT_EQ(RenumberMeasures(score.context, 0), 1);
        EXPECT_EQ(attaches, (std::vector<bool>{true, false}));
        attaches.clear();
        EXPECT_EQ(RenumberMeasures(score.context, 3), -1);
        EXPECT_TRUE(attaches.empty()) << "nothing to number, nothing told";
        // The lookup's lambda refers to score and object, so it must be replaced before the two go
        // out of scope. The factory refers only to the list and can wait until after the block.
        SetScoreHostLookup(previousLookup);
    }
    SetScoreControllersFactory(previousFactory);
}
