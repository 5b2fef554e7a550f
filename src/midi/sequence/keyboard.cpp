/*
 * Gives each key its MIDI note at construction and finds a key by note: note 60, for example, is
 * at index 48.
 */
#include "midi/sequence/keyboard.h"

CKeyBoard::CKeyBoard()
{
    for (int i = 0; i < kKeys; ++i)
        m_aKeys[static_cast<std::size_t>(i)].SetNote(kFirstNote + i);
}

CPitch* CKeyBoard::GetKey(int note)
{
    if (note < kFirstNote || note >= kFirstNote + kKeys)
        return nullptr;
    return &m_aKeys[static_cast<std::size_t>(note - kFirstNote)];
}

const CPitch* CKeyBoard::GetKey(int note) const
{
    return const_cast<CKeyBoard*>(this)->GetKey(note);
}
