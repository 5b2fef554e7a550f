#pragma once
// CKeyBoard: the key states of a track (and of the MIDI document): one CPitch
// for each MIDI note from 12 to 107, in that order.

#include "midi/sequence/pitch.h"

#include <array>

class CKeyBoard
{
public:
    static constexpr int kFirstNote = 12;
    static constexpr int kKeys = 96;

    CKeyBoard();

    // The key of a MIDI note; null outside 12..107.
    CPitch* GetKey(int note);
    const CPitch* GetKey(int note) const;

private:
    std::array<CPitch, kKeys> m_aKeys;
};
