// A model-based check of note entry, heads added, moves and deletions:
// random sequences on a two-stave system, each step bracketed for undo, the
// chord invariants checked after every step, then everything undone back to
// the first bytes.

#include "editops/note_changes.h"
#include "editops/note_deletion.h"
#include "editops/note_entry_fixture.h"
#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "store/note_heads.h"
#include "store/object_stream.h"
#include "store/undo_journal.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// Steps of one sequence: as many as the undo journal keeps without
// forgetting its oldest stave snapshots.
constexpr int kMostSteps = 50;

// Checks every chord group of the stave selected in cursor 0: one to four
// stems, at most eight heads a stem in strictly descending order, counts
// matching the records, per-voice counters matching a recount, and the
// stream ending in its stave-end record.
void expectChordInvariants(NoteSystem& f, int stave, const std::string& step)
{
    // Every step checks both staves, and the header and stream pointers are fetched after the
    // selection, so they belong to the stave named in the trace.
    SCOPED_TRACE(step + ", stave " + std::to_string(stave));
    f.Select(stave);
    const StaveHeader* header = GetStaveHeader(f.context(), 0);
    const std::uint8_t* stream = f.At(0);
    int voices[4] = {0, 0, 0, 0};
    int at = 0;
    while (at < header->m_nLastObject) {
        // The walk advances by each record's own length in byte 4, so a zero length would loop for
        // ever. The assertion leaves this function before that can happen.
        ASSERT_GE(stream[at + 4], 8) << "at " << at;
        // The stems and heads of a chord are consumed by the loops further down, so one met at
        // this level has no chord record in front of it.
        if (!HasTag(stream + at, "vrte")) {
            ASSERT_FALSE(HasTag(stream + at, "stem")) << "a stem outside a chord at " << at;
            ASSERT_FALSE(HasTag(stream + at, "not~")) << "a head outside a chord at " << at;
            at += stream[at + 4];
            continue;
        }
        const int stems = stream[at + 16] & 0x0F;
        EXPECT_GE(stems, 1) << "a chord without a stem at " << at;
        EXPECT_LE(stems, 4);
        at += stream[at + 4];
        for (int s = 0; s < stems; ++s) {
            ASSERT_TRUE(HasTag(stream + at, "stem")) << "stem " << s << " at " << at;
            const int heads = stream[at + 18] >> 4;
            EXPECT_LE(heads, 8);
            ++voices[stream[at + 19] & 3];
            at += stream[at + 4];
            int counted = 0;
            // The start value lies above any position a head can have, so the first head passes.
            // The strict comparison also rejects two heads at one position.
            int above = 1 << 20;
            // Beam and tie records may stand between the heads of a stem, so they are stepped over
            // without ending it. The next stem, chord or stave-end record ends the run.
            while (HasTag(stream + at, "not~") || HasTag(stream + at, "beam") ||
                   HasTag(stream + at, "bea~") || HasTag(stream + at, "tieb") ||
                   HasTag(stream + at, "tie-")) {
                if (HasTag(stream + at, "not~")) {
                    ++counted;
                    const int position = EffectiveNotePosition(stream + at);
                    EXPECT_LT(position, above) << "heads out of order at " << at;
                    above = position;
                }
                at += stream[at + 4];
            }
            EXPECT_EQ(counted, heads) << "head count of the stem before " << at;
        }
    }
    // A last record whose length ran past the stave end would overshoot, so the walk has to land
    // exactly on the stave-end offset.
    EXPECT_EQ(at, header->m_nLastObject);
    EXPECT_TRUE(HasTag(stream + header->m_nLastObject, "send"));
    EXPECT_EQ(header->m_nUsed, header->m_nLastObject + stream[header->m_nLastObject + 4]);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(header->m_anVoiceStems[v], voices[v]) << "voice " << v;
}

// The page point in the middle of the stem's box in stave i.
SPoint stemCentre(NoteSystem& f, int stave, int stem)
{
    // The box is relative to the stave, hence the left edge and the stave's top are added. The
    // stave must already be selected by the caller.
    const SRect box = f.Object(stem)->m_rcBox;
    return {NoteSystem::kLeft + (box.left + box.right) / 2,
            200 + NoteSystem::kPitch * stave + (box.top + box.bottom) / 2};
}

// The page point in the middle of the head at `note`, worked out from the glyph and the stem line
// as the heads are placed. Unlike stemCentre it selects the stave itself.
SPoint headPoint(NoteSystem& f, int stave, int stem, int note)
{
    f.Select(stave);
    const CNoteHeads heads(f.context(), 0);
    const NoteGlyphs glyphs = heads.GlyphsOf(f.At(stem)[16], false);
    const int x0 = CNoteHeads::StemLineX(f.At(stem), heads.SizeOf(glyphs.m_nHead).cx);
    const LRect r = heads.HeadRect(f.At(note), x0, glyphs.m_nHead);
    return {static_cast<int>((r.left + r.right) / 2 + NoteSystem::kLeft),
            static_cast<int>((r.top + r.bottom) / 2 + 200 + NoteSystem::kPitch * stave)};
}

// The stem a head at `note` hangs under.
int stemOfHead(NoteSystem& f, int stave, int note)
{
    // Heads follow their stem in the stream, so the last stem offset below `note` is the owner.
    // This relies on the offsets coming in ascending order.
    int stem = -1;
    for (int offset : f.Offsets(stave, OT_STEM))
        if (offset < note)
            stem = offset;
    return stem;
}

} // namespace

TEST(NoteModel, RandomEditsKeepTheChordsSoundAndUndoToTheFirstBytes)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        NoteSystem f;
        ScoreHeader* header = f.score.header;
        ASSERT_EQ(InitUndoBaseline(header), 1);
        // The gate is 1 just around the journal calls that bracket an insert, add or move. A
        // deletion is called with it at 0 and does its own recording.
        SetUndoGate(header, 0);
        const std::vector<std::uint8_t> first[2] = {f.Bytes(0), f.Bytes(1)};
        const int steps = 1 + static_cast<int>(random() % kMostSteps);
        int journaled = 0;
        for (int step = 0; step < steps; ++step) {
            const int stave = static_cast<int>(random() % 2);
            const std::vector<int> stems = f.Offsets(stave, OT_STEM);
            const std::vector<int> notes = f.Offsets(stave, OT_NOTE);
            const std::size_t refreshes =
                f.midi.m_aRefreshedMeasures.size() + f.midi.m_aRefreshedFrom.size();
            // Kind 0 inserts, 1 adds a head, 2 moves one and 3 deletes. The last three need a stem
            // and a move needs a head, so an empty stave, or one holding rests alone, falls back
            // to inserting.
            int kind = static_cast<int>(random() % 4);
            if (stems.empty() || (kind == 2 && notes.empty()))
                kind = 0;
            // Positions run from 118 to 145, since the remainder is at most 27.
            const int position = 118 + static_cast<int>(random() % 28);
            std::string name;
            int result = -1;
            f.Select(stave);
            if (kind == 3) {
                name = "delete";
                const SPoint point =
                    stemCentre(f, stave, stems[random() % stems.size()]);
                f.Select(stave);
                // A point in a stem's box: the tool deletes a stem and
                // records one undo step.
                if (FindChordAtPoint(f.context(), 0, point) < 0)
                    continue;
                f.Select(stave);
                // DeleteAtPoint answers 0 for success, which is turned into 1 so that the refresh
                // check below can read all four kinds alike.
                result = DeleteAtPoint(f.context(), point) == 0 ? 1 : -1;
                ++journaled;
            } else {
                SetUndoGate(header, 1);
                ASSERT_EQ(JournalEdit(header, UA_STAVE), 1);
                SetUndoGate(header, 0);
                f.Select(stave);
                if (kind == 0) {
                    name = "insert";
                    NoteEntry entry;
                    entry.m_bValue = static_cast<std::uint8_t>(3 + random() % 4);
                    entry.m_bNote = random() % 4 != 0;
                    const std::uint8_t flags[] = {0, kStemUp, kStemDown};
                    entry.m_bFlags = flags[random() % 3];
                    entry.m_bPlacement = random() % 2 == 0 ? 0x80 : 0;
                    const int x = 40 + static_cast<int>(random() % 340);
                    result = InsertNoteAt(f.context(), NoteSystem::PageAt(x, position, stave),
                                          entry);
                } else if (kind == 1) {
                    name = "add head";
                    const SPoint at = stemCentre(f, stave, stems[random() % stems.size()]);
                    // The x comes from the stem and the height from the random position. PageAt
                    // takes x relative to the stave, so the left edge is taken off again.
                    const SPoint point = NoteSystem::PageAt(at.x - NoteSystem::kLeft, position, stave);
                    f.Select(stave);
                    result = AddNoteToChordAt(f.context(), point, 0);
                } else {
                    name = "move";
                    const int note = notes[random() % notes.size()];
                    const SPoint from = headPoint(f, stave, stemOfHead(f, stave, note), note);
                    f.Select(stave);
                    result = MoveNoteAtPoint(f.context(), from,
                                             NoteSystem::PageAt(from.x - NoteSystem::kLeft,
                                                                position, stave));
                }
                // The closing snapshot is taken even when the edit was refused, so a bracket
                // counts as one undo step whatever the result. The stave is selected again first
                // because the snapshot is of the current one.
                f.Select(stave);
                SetUndoGate(header, 1);
                ASSERT_EQ(JournalCurrentStave(header), 1);
                SetUndoGate(header, 0);
                ++journaled;
            }
            const std::string label = "step " + std::to_string(step) + " " + name;
            expectChordInvariants(f, 0, label);
            expectChordInvariants(f, 1, label);
            if (result > 0) {
                // A refused edit is not held to this: just a positive result must have made one of
                // the two refresh lists grow.
                EXPECT_GT(f.midi.m_aRefreshedMeasures.size() + f.midi.m_aRefreshedFrom.size(),
                          refreshes)
                    << label << ": no MIDI refresh";
            }
        }
        // One undo for each step counted must succeed and leave nothing to undo, which shows that
        // no edit recorded more or fewer steps than expected.
        for (int step = 0; step < journaled; ++step)
            ASSERT_NE(Undo(header, nullptr), 0) << "undo " << step;
        EXPECT_EQ(CanUndo(header), 0);
        EXPECT_EQ(f.Bytes(0), first[0]);
        EXPECT_EQ(f.Bytes(1), first[1]);
    }
}
