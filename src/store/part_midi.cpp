#include "part_midi.h"

#include "score_cursor.h"

#include <cstring>

namespace
{

constexpr std::uint8_t kUnassigned = 255;
constexpr std::uint8_t kAlternatingPanFlag = 0x08;
constexpr std::int8_t kAlternatingPan = 30;

} // namespace

VoiceMidi DefaultVoiceMidi()
{
    VoiceMidi voice{};
    voice.m_bPort = kUnassigned;
    voice.m_bChannel = kUnassigned;
    voice.m_bProgramFromTemplate = 1;
    voice.m_bVolume = 100;
    voice.m_bTranspositionFromTemplate = 1;
    return voice;
}

int ResetPartMidi(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_SCOREPART)
        return 0;
    ScorePart& part = *c->m_pScorePart;
    const bool alternate = (part.m_bFlags & kAlternatingPanFlag) && part.m_Master.m_nCount == 2;
    for (int p = 0; p < kMaxParts; ++p) {
        VoiceMidi voice = DefaultVoiceMidi();
        if (alternate)
            voice.m_nPan = p % 2 == 0 ? kAlternatingPan : -kAlternatingPan;
        for (VoiceMidi& slot : part.m_aMidi[p])
            slot = voice;
    }
    return 1;
}

void ResetMidiBookkeeping(ScoreContext* context)
{
    if (context == nullptr)
        return;
    MidiBookkeeping& midi = context->m_Midi;
    midi.m_bNextPort = 0;
    midi.m_bNextChannel = 0;
    midi.m_nStep = 0;
    midi.m_bSoloPort = kUnassigned;
    midi.m_bSoloChannel = kUnassigned;
    std::memset(midi.m_abUsage, 0, sizeof midi.m_abUsage);
    for (int p = 0; p < context->m_nScorePartCount; ++p) {
        auto* part = static_cast<ScorePart*>(platform::BlockLock(context->m_ahScoreParts[p]));
        if (part == nullptr)
            continue;
        for (auto& voices : part->m_aMidi) {
            for (VoiceMidi& voice : voices) {
                voice.m_bPort = kUnassigned;
                voice.m_bChannel = kUnassigned;
                voice.m_bInUse = 0;
            }
        }
        platform::BlockUnlock(context->m_ahScoreParts[p]);
    }
}
