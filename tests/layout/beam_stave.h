/*
 * Builds beamed groups byte by byte for layout tests. A caller gives one plan per chord; Group
 * appends the chords in order, fills in the record that ties each stem to its group and hands back
 * stream offsets. Those offsets then go to Object, Word and SetWord, which reach the same stream
 * through the writer. An offset holds only until a record is put in or taken out before it.
 */
#pragma once
// A placed stave of a chosen height with beam groups written into it: each
// stem with its "beam" (first stem) or "bea~" (later stems) right after it,
// as the editing operations leave them.

#include "store/records/chord_records.h"
#include "support/stave_stream_fixture.h"

#include <cstdint>
#include <vector>

struct GroupStemPlan {
    int x = 0;
    std::uint8_t direction = kStemUp;
    std::vector<int> positions = {132};
    // The default has a line on both sides, as a middle stem has; a first stem takes 0x01 and a
    // last one 0x10.
    std::uint8_t beams = 0x11; // byte 20: lines toward the next (low) and previous (high)
};

struct BeamGroupWritten {
    int beam = -1;
    std::vector<int> chords;
    std::vector<int> stems;
};

struct BeamStave : PlacedStave {
    explicit BeamStave(int height = 400)
    {
        // The height is bottom less top: 400 puts the bottom at 600.
        stave()->m_rcStaff = {100, 200, 2380, static_cast<std::int16_t>(200 + height)};
    }

    // A group whose beam record holds `lineByte` in byte 19.
    BeamGroupWritten Group(const std::vector<GroupStemPlan>& plans, int lineByte = 2,
                           bool grace = false, std::int16_t id = 7)
    {
        BeamGroupWritten written;
        for (std::size_t n = 0; n < plans.size(); ++n) {
            const GroupStemPlan& plan = plans[n];
            StemPlan stem;
            stem.direction = plan.direction;
            stem.notes.clear();
            for (int position : plan.positions)
                stem.notes.push_back(NotePlan{position});
            stem.attachments = {n == 0 ? OT_BEAM : OT_BEAM_PART};
            stem.box = {static_cast<std::int16_t>(plan.x), 0, static_cast<std::int16_t>(plan.x + 10),
                        40};
            const int chord = writer.Chord(plan.x, {stem}, grace);
            const int stemAt = chord + 24;
            std::uint8_t* bytes = writer.At(stemAt);
            bytes[18] |= 0x02;
            bytes[20] = plan.beams;
            // A chord record takes 24 bytes and a stem record 36, so the group record starts 60
            // bytes after its chord.
            const int group = stemAt + 36;
            std::uint8_t* record = writer.At(group);
            // Id and group size sit at bytes 16 and 18 of the first record, but at 8 and 10 of
            // later ones, which add their index from 1.
            if (n == 0) {
                written.beam = group;
                std::memcpy(record + 16, &id, 2);
                record[18] = static_cast<std::uint8_t>(plans.size());
                record[19] = static_cast<std::uint8_t>(lineByte);
            } else {
                std::memcpy(record + 8, &id, 2);
                record[10] = static_cast<std::uint8_t>(plans.size());
                record[11] = static_cast<std::uint8_t>(n);
            }
            written.chords.push_back(chord);
            written.stems.push_back(stemAt);
        }
        return written;
    }
    VovObject& Object(int offset) { return *reinterpret_cast<VovObject*>(writer.At(offset)); }
    // The index counts bytes, not words: 16 reads bytes 16 and 17.
    std::int16_t Word(int offset, int index)
    {
        std::int16_t value;
        std::memcpy(&value, writer.At(offset) + index, 2);
        return value;
    }
    void SetWord(int offset, int index, std::int16_t value)
    {
        std::memcpy(writer.At(offset) + index, &value, 2);
    }
};
