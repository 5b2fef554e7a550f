/*
 * Solo is one pair in the context's bookkeeping, while mute is a flag on each voice, and
 * IsVoiceMuted combines the two. Soloing a voice stores its pair and clears the flags on that
 * pair, leaving the other voices' flags as they were. Soloing a whole part works through the flags
 * alone, and these stay set when the solo is ended with on = 0.
 */
#include "midi_solo.h"

#include "part_voice_access.h"

int ReserveVoiceChannel(ScoreContext* context, int cursor, int part, int voice, int on)
{
    int scorePart = -1;
    ScorePart* selected = RangeScorePart(context, cursor, part, &scorePart);
    // Checked before `on` is looked at, so ending the solo also needs a valid part and voice.
    if (selected == nullptr || (voice != kAllVoices && (voice < 0 || voice >= kVoicesPerPart)))
        return 0;
    MidiBookkeeping& midi = context->m_Midi;
    if (on == 0) {
        ClearSoloPair(midi);
        return 1;
    }
    if (voice == kAllVoices) {
        // A pair left standing would silence those voices of the chosen part that are on other
        // pairs.
        ClearSoloPair(midi);
        MuteOtherParts(context, scorePart, part);
        return 1;
    }
    const VoiceMidi& chosen = selected->m_aMidi[part][voice];
    // Refused before anything is written, so an earlier solo stays in force.
    if (!HasPair(chosen))
        return 0;
    // The pair must be stored first, because UnmuteSoloPair reads it from the context.
    midi.m_bSoloPort = chosen.m_bPort;
    midi.m_bSoloChannel = chosen.m_bChannel;
    UnmuteSoloPair(context);
    return 1;
}

void MuteOtherParts(ScoreContext* context, int scorePart, int part)
{
    ForEachScorePart(context, [&](int index, ScorePart& candidate) {
        for (int p = 0; p < kMaxParts; ++p) {
            // Both numbers must match: the part with the same number in another score part is
            // muted too.
            if (index == scorePart && p == part)
                continue;
            for (VoiceMidi& voice : candidate.m_aMidi[p])
                voice.m_bMuted = 1;
        }
        return false;
    });
}

void UnmuteSoloPair(ScoreContext* context)
{
    if (context == nullptr || !HasSoloPair(context->m_Midi))
        return;
    const MidiBookkeeping& midi = context->m_Midi;
    ForEachScorePart(context, [&](int, ScorePart& candidate) {
        for (auto& voices : candidate.m_aMidi)
            for (VoiceMidi& voice : voices)
                if (IsSoloPairOf(midi, voice))
                    voice.m_bMuted = 0;
        return false;
    });
}

int IsSoloVoice(ScoreContext* context, int cursor, int part, int voice)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    return found != nullptr && IsSoloPairOf(context->m_Midi, *found) ? 1 : 0;
}

int IsVoiceMuted(ScoreContext* context, int cursor, int part, int voice)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    if (found == nullptr)
        return 0;
    const MidiBookkeeping& midi = context->m_Midi;
    // With the solo on port 0, channel 3, a voice on port 0, channel 4 counts as muted though its
    // flag is clear; a set flag silences even a voice on the solo pair.
    return found->m_bMuted != 0 || (HasSoloPair(midi) && !IsSoloPairOf(midi, *found)) ? 1 : 0;
}
