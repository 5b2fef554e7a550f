/*
 * Holds the argument checks, pair tests, usage counting and voice ranges that the part operations
 * share. Lookups go from cursor to score part to voice, and each stage returns null or false when
 * refused, so callers need just one test. LockedScorePart instead reaches a score part by index
 * and ties its block lock to the object's lifetime.
 */
#include "part_voice_access.h"

#include "score_cursor.h"

#include <algorithm>

bool HasPair(const VoiceMidi& voice)
{
    return voice.m_bPort < kMidiPorts && voice.m_bChannel < kMidiChannels;
}

bool SamePair(const VoiceMidi& a, const VoiceMidi& b)
{
    return a.m_bPort == b.m_bPort && a.m_bChannel == b.m_bChannel;
}

bool HasSoloPair(const MidiBookkeeping& midi)
{
    return midi.m_bSoloPort < kMidiPorts && midi.m_bSoloChannel < kMidiChannels;
}

bool IsSoloPairOf(const MidiBookkeeping& midi, const VoiceMidi& voice)
{
    // Without the HasSoloPair test, an unassigned voice (255, 255) would match the stored "none"
    // (255, 255).
    return HasSoloPair(midi) && voice.m_bPort == midi.m_bSoloPort &&
           voice.m_bChannel == midi.m_bSoloChannel;
}

void ClearSoloPair(MidiBookkeeping& midi)
{
    midi.m_bSoloPort = kNoAssignment;
    midi.m_bSoloChannel = kNoAssignment;
}

void AddPairUse(MidiBookkeeping& midi, const VoiceMidi& voice)
{
    if (!HasPair(voice))
        return;
    std::uint8_t& count = midi.m_abUsage[voice.m_bPort][voice.m_bChannel];
    // The count is one byte: adding to 255 would wrap to 0 and make a busy pair look unused.
    if (count < 255)
        ++count;
}

void DropPairUse(MidiBookkeeping& midi, const VoiceMidi& voice)
{
    if (!HasPair(voice))
        return;
    std::uint8_t& count = midi.m_abUsage[voice.m_bPort][voice.m_bChannel];
    if (count > 0)
        --count;
}

void CopyVoiceSettings(VoiceMidi& to, const VoiceMidi& from)
{
    to.m_bProgramFromTemplate = from.m_bProgramFromTemplate;
    to.m_bProgram = from.m_bProgram;
    to.m_bMuted = from.m_bMuted;
    to.m_bVolume = from.m_bVolume;
    to.m_nPan = from.m_nPan;
    to.m_bTranspositionFromTemplate = from.m_bTranspositionFromTemplate;
    to.m_nTransposition = from.m_nTransposition;
}

int MasterPartCount(const SystemStaffTable& master)
{
    // A stored count of 40 gives 36 and a negative one gives 0, so loops up to the result stay
    // inside the part arrays.
    return std::clamp<int>(master.m_nCount, 0, kMaxParts);
}

bool PartInTable(const SystemStaffTable& master, int part)
{
    if (part < 0 || part >= kMaxParts)
        return false;
    // A count of 0 admits parts 0..35, a count of 4 only 0..3.
    return master.m_nCount == 0 || part < master.m_nCount;
}

ScorePart* PartScorePart(ScoreContext* context, int cursor, int part, int* scorePart)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_SCOREPART || c->m_pScorePart == nullptr)
        return nullptr;
    if (part < 0 || part >= kMaxParts)
        return nullptr;
    // Written only once the cursor and part have passed.
    if (scorePart != nullptr)
        *scorePart = c->m_anIndex[CD_SCOREPART];
    return c->m_pScorePart;
}

ScorePart* RangeScorePart(ScoreContext* context, int cursor, int part, int* scorePart)
{
    // PartScorePart fills the index output before the table check, so it can be set even when this
    // returns null.
    ScorePart* selected = PartScorePart(context, cursor, part, scorePart);
    return selected != nullptr && PartInTable(selected->m_Master, part) ? selected : nullptr;
}

bool ResolveVoiceRange(const VoiceMidi (&voices)[kVoicesPerPart], int voice, VoiceRange& range)
{
    if (voice >= 0 && voice < kVoicesPerPart) {
        range = {voice, voice};
        return true;
    }
    if (voice != kAllVoices)
        return false;
    int run = 0;
    while (run < kVoicesPerPart && HasPair(voices[run]))
        ++run;
    // Pairs on voices 0 and 1 give a run of 2 and the range 0..1. Pairs on voices 0 and 2 give a
    // run of 1, since the gap ends it, and so the range 0..3.
    range = {0, run <= 1 ? kVoicesPerPart - 1 : run - 1};
    return true;
}

int SingleVoice(int voice)
{
    if (voice == kAllVoices)
        return 0;
    return voice >= 0 && voice < kVoicesPerPart ? voice : -1;
}

const VoiceMidi* SingleVoiceMidi(ScoreContext* context, int cursor, int part, int voice,
                                 ScorePart** scorePart)
{
    ScorePart* selected = PartScorePart(context, cursor, part);
    const int v = SingleVoice(voice);
    if (selected == nullptr || v < 0)
        return nullptr;
    if (scorePart != nullptr)
        *scorePart = selected;
    return &selected->m_aMidi[part][v];
}

const InstrumentTemplate* TemplateAt(const InstrumentTemplateTable* templates, int index)
{
    if (templates == nullptr || index < 0)
        return nullptr;
    // The stored count is capped at the table's capacity, so a larger one cannot lead past
    // m_aEntries.
    const int count = std::min<int>(templates->m_awHeader[0], kMaxInstrumentTemplates);
    return index < count ? &templates->m_aEntries[index] : nullptr;
}

LockedScorePart::LockedScorePart(ScoreContext* context, int index)
{
    // On refusal m_pPart stays null, which also tells the destructor that there is nothing to
    // unlock.
    if (context == nullptr || index < 0 || index >= context->m_nScorePartCount ||
        index >= kMaxScoreParts)
        return;
    m_hBlock = context->m_ahScoreParts[index];
    m_pPart = static_cast<ScorePart*>(platform::BlockLock(m_hBlock));
}

LockedScorePart::~LockedScorePart()
{
    if (m_pPart != nullptr)
        platform::BlockUnlock(m_hBlock);
}
