#pragma once
// A system of staves (system_fixture.h) made the current score, with the
// recording MIDI link, for the note entry, deletion and change operations:
// staff position p of stave i lies at page y 200 + 100 i + (136 - p) * 5.

#include "editops/note_insertion.h"
#include "editops/system_fixture.h"
#include "store/records/chord_records.h"
#include "store/score_header.h"
#include "support/recording_midi_link.h"

#include <cstdint>
#include <vector>

struct NoteSystem : SystemOfStaves {
    RecordingMidiLink midi;

    explicit NoteSystem(int staves = 2) : SystemOfStaves(staves)
    {
        SetCurrentScoreHeader(score.header);
    }

    // The page point of staff position p at stave-relative x in stave i.
    static SPoint PageAt(int x, int position, int stave = 0)
    {
        return {kLeft + x, 200 + kPitch * stave + (136 - position) * 5};
    }
    static NoteEntry Note(std::uint8_t flags = kStemUp, std::uint8_t value = 4)
    {
        NoteEntry entry;
        entry.m_bValue = value;
        entry.m_bFlags = flags;
        return entry;
    }
    static NoteEntry Rest(std::uint8_t value = 4)
    {
        NoteEntry entry;
        entry.m_bValue = value;
        entry.m_bNote = false;
        return entry;
    }
    // Inserts with cursor 0 on stave i.
    int Insert(int x, int position, const NoteEntry& entry, int stave = 0)
    {
        Select(stave);
        return InsertNoteAt(context(), PageAt(x, position, stave), entry);
    }
    // A stem of the direction with heads at the positions.
    static StemPlan Plan(std::uint8_t direction, std::vector<int> positions, std::uint8_t value = 4)
    {
        StemPlan plan;
        plan.direction = direction;
        plan.notes.clear();
        for (int position : positions)
            plan.notes.push_back({position, 0, false});
        plan.value = value;
        return plan;
    }
    int StemCount(int chord) { return At(chord)[16] & 0x0F; }
    StemRecord* Stem(int offset) { return reinterpret_cast<StemRecord*>(At(offset)); }
    // The positions (byte 9) of the heads of stave i in stream order.
    std::vector<int> Positions(int stave)
    {
        std::vector<int> positions;
        for (int offset : Offsets(stave, OT_NOTE))
            positions.push_back(At(offset)[9]);
        return positions;
    }
    // The used bytes of stave i's stream with its voice counters.
    std::vector<std::uint8_t> Bytes(int stave)
    {
        std::vector<std::uint8_t> bytes = Stream(stave);
        const StaveHeader* header = GetStaveHeader(score.context, 0);
        for (const std::uint16_t count : header->m_anVoiceStems) {
            bytes.push_back(static_cast<std::uint8_t>(count));
            bytes.push_back(static_cast<std::uint8_t>(count >> 8));
        }
        return bytes;
    }
};
