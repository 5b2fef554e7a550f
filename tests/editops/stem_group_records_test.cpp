// Beam and tuplet records after stems: every cursor kept on its record while
// they come and go, their fields, and whole tuplets over a rectangle.

#include "editops/stem_group_records.h"
#include "store/records/span_records.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// The placed stave's origin on the page.
constexpr int kGroupStaveLeft = 100;
constexpr int kGroupStaveTop = 200;

// A placed stave of single-stem chords at 100, 200, ... and a barline after
// every `perMeasure` chords; all four cursors stand on its stave.
struct StemStave : PlacedStave {
    explicit StemStave(int chords = 6, int perMeasure = 3)
    {
        for (int n = 0; n < chords; ++n) {
            // The barline goes in before chord n, halfway between its neighbours. With three
            // chords to a measure, n = 3 gives a barline at 350, between the chords at 300 and
            // 400.
            if (n > 0 && n % perMeasure == 0)
                writer.Barline(100 * n + 50);
            // The chord record takes 24 bytes and its stem follows directly, so adding 24 turns
            // the chord's offset into the stem's. These offsets hold only until a record is
            // inserted or removed in front of them.
            stems.push_back(writer.Chord(100 * (n + 1), {StemPlan{}}) + 24);
        }
        // Cursor 0 is already placed by the base. The others are selected here so that the tests
        // can check that edits made through cursor 0 also correct theirs.
        for (int c = 1; c < 4; ++c)
            EXPECT_TRUE(score.SelectStave(c, 0, 0, 0, 0));
    }
    std::uint8_t* at(int offset) { return writer.At(offset); }
    int cursorObject(int c) { return GetCurrentIterSlot(score.context, c)->m_nObject; }
    SRect pageRect(int left, int top, int right, int bottom)
    {
        // Shifts a stave rectangle to page coordinates. It uses just the fixed origin, so the
        // result fits any PlacedStave, not this one alone.
        return {static_cast<std::int16_t>(kGroupStaveLeft + left),
                static_cast<std::int16_t>(kGroupStaveTop + top),
                static_cast<std::int16_t>(kGroupStaveLeft + right),
                static_cast<std::int16_t>(kGroupStaveTop + bottom)};
    }
    // The types of the stream's records in order.
    std::vector<int> types()
    {
        std::vector<int> found;
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        // Steps by the size in byte 4 and includes the last object itself. It reads the stream
        // directly and not through a cursor, so calling it between edits does not disturb the
        // cursor positions under test.
        for (int at = 0; at <= stave()->m_nLastObject; at += stream[at + 4])
            found.push_back(GetObjectType(stream + at));
        return found;
    }
    long count(int type)
    {
        const std::vector<int> all = types();
        return std::count(all.begin(), all.end(), type);
    }
    std::vector<int> stems;
};

} // namespace

TEST(StemGroupRecords, ABeamMovesEveryCursorAtOrAfterItAndMarksTheStem)
{
    StemStave s;
    const int stem = s.stems[1];
    // A stem record takes 36 bytes, so this is the offset where the note head stands now and where
    // the beam will go.
    const int after = stem + 36; // the note head right after the stem
    // Cursor 0 before the stem, 1 on the stem, 2 on the record right after it,
    // 3 on the stave-end record.
    const std::vector<int> before{s.stems[0], stem, after, s.stave()->m_nLastObject};
    for (int c = 0; c < 4; ++c)
        ASSERT_EQ(GoToObject(s.score.context, c, before[c]), before[c]);

    const int beam = InsertStemGroupObject(s.score.context, 0, stem, OT_BEAM, {77, 2, 0, 5});
    // The beam takes over the note head's old offset and pushes the rest back by its 24 bytes.
    ASSERT_EQ(beam, after);
    EXPECT_EQ(s.cursorObject(0), before[0]);
    EXPECT_EQ(s.cursorObject(1), before[1]);
    // Cursor 2 stood exactly at the insertion point. It must move on with its note head and not be
    // left on the new beam, so a cursor at the point counts as after it.
    EXPECT_EQ(s.cursorObject(2), before[2] + 24);
    EXPECT_EQ(s.cursorObject(3), before[3] + 24);
    EXPECT_EQ(GetStemGroupId(s.score.context, 0, beam), 77);
    EXPECT_EQ(s.at(beam)[18], 2);
    EXPECT_EQ(s.at(beam)[19] & 0x0F, 2);
    EXPECT_NE(s.at(stem)[18] & kStemBeamed, 0);
    // The up stem's box (200..210, 0..30): 50 wider, its top quarter.
    EXPECT_EQ(BoxEdges(reinterpret_cast<VovObject*>(s.at(beam))->m_rcBox),
              (std::vector<int>{200, 0, 260, 7}));

    // Deleting the stem's one beam must undo everything: all four cursors return to their old
    // offsets and the stem's beamed flag is cleared.
    EXPECT_EQ(DeleteStemGroupObject(s.score.context, 0, stem, beam), 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(s.cursorObject(c), before[c]) << "cursor " << c;
    EXPECT_EQ(s.at(stem)[18] & kStemBeamed, 0);
}

TEST(StemGroupRecords, WrongRecordsAreRefused)
{
    StemStave s;
    const std::vector<int> before = s.types();
    // Four wrong inputs: a chord where a stem is wanted, a slur, which is no stem group type, a
    // note head offered for deletion, and a stem asked for a group id. The failure values differ,
    // 0 from the deletion and -1 from the rest, and the stream must stay as it was.
    EXPECT_EQ(InsertStemGroupObject(s.score.context, 0, s.stems[0] - 24, OT_BEAM, {}), -1);
    EXPECT_EQ(InsertStemGroupObject(s.score.context, 0, s.stems[0], OT_SLUR, {}), -1);
    EXPECT_EQ(DeleteStemGroupObject(s.score.context, 0, s.stems[0], s.stems[0] + 36), 0);
    EXPECT_EQ(GetStemGroupId(s.score.context, 0, s.stems[0]), -1);
    EXPECT_EQ(s.types(), before);
}

TEST(StemGroupRecords, ATupletOverThreeStemsAndItsRemoval)
{
    StemStave s;
    RecordingMidiLink link;
    // Chords at 100, 200, 300 (stem boxes x..x+10, 0..30), then a barline.
    const int tuplet = InsertTupletOverRect(s.score.context, s.pageRect(90, 5, 310, 20), 3, 2);
    // The head record goes right behind the first stem, past its 36 bytes; the later stems get
    // part records.
    ASSERT_EQ(tuplet, s.stems[0] + 36);
    auto* head = reinterpret_cast<TupletRecord*>(s.at(tuplet));
    EXPECT_EQ(head->m_bMembers, 3);
    EXPECT_EQ(head->m_abRatio[0], 3);
    EXPECT_EQ(head->m_abRatio[1], 2);
    // The rectangle was passed in page coordinates, and the head keeps it relative to the stave,
    // with the origin (100, 200) taken off again.
    EXPECT_EQ(BoxEdges(head->m_Header.m_rcBox), (std::vector<int>{90, 5, 310, 20}));
    const std::vector<StemGroupMember> members =
        FindStemGroupRecords(s.score.context, 0, s.stems[0], OT_TUPL, head->m_nId, 128);
    // One head and two parts make three members. Member 0 is the head, so the loop below starts at
    // 1, and each part's own number equals its index.
    ASSERT_EQ(members.size(), 3u);
    for (int n = 1; n < 3; ++n) {
        const auto* part = reinterpret_cast<TupletPartRecord*>(s.at(members[n].m_nRecord));
        EXPECT_EQ(GetObjectType(part), OT_TUPL_PART);
        EXPECT_EQ(part->m_bMembers, 3);
        EXPECT_EQ(part->m_bPart, n);
        EXPECT_EQ(part->m_abRatio[0], 3);
    }
    // The tuplet is written as three records but asks for a single refresh, reported with the
    // head's offset.
    ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u);
    EXPECT_EQ(link.m_aRefreshedMeasures[0].second, tuplet);

    // A second tuplet over two of the three is refused, as is one reaching past.
    const std::vector<int> withTuplet = s.types();
    // The rectangle from 190 to 310 covers the chords at 200 and 300, which already belong to the
    // tuplet. The one from 290 to 410 holds the chord at 300, taken as well, and the chord at 400
    // beyond the barline. Neither may leave part of its records behind, which the type list
    // confirms.
    EXPECT_EQ(InsertTupletOverRect(s.score.context, s.pageRect(190, 5, 310, 20), 3, 2), -1);
    EXPECT_EQ(InsertTupletOverRect(s.score.context, s.pageRect(290, 5, 410, 20), 3, 2), -1);
    EXPECT_EQ(s.types(), withTuplet);

    // The point at 150 lies in the head's box from 90 to 310, though no stem stands there. Head
    // and parts all go, and the result is the offset of the first stem, not of the deleted head.
    EXPECT_EQ(DeleteTupletAt(s.score.context, {kGroupStaveLeft + 150, kGroupStaveTop + 10}),
              s.stems[0]);
    EXPECT_EQ(s.count(OT_TUPL_PART), 0);
    EXPECT_EQ(s.count(OT_TUPL), 0);
    EXPECT_EQ(DeleteTupletAt(s.score.context, {kGroupStaveLeft + 150, kGroupStaveTop + 10}), -1);
}

TEST(StemGroupRecords, ATupletStopsAtTheBarlineAndSkipsGraceChords)
{
    StemStave s(6, 3);
    // The barline at 350 ends the tuplet after the chords at 100, 200 and 300.
    EXPECT_EQ(InsertTupletOverRect(s.score.context, s.pageRect(0, 0, 2000, 40), 3, 2),
              s.stems[0] + 36);
    EXPECT_EQ(s.count(OT_TUPL_PART), 2);

    PlacedStave grace;
    // The last argument makes grace chords. This stave has no others, so once they are skipped no
    // stem is left to carry a tuplet and the result is -1.
    grace.writer.Chord(100, {StemPlan{}}, true);
    grace.writer.Chord(200, {StemPlan{}}, true);
    EXPECT_EQ(InsertTupletOverRect(grace.score.context, s.pageRect(0, 0, 2000, 40), 3, 2), -1);
}

// Random beam and tuplet records come and go after random stems while all
// four cursors stand on records that stay; after every step the stream holds
// the model's records and every cursor the record it stood on.
TEST(StemGroupRecords, RandomInsertionsAndDeletionsKeepEveryCursorOnItsRecord)
{
    // The seed is fixed, so a failing round and step come back on the next run with the same
    // standard library.
    std::mt19937 random(26);
    for (int round = 0; round < 20; ++round) {
        StemStave s(12, 4);
        // The model keeps types and ids but no offsets. An id of -1 marks the stave's original
        // records, for which no group id is checked.
        struct Rec {
            int type;
            int id;
        };
        std::vector<Rec> model;
        for (int type : s.types())
            model.push_back({type, -1});
        // Offsets are added up from the type table's sizes on every call, so an insertion or
        // deletion in the model shifts all later offsets without further bookkeeping.
        auto offsetOf = [&](std::size_t index) {
            int offset = 0;
            for (std::size_t n = 0; n < index; ++n)
                offset += g_VovObjTypes[model[n].type].m_bSize;
            return offset;
        };
        auto indicesOf = [&](auto keep) {
            std::vector<std::size_t> found;
            for (std::size_t n = 0; n < model.size(); ++n)
                if (keep(model[n].type))
                    found.push_back(n);
            return found;
        };
        auto pick = [&](const std::vector<std::size_t>& from) {
            // The list must not be empty, since size() - 1 would wrap around. Stems are always
            // present, and a deletion is chosen only when there are group records.
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
        };
        std::size_t cursorAt[4];
        // Cursors are placed on records outside the stem groups. The loop deletes group records
        // alone, so a cursor's own record is never taken away.
        const std::vector<std::size_t> steady =
            indicesOf([](int type) { return !IsStemGroupType(type); });
        for (int c = 0; c < 4; ++c) {
            cursorAt[c] = pick(steady);
            ASSERT_GE(GoToObject(s.score.context, c, offsetOf(cursorAt[c])), 0);
        }
        const int groupTypes[4] = {OT_BEAM, OT_BEAM_PART, OT_TUPL, OT_TUPL_PART};
        for (int step = 0; step < 60; ++step) {
            const std::vector<std::size_t> groups = indicesOf(IsStemGroupType);
            // With no group record to delete the step must insert; otherwise about two steps in
            // three do, so the stream tends to grow while deletions still occur.
            const bool insert = groups.empty() || random() % 3 != 0;
            std::size_t changed;
            if (insert) {
                const std::size_t stem = pick(indicesOf([](int t) { return t == OT_STEM; }));
                const int type = groupTypes[random() % 4];
                const int id = 1 + static_cast<int>(random() % 1000);
                // A new record goes directly behind its stem, in front of any group records
                // already there, so its index in the model is stem + 1.
                ASSERT_EQ(
                    InsertStemGroupObject(s.score.context, 0, offsetOf(stem), type, {id, 1, 2, 4}),
                    offsetOf(stem + 1));
                changed = stem + 1;
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(changed), {type, id});
            } else {
                changed = pick(groups);
                // The deletion needs the owning stem. Group records are inserted straight after a
                // stem, so the nearest stem in front is the owner and the search cannot run off
                // the start.
                std::size_t stem = changed;
                while (model[stem].type != OT_STEM)
                    --stem;
                ASSERT_EQ(
                    DeleteStemGroupObject(s.score.context, 0, offsetOf(stem), offsetOf(changed)),
                    1);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(changed));
            }
            // The expected cursors follow the same rule as the real ones: an insertion at a
            // cursor's index moves it on by one. On a deletion the index cannot be equal, as no
            // cursor stands on a group record, so just the later ones step back.
            for (std::size_t& at : cursorAt) {
                if (at >= changed)
                    at = insert ? at + 1 : at - 1;
            }

            ASSERT_EQ(s.types().size(), model.size()) << "step " << step;
            for (std::size_t n = 0; n < model.size(); ++n) {
                ASSERT_EQ(GetObjectType(s.at(offsetOf(n))), model[n].type) << "record " << n;
                if (model[n].id >= 0) {
                    ASSERT_EQ(GetStemGroupId(s.score.context, 0, offsetOf(n)), model[n].id);
                }
            }
            for (int c = 0; c < 4; ++c) {
                const StaveIterSlot* slot = GetCurrentIterSlot(s.score.context, c);
                ASSERT_EQ(slot->m_nObject, offsetOf(cursorAt[c])) << "cursor " << c;
                // The slot keeps a pointer beside the offset. Both are compared, because an edit
                // that corrected the offset alone would leave the pointer on another record.
                ASSERT_EQ(slot->m_pObject, s.at(slot->m_nObject)) << "cursor " << c;
            }
        }
    }
}
