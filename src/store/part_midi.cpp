/*
 * Applies MIDI settings to voices, either in the score or in a loose part table. A setter brings
 * its value into range, resolves the voices it covers, then hands two callbacks to a common loop:
 * one tests whether a voice differs, the other writes it. After a write the loop can copy the
 * voice's settings to others on the same pair. The usage table and the solo pair belong to the
 * whole score, so code that changes pairs or in-use marks has to keep both in step.
 */
#include "part_midi.h"

#include "part_voice_access.h"
#include "score_cursor.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::uint8_t kAlternatingPanFlag = 0x08;
constexpr std::int8_t kAlternatingPan = 30;
constexpr std::uint8_t kDefaultPortVolume = 80;
constexpr int kMaxMidiValue = 127;
constexpr int kPanCentre = 64;
constexpr int kWidestPan = 64;

std::uint8_t flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Clamps before narrowing, since a bare cast would wrap: 256 becomes 127 here, not 0.
std::uint8_t midiValue(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, kMaxMidiValue));
}

// Lets +64 through although it is one step past what the controller can express; MidiPanValue
// absorbs that when the value is converted.
std::int8_t panValue(int pan)
{
    return static_cast<std::int8_t>(std::clamp(pan, -kWidestPan, kWidestPan));
}

std::int8_t semitones(int value)
{
    return static_cast<std::int8_t>(std::clamp(value, -128, 127));
}

// Gives back the uses before writing the defaults, because the defaults wipe the pair and the
// in-use mark that DropPairUse and its condition depend on. In the other order the usage table
// would keep counting voices that no longer hold a pair.
void resetScorePart(MidiBookkeeping& midi, ScorePart& part)
{
    for (auto& voices : part.m_aMidi)
        for (const VoiceMidi& voice : voices)
            if (voice.m_bInUse != 0)
                DropPairUse(midi, voice);
    // The stave count only decides whether pans alternate. The loop below still fills all
    // kMaxParts rows, so rows beyond the two staves alternate as well: 0 gets +30, 1 gets -30, 2
    // gets +30.
    const bool alternate = (part.m_bFlags & kAlternatingPanFlag) && part.m_Master.m_nCount == 2;
    for (int p = 0; p < kMaxParts; ++p) {
        VoiceMidi voice = DefaultVoiceMidi();
        if (alternate)
            voice.m_nPan = p % 2 == 0 ? kAlternatingPan : -kAlternatingPan;
        for (VoiceMidi& slot : part.m_aMidi[p])
            slot = voice;
    }
}

// A solo pair that no voice of the score is on any longer would leave every
// voice muted (IsVoiceMuted), so it goes.
void clearUnheldSoloPair(ScoreContext* context)
{
    MidiBookkeeping& midi = context->m_Midi;
    if (!HasSoloPair(midi))
        return;
    // Returning true ends the walk, so the search stops at the first voice found on the solo pair.
    const bool held = ForEachScorePart(context, [&](int, ScorePart& part) {
        for (const auto& voices : part.m_aMidi)
            for (const VoiceMidi& voice : voices)
                if (IsSoloPairOf(midi, voice))
                    return true;
        return false;
    });
    if (!held)
        ClearSoloPair(midi);
}

void resetConsoleBytes(MidiBookkeeping& midi)
{
    std::memset(midi.m_abPortBytes, kDefaultPortVolume, sizeof midi.m_abPortBytes);
    midi.m_bExtra = 0;
}

// Changes the voices of the range for which `differs` holds with `apply`;
// with `share`, each changed voice passes its settings on to its pair.
template <typename Differs, typename Apply>
int changeVoices(ScoreContext* context, int scorePart, VoiceMidi (&voices)[kVoicesPerPart],
                 int part, VoiceRange range, bool share, Differs differs, Apply apply)
{
    // Reports 1 however many voices change, and stays 0 when each voice in the range already has
    // the value.
    int changed = 0;
    for (int v = range.m_nFirst; v <= range.m_nLast; ++v) {
        if (!differs(voices[v]))
            continue;
        apply(voices[v]);
        changed = 1;
        // Sharing comes after the write so that the pair receives the new value. It can reach
        // later voices of this same range: if 0 and 1 are on one pair and no earlier score part
        // has a voice on it, changing 0 also updates 1, which the loop then skips as no longer
        // different.
        if (share)
            ShareVoiceSettings(context, scorePart, part, v);
    }
    return changed;
}

// Resolves the cursor, part and voice number before anything is written, so a rejected request
// leaves the score untouched. The score part's index is needed besides its pointer because
// ShareVoiceSettings looks the voice up again by index.
template <typename Differs, typename Apply>
int changeVoices(ScoreContext* context, int cursor, int part, int voice, bool share,
                 Differs differs, Apply apply)
{
    int scorePart = -1;
    ScorePart* selected = RangeScorePart(context, cursor, part, &scorePart);
    VoiceRange range{};
    if (selected == nullptr || !ResolveVoiceRange(selected->m_aMidi[part], voice, range))
        return 0;
    return changeVoices(context, scorePart, selected->m_aMidi[part], part, range, share, differs,
                        apply);
}

// The counterpart of changeVoices for a loose table. It has no score to search, so settings spread
// only among the rows of the table itself.
template <typename Differs, typename Apply>
int changeTableVoices(PartTableBlock* table, int part, int voice, Differs differs, Apply apply)
{
    VoiceRange range{};
    if (table == nullptr || !PartInTable(table->m_Master, part) ||
        !ResolveVoiceRange(table->m_aMidi[part], voice, range))
        return 0;
    int changed = 0;
    for (int v = range.m_nFirst; v <= range.m_nLast; ++v) {
        VoiceMidi& target = table->m_aMidi[part][v];
        if (!differs(target))
            continue;
        apply(target);
        changed = 1;
        // The changed voice is both source and skip: it lies inside the rows being searched and
        // would otherwise be counted and copied onto itself.
        CopyToSamePairVoices(table->m_aMidi, target, &target);
    }
    return changed;
}

// A voice that follows its template differs even when its stored byte equals the new program,
// since that byte is not in effect. Setting program 0 on a default voice is therefore a change:
// the byte stays 0 but the template mark goes from 1 to 0.
bool programDiffers(const VoiceMidi& voice, std::uint8_t program)
{
    return voice.m_bProgramFromTemplate != 0 || voice.m_bProgram != program;
}

void setProgram(VoiceMidi& voice, std::uint8_t program)
{
    voice.m_bProgramFromTemplate = 0;
    voice.m_bProgram = program;
}

} // namespace

VoiceMidi DefaultVoiceMidi()
{
    // The empty braces zero the remaining fields, which leaves the voice unmuted, not in use and
    // at pan 0.
    VoiceMidi voice{};
    voice.m_bPort = kNoAssignment;
    voice.m_bChannel = kNoAssignment;
    voice.m_bProgramFromTemplate = 1;
    voice.m_bVolume = 100;
    voice.m_bTranspositionFromTemplate = 1;
    return voice;
}

// Shifts the centre from 0 to 64: -64 gives 0, 0 gives 64, and +64 gives 128, which is cut to 127.
int MidiPanValue(int pan)
{
    return std::clamp(pan + kPanCentre, 0, kMaxMidiValue);
}

int ResetPartMidi(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    // The level is tested before m_pScorePart is used; below SL_SCOREPART the cursor has no score
    // part selected.
    if (c == nullptr || c->m_nLevel < SL_SCOREPART)
        return 0;
    resetScorePart(context->m_Midi, *c->m_pScorePart);
    // Has to follow the reset: until then the voices of this score part still carry their old
    // pairs and could make the solo look held.
    clearUnheldSoloPair(context);
    return 1;
}

int ResetAllMidi(ScoreContext* context)
{
    if (context == nullptr)
        return 0;
    MidiBookkeeping& midi = context->m_Midi;
    ForEachScorePart(context, [&](int, ScorePart& part) {
        resetScorePart(midi, part);
        return false;
    });
    // Clears the counts outright, so the table starts from zero whatever it held besides the uses
    // just given back.
    std::memset(midi.m_abUsage, 0, sizeof midi.m_abUsage);
    ClearSoloPair(midi);
    resetConsoleBytes(midi);
    return 1;
}

int InitAllMidi(ScoreContext* context)
{
    if (context == nullptr)
        return 0;
    const VoiceMidi defaults = DefaultVoiceMidi();
    ForEachScorePart(context, [&](int, ScorePart& part) {
        // CopyVoiceSettings leaves the pair and the in-use mark alone, so the usage table still
        // matches the voices and is not touched here.
        for (auto& voices : part.m_aMidi)
            for (VoiceMidi& voice : voices)
                CopyVoiceSettings(voice, defaults);
        return false;
    });
    resetConsoleBytes(context->m_Midi);
    ClearSoloPair(context->m_Midi);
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
    ClearSoloPair(midi);
    // The counts are wiped in one go instead of through DropPairUse. That is only consistent
    // because the loop below also clears the in-use mark of each voice; volume, pan, program and
    // the other settings stay as they were.
    std::memset(midi.m_abUsage, 0, sizeof midi.m_abUsage);
    ForEachScorePart(context, [](int, ScorePart& part) {
        for (auto& voices : part.m_aMidi) {
            for (VoiceMidi& voice : voices) {
                voice.m_bPort = kNoAssignment;
                voice.m_bChannel = kNoAssignment;
                voice.m_bInUse = 0;
            }
        }
        return false;
    });
}

// Score parts with any other number of staves keep their pans. The result is 1 for any non-null
// context, even when no pan was written.
int SpreadPartPans(ScoreContext* context)
{
    if (context == nullptr)
        return 0;
    static constexpr std::int8_t kTwoStaves[] = {kWidestPan, -kWidestPan};
    static constexpr std::int8_t kThreeStaves[] = {0, kWidestPan, -kWidestPan};
    ForEachScorePart(context, [](int, ScorePart& part) {
        const std::int8_t* pans = nullptr;
        if (part.m_Master.m_nCount == 2)
            pans = kTwoStaves;
        else if (part.m_Master.m_nCount == 3)
            pans = kThreeStaves;
        else
            return false;
        // Stops at the stave count, which is also the length of the chosen array: with three
        // staves, part 0 gets 0, part 1 gets +64 and part 2 gets -64.
        for (int p = 0; p < part.m_Master.m_nCount; ++p)
            for (VoiceMidi& voice : part.m_aMidi[p])
                voice.m_nPan = pans[p];
        return false;
    });
    return 1;
}

// The program is clamped once, before the comparison, so asking for 200 on a voice that already
// has its own program 127 changes nothing and returns 0.
int SetVoiceProgram(ScoreContext* context, int cursor, int part, int voice, int program)
{
    const std::uint8_t value = midiValue(program);
    return changeVoices(
        context, cursor, part, voice, true,
        [value](const VoiceMidi& v) { return programDiffers(v, value); },
        [value](VoiceMidi& v) { setProgram(v, value); });
}

int SetVoiceVolume(ScoreContext* context, int cursor, int part, int voice, int volume)
{
    const std::uint8_t value = midiValue(volume);
    return changeVoices(
        context, cursor, part, voice, true,
        [value](const VoiceMidi& v) { return v.m_bVolume != value; },
        [value](VoiceMidi& v) { v.m_bVolume = value; });
}

int SetVoicePan(ScoreContext* context, int cursor, int part, int voice, int pan)
{
    const std::int8_t value = panValue(pan);
    return changeVoices(
        context, cursor, part, voice, true,
        [value](const VoiceMidi& v) { return v.m_nPan != value; },
        [value](VoiceMidi& v) { v.m_nPan = value; });
}

// Gives the voice its own transposition. A voice still following its template counts as different
// even for an equal number, because clearing the mark is itself a change.
int SetVoiceValue9(ScoreContext* context, int cursor, int part, int voice, int transposition)
{
    const std::int8_t value = semitones(transposition);
    return changeVoices(
        context, cursor, part, voice, true,
        [value](const VoiceMidi& v) {
            return v.m_bTranspositionFromTemplate != 0 || v.m_nTransposition != value;
        },
        [value](VoiceMidi& v) {
            v.m_bTranspositionFromTemplate = 0;
            v.m_nTransposition = value;
        });
}

int SetVoiceFlag5(ScoreContext* context, int cursor, int part, int voice, int mute)
{
    const std::uint8_t value = flag(mute);
    return changeVoices(
        context, cursor, part, voice, true,
        [value](const VoiceMidi& v) { return v.m_bMuted != value; },
        [context, value](VoiceMidi& v) {
            v.m_bMuted = value;
            // Solo makes voices off the solo pair count as muted. If the solo pair's own voice
            // were muted while the solo stood, nothing would be left to sound, so the solo ends
            // first.
            if (value != 0 && IsSoloPairOf(context->m_Midi, v))
                ClearSoloPair(context->m_Midi);
        });
}

int SetVoicesInUse(ScoreContext* context, int cursor, int part, int voice, int inUse)
{
    const std::uint8_t value = flag(inUse);
    // Sharing is off because the in-use mark belongs to the single voice: two voices on one pair
    // are counted separately.
    return changeVoices(
        context, cursor, part, voice, false,
        [value](const VoiceMidi& v) { return flag(v.m_bInUse) != value; },
        [context, value](VoiceMidi& v) {
            v.m_bInUse = value;
            if (value != 0)
                AddPairUse(context->m_Midi, v);
            else
                DropPairUse(context->m_Midi, v);
        });
}

int SetPartPan(ScoreContext* context, int cursor, int part, int pan)
{
    int scorePart = -1;
    ScorePart* selected = RangeScorePart(context, cursor, part, &scorePart);
    if (selected == nullptr)
        return 0;
    const std::int8_t value = panValue(pan);
    // Uses a fixed range instead of voice number 255, which may stop early: with pairs on voices 0
    // and 1 only, 255 covers just those two, while the part's pan must reach all four.
    return changeVoices(
        context, scorePart, selected->m_aMidi[part], part, VoiceRange{0, kVoicesPerPart - 1}, true,
        [value](const VoiceMidi& v) { return v.m_nPan != value; },
        [value](VoiceMidi& v) { v.m_nPan = value; });
}

// Only the two marks change. The voice's own program and transposition bytes stay stored but have
// no effect while the marks are set.
int ResetVoicesToTemplate(int part, int voice, PartTableBlock* table)
{
    return changeTableVoices(
        table, part, voice,
        [](const VoiceMidi& v) {
            return v.m_bProgramFromTemplate == 0 || v.m_bTranspositionFromTemplate == 0;
        },
        [](VoiceMidi& v) {
            v.m_bProgramFromTemplate = 1;
            v.m_bTranspositionFromTemplate = 1;
        });
}

int SetTableVoiceProgram(int part, int voice, int program, PartTableBlock* table)
{
    const std::uint8_t value = midiValue(program);
    return changeTableVoices(
        table, part, voice, [value](const VoiceMidi& v) { return programDiffers(v, value); },
        [value](VoiceMidi& v) { setProgram(v, value); });
}

int CopyPartPrograms(int fromPart, int toPart, PartTableBlock* table)
{
    if (table == nullptr || fromPart == toPart || fromPart < 0 || fromPart >= kMaxParts ||
        toPart < 0 || toPart >= kMaxParts)
        return 0;
    int changed = 0;
    for (int v = 0; v < kVoicesPerPart; ++v) {
        const VoiceMidi& source = table->m_aMidi[fromPart][v];
        VoiceMidi& target = table->m_aMidi[toPart][v];
        if (target.m_bProgramFromTemplate == source.m_bProgramFromTemplate &&
            target.m_bProgram == source.m_bProgram)
            continue;
        // Mark and program travel together, since the byte means nothing without the mark. A
        // target that receives a set mark follows the template of its own part, not that of the
        // source part.
        target.m_bProgramFromTemplate = source.m_bProgramFromTemplate;
        target.m_bProgram = source.m_bProgram;
        changed = 1;
        // Passes on all settings of the target, not just the program, so voices on its pair also
        // take its volume, pan, mute and transposition.
        CopyToSamePairVoices(table->m_aMidi, target, &target);
    }
    return changed;
}

int ShareVoiceSettings(ScoreContext* context, int scorePart, int part, int voice)
{
    if (part < 0 || part >= kMaxParts || voice < 0 || voice >= kVoicesPerPart)
        return 0;
    // The voice is copied out so that the lock can end with the inner block, before the walk over
    // the score parts begins.
    VoiceMidi source{};
    {
        LockedScorePart own(context, scorePart);
        if (own.Get() == nullptr)
            return 0;
        source = own.Get()->m_aMidi[part][voice];
    }
    if (!HasPair(source))
        return 0;
    int written = 0;
    ForEachScorePart(context, [&](int index, ScorePart& candidate) {
        // Only in the voice's own score part does the slot need skipping. Without this the voice
        // would match its own pair, count as written and end the walk before any other voice was
        // reached.
        const VoiceMidi* skip = index == scorePart ? &candidate.m_aMidi[part][voice] : nullptr;
        written = CopyToSamePairVoices(candidate.m_aMidi, source, skip);
        return written > 0;
    });
    return written;
}

int CopyToSamePairVoices(VoiceMidi (&rows)[kMaxParts][kVoicesPerPart], const VoiceMidi& source,
                         const VoiceMidi* skip)
{
    // Unassigned voices all carry kNoAssignment, but that is no common channel, so they must not
    // be treated as sharing one.
    if (!HasPair(source))
        return 0;
    int written = 0;
    for (auto& voices : rows) {
        for (VoiceMidi& voice : voices) {
            if (&voice == skip || !SamePair(voice, source))
                continue;
            CopyVoiceSettings(voice, source);
            ++written;
        }
    }
    return written;
}

int GetPortVolume(ScoreContext* context, int port)
{
    if (context == nullptr || port < 0 || port >= kMidiPorts)
        return kDefaultPortVolume;
    return context->m_Midi.m_abPortBytes[port];
}

int SetPortVolume(ScoreContext* context, int port, int volume)
{
    if (context == nullptr || port < 0 || port >= kMidiPorts)
        return 0;
    // The store accepts a full byte here, unlike the 0..127 of a voice volume: 300 is kept as 255
    // and 200 stays 200.
    context->m_Midi.m_abPortBytes[port] = static_cast<std::uint8_t>(std::clamp(volume, 0, 255));
    return 1;
}

int GetScoreTransposition(ScoreContext* context)
{
    return context != nullptr ? static_cast<std::int8_t>(context->m_Midi.m_bExtra) : 0;
}

int SetScoreTransposition(ScoreContext* context, int semitones)
{
    if (context == nullptr)
        return 0;
    // The signed value is kept in an unsigned byte: -3 is stored as 253, and GetScoreTransposition
    // casts it back to -3.
    context->m_Midi.m_bExtra = static_cast<std::uint8_t>(
        static_cast<std::int8_t>(std::clamp(semitones, -128, 127)));
    return 1;
}

// Changes only the usage table; the part is const and keeps its in-use marks. Call it once per
// departing score part, as a second call would try to give the same uses back again.
void ReleaseScorePartMidi(ScoreContext* context, const ScorePart& part)
{
    if (context == nullptr)
        return;
    for (const auto& voices : part.m_aMidi)
        for (const VoiceMidi& voice : voices)
            if (voice.m_bInUse != 0)
                DropPairUse(context->m_Midi, voice);
}
