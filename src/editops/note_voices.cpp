/*
 * Keeps a stave's stem counters in step with the voice bytes of its stems. The byte takes the full
 * voice number while its low two bits pick the counter, so voice 5 is counted under 1.
 */
#include "note_voices.h"

std::uint16_t* SetNoteVoice(StaveHeader* stave, StemRecord* stem, int voice)
{
    if (stem == nullptr)
        return nullptr;
    stem->m_bVoice = static_cast<std::uint8_t>(voice);
    if (stave == nullptr)
        return nullptr;
    std::uint16_t& counter = stave->m_anVoiceStems[voice & 3];
    ++counter;
    return &counter;
}

std::uint16_t* ChangeNoteVoice(StaveHeader* stave, StemRecord* stem, int voice)
{
    if (stem == nullptr)
        return nullptr;
    const int old = stem->m_bVoice & 3;
    stem->m_bVoice = static_cast<std::uint8_t>(voice);
    if (stave == nullptr)
        return nullptr;
    // The test keeps the unsigned counter from wrapping from 0 to 65535.
    if (stave->m_anVoiceStems[old] != 0)
        --stave->m_anVoiceStems[old];
    std::uint16_t& counter = stave->m_anVoiceStems[voice & 3];
    ++counter;
    return &counter;
}
