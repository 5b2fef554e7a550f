#pragma once
// The timer library as the song's IMidiTimer: the commands and messages of
// the MIDI song go to the library's MidiMessage.

#include "midi/sequence/midi_context.h"

namespace platform
{
class CTimerLibrary;
}

class CTimerLink : public IMidiTimer
{
public:
    explicit CTimerLink(platform::CTimerLibrary& library) : m_Library(library) {}
    void MidiMessage(std::uint32_t word, std::uint32_t second) override;
    platform::CTimerLibrary& Library() const { return m_Library; }

private:
    platform::CTimerLibrary& m_Library;
};
