/*
 * Answers questions about the MIDI assignment of voices without changing the score. The lookups go
 * through the cursor to a voice or score part and return 0 when there is none. Program and
 * transposition come from the voice's own bytes or from the instrument template named by the
 * part's master entry, depending on the voice's marks. Because 0 is also a valid port, channel or
 * program, a caller that must tell a missing voice apart should use GetVoiceMidi or GetVoiceInfo,
 * which report success separately.
 */
#include "part_midi_reads.h"

#include "midi_ports.h"
#include "part_voice_access.h"

namespace
{

// Needs a real voice index, which is why callers pass the requested number through SingleVoice
// first: 255 would run past the array.
int templateIndexOf(const ScorePart& scorePart, int part, int voice)
{
    return scorePart.m_Master.m_aEntries[part].m_abVoiceTemplates[voice];
}

int programOf(const InstrumentTemplate& shown)
{
    return static_cast<std::uint8_t>(shown.m_nProgram & 0xFF);
}

// Reads the low byte as signed, while programOf reads it as unsigned: 0xFE is transposition -2 but
// program 254.
int transpositionOf(const InstrumentTemplate& shown)
{
    return static_cast<std::int8_t>(shown.m_nTransposition & 0xFF);
}

int devicePort(const VoiceMidi& voice)
{
    // A port byte outside the output range cannot be mapped to a device, so it is returned as
    // stored.
    if (voice.m_bPort >= kMidiPorts)
        return voice.m_bPort;
    return OutputPortToDevice(GetEnabledOutputMask(), voice.m_bPort);
}

} // namespace

int GetVoiceMidi(ScoreContext* context, int cursor, int part, int voice, VoiceMidi* midi)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    if (found == nullptr || midi == nullptr)
        return 0;
    *midi = *found;
    return 1;
}

// Returns 1 only for a voice with a pair. A voice found without one still fills both outputs and
// returns 0; when no voice is found the outputs are left untouched.
int GetVoiceMidiChannel(ScoreContext* context, int cursor, int part, int voice, int* port,
                        int* channel)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    if (found == nullptr)
        return 0;
    if (port != nullptr)
        *port = devicePort(*found);
    if (channel != nullptr)
        *channel = found->m_bChannel;
    return HasPair(*found) ? 1 : 0;
}

int GetVoicePort(ScoreContext* context, int cursor, int part, int voice)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    return found != nullptr ? devicePort(*found) : 0;
}

int GetVoiceChannel(ScoreContext* context, int cursor, int part, int voice)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    return found != nullptr ? found->m_bChannel : 0;
}

int GetVoiceMidiFlags(ScoreContext* context, int cursor, int part, int voice)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    return found != nullptr ? found->m_bInUse : 0;
}

int IsDrumVoice(ScoreContext* context, int cursor, int part, int voice)
{
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice);
    // Only the channel decides, so the drum channel of any port counts.
    return found != nullptr && found->m_bChannel == kDrumChannel ? 1 : 0;
}

int GetVoiceProgram(ScoreContext* context, int cursor, int part, int voice)
{
    ScorePart* scorePart = nullptr;
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice, &scorePart);
    if (found == nullptr)
        return 0;
    // The voice's own program applies once the mark is cleared; otherwise the template is looked
    // up, and a missing template gives 0.
    if (found->m_bProgramFromTemplate == 0)
        return found->m_bProgram;
    const InstrumentTemplate* shown =
        TemplateAt(&context->m_Templates, templateIndexOf(*scorePart, part, SingleVoice(voice)));
    return shown != nullptr ? programOf(*shown) : 0;
}

int GetVoiceInfo(ScoreContext* context, int cursor, int part, int voice, VoiceInfo* info)
{
    ScorePart* scorePart = nullptr;
    const VoiceMidi* found = SingleVoiceMidi(context, cursor, part, voice, &scorePart);
    if (found == nullptr || info == nullptr)
        return 0;
    const InstrumentTemplate* shown =
        TemplateAt(&context->m_Templates, templateIndexOf(*scorePart, part, SingleVoice(voice)));
    // Falls back to the first template, so a voice following a missing template reports that
    // entry's program, where GetVoiceProgram reports 0.
    if (shown == nullptr)
        shown = &context->m_Templates.m_aEntries[0];
    const MidiBookkeeping& midi = context->m_Midi;
    // A solo mutes by exclusion: with the solo on port 0, channel 3, an unmuted voice on port 0,
    // channel 4 is reported as muted although its own mark is 0.
    const bool soloElsewhere = HasSoloPair(midi) && !IsSoloPairOf(midi, *found);
    // This is the stored port, not the device number that GetVoicePort returns.
    info->m_nPort = found->m_bPort;
    info->m_nChannel = found->m_bChannel;
    info->m_nProgram = found->m_bProgramFromTemplate != 0 ? programOf(*shown) : found->m_bProgram;
    info->m_nMuted = found->m_bMuted != 0 || soloElsewhere ? 1 : 0;
    info->m_nSolo = IsSoloPairOf(midi, *found) && found->m_bMuted == 0 ? 1 : 0;
    info->m_nVolume = found->m_bVolume;
    info->m_nPan = found->m_nPan;
    info->m_nTransposition = found->m_bTranspositionFromTemplate != 0 ? transpositionOf(*shown)
                                                                      : found->m_nTransposition;
    return 1;
}

// Compares stored bytes, not the effective sound: two voices that both follow their templates
// still differ if their unused program bytes do. The in-use mark is left out.
int VoicesAlike(const VoiceMidi& a, const VoiceMidi& b)
{
    return SamePair(a, b) && a.m_bProgramFromTemplate == b.m_bProgramFromTemplate &&
                   a.m_bProgram == b.m_bProgram && a.m_bMuted == b.m_bMuted &&
                   a.m_bVolume == b.m_bVolume && a.m_nPan == b.m_nPan &&
                   a.m_bTranspositionFromTemplate == b.m_bTranspositionFromTemplate &&
                   a.m_nTransposition == b.m_nTransposition
               ? 1
               : 0;
}

int GetPartSingleVoice(ScoreContext* context, int cursor, int part, int* voice)
{
    const ScorePart* scorePart = PartScorePart(context, cursor, part);
    if (scorePart == nullptr || voice == nullptr)
        return 0;
    // kAllVoices doubles as the "none yet" marker and as the answer for no voice or several: voice
    // 2 alone in use gives 2, voices 0 and 2 give kAllVoices.
    int found = kAllVoices;
    for (int v = 0; v < kVoicesPerPart; ++v) {
        if (scorePart->m_aMidi[part][v].m_bInUse == 0)
            continue;
        if (found != kAllVoices) {
            found = kAllVoices;
            break;
        }
        found = v;
    }
    *voice = found;
    return 1;
}

// Considers voices with a pair, whether or not they are in use. When the part is not found,
// singleVoice is not written.
int PartVoicesDiffer(ScoreContext* context, int cursor, int part, int* singleVoice)
{
    ScorePart* scorePart = PartScorePart(context, cursor, part);
    if (scorePart == nullptr)
        return 0;
    const VoiceMidi(&voices)[kVoicesPerPart] = scorePart->m_aMidi[part];
    int assigned = 0;
    int last = -1;
    int differ = 0;
    for (int v = 0; v < kVoicesPerPart; ++v) {
        if (!HasPair(voices[v]))
            continue;
        // Comparing each voice with the previous assigned one is enough, since being alike is
        // plain equality: if 0 matches 2 and 2 matches 3, then 0 matches 3. The loop continues
        // after a difference because the assigned voices still have to be counted.
        if (last >= 0 && !VoicesAlike(voices[last], voices[v]))
            differ = 1;
        last = v;
        ++assigned;
    }
    if (singleVoice != nullptr)
        *singleVoice = assigned == 1 ? last : kAllVoices;
    return differ;
}
