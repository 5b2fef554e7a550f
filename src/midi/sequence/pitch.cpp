/*
 * Derives position, pitch class, black-key flag and octave together from one note: 61 gives 128,
 * 1, 1 and 5.
 */
#include "midi/sequence/pitch.h"

void CPitch::SetNote(int note)
{
    m_bNote = static_cast<std::uint8_t>(note);
    m_nPosition = (m_bNote - 60) * 128;
    m_nPitchClass = m_bNote % 12;
    switch (m_nPitchClass) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        m_nBlackKey = 1;
        break;
    default:
        m_nBlackKey = 0;
        break;
    }
    m_bOctave = static_cast<std::uint8_t>(m_bNote / 12);
}
