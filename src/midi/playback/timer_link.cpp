/*
 * Forwards the song's MIDI messages unchanged to the timer library.
 */
#include "midi/playback/timer_link.h"

#include "platform/timer_library.h"

void CTimerLink::MidiMessage(std::uint32_t word, std::uint32_t second)
{
    m_Library.MidiMessage(word, second);
}
