#pragma once
// CPitch: one key of a keyboard: a MIDI note with the values the key states
// derive from it (position, black key, pitch class, octave).

#include "midi/sequence/midi_object.h"

#include <cstdint>

class CPitch : public CMidiElement
{
public:
    CPitch() : CPitch(60) {}
    explicit CPitch(int note) { SetNote(note); }

    // The size of the root object: a pitch is never cloned.
    std::size_t GetObjectSize() const override { return sizeof(CMidiObject); }

    // Sets the note and recomputes the derived values.
    void SetNote(int note);

    std::uint8_t GetNote() const { return m_bNote; }
    // (note - 60) x 128.
    std::int32_t GetPosition() const { return m_nPosition; }
    // 1 for the pitch classes 1, 3, 6, 8 and 10.
    std::int32_t IsBlackKey() const { return m_nBlackKey; }
    std::int32_t GetPitchClass() const { return m_nPitchClass; }
    std::uint8_t GetOctave() const { return m_bOctave; }

    // A word that the key states keep.
    std::uint32_t m_dwState = 0;

private:
    std::uint32_t m_dwReserved = 0;
    std::uint8_t m_bNote = 60;
    std::int32_t m_nPosition = 0;
    std::int32_t m_nBlackKey = 0;
    std::int32_t m_nPitchClass = 0;
    std::uint8_t m_bOctave = 0;
};
