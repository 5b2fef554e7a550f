#pragma once
// Helpers shared by the store's part-name and MIDI-assignment modules: the
// argument checks these operations have in common, voice ranges, pairs and
// their usage counts, and walks over the score parts of a version. Not part
// of the store's interface.

#include "store/score_tree.h"

#include <cstdint>

inline constexpr std::uint8_t kNoAssignment = 255;
inline constexpr int kAllVoices = 255;

using MidiRows = VoiceMidi[kMaxParts][kVoicesPerPart];

// A voice has a pair when its port and channel both address the usage table;
// 255 (not assigned) or any other out-of-range byte means it has none.
bool HasPair(const VoiceMidi& voice);
bool SamePair(const VoiceMidi& a, const VoiceMidi& b);

// A solo pair exists when both its bytes address the usage table (255 and 255
// is the stored "none").
bool HasSoloPair(const MidiBookkeeping& midi);
// Whether the voice has a pair and it is the solo pair.
bool IsSoloPairOf(const MidiBookkeeping& midi, const VoiceMidi& voice);
void ClearSoloPair(MidiBookkeeping& midi);

// Invariant kept by the MIDI operations: the usage count of a pair is the
// number of in-use voices on it (counts saturate at 255 and 0). Both do
// nothing for a voice without a pair.
void AddPairUse(MidiBookkeeping& midi, const VoiceMidi& voice);
void DropPairUse(MidiBookkeeping& midi, const VoiceMidi& voice);

// Copies what voices on one pair share: bytes 3 to 9 (program, mute, volume,
// pan, transposition). The pair and the in-use mark stay the target's own,
// since the usage counts follow the in-use marks voice by voice.
void CopyVoiceSettings(VoiceMidi& to, const VoiceMidi& from);

// Number of parts the master staff table describes, within 0..36.
int MasterPartCount(const SystemStaffTable& master);
// Whether part lies within 0..35 and, when the table has entries, below their
// count: the rule for operations on a range of voices.
bool PartInTable(const SystemStaffTable& master, int part);

// The score part selected in the cursor for an operation on part `part`; null
// for a null context, a cursor outside 0..3 or without a score part, or a part
// outside 0..35. `scorePart` receives the score part's index.
ScorePart* PartScorePart(ScoreContext* context, int cursor, int part, int* scorePart = nullptr);
// The same for an operation on a range of voices (see PartInTable).
ScorePart* RangeScorePart(ScoreContext* context, int cursor, int part, int* scorePart = nullptr);

// The voices a voice number names: 0..3 that voice; 255 the voices from 0 to
// the end of the leading run of voices that have a pair, or all four when that
// run holds at most voice 0. False for any other number.
struct VoiceRange {
    int m_nFirst;
    int m_nLast; // inclusive
};
bool ResolveVoiceRange(const VoiceMidi (&voices)[kVoicesPerPart], int voice, VoiceRange& range);

// The voice a single-voice read looks at: 0..3 as given, 255 as voice 0; -1
// for any other number.
int SingleVoice(int voice);

// The MIDI settings a single-voice read looks at (see PartScorePart and
// SingleVoice), or null for refused arguments. `scorePart` receives the
// score part that holds them.
const VoiceMidi* SingleVoiceMidi(ScoreContext* context, int cursor, int part, int voice,
                                 ScorePart** scorePart = nullptr);

// The template `index` names, when it lies below the smaller of the table's
// count and 256; null otherwise or without a table.
const InstrumentTemplate* TemplateAt(const InstrumentTemplateTable* templates, int index);

// Keeps score part `index` of the context locked while it lives; Get() is null
// when the index or its block is not valid.
class LockedScorePart
{
public:
    LockedScorePart(ScoreContext* context, int index);
    ~LockedScorePart();
    LockedScorePart(const LockedScorePart&) = delete;
    LockedScorePart& operator=(const LockedScorePart&) = delete;
    ScorePart* Get() const { return m_pPart; }

private:
    HBLOCK m_hBlock = 0;
    ScorePart* m_pPart = nullptr;
};

// Calls visit(index, part) for each score part of the context in order until
// a call returns true; returns whether one did.
template <typename Visit> bool ForEachScorePart(ScoreContext* context, Visit visit)
{
    if (context == nullptr)
        return false;
    for (int index = 0; index < context->m_nScorePartCount && index < kMaxScoreParts; ++index) {
        LockedScorePart locked(context, index);
        if (locked.Get() != nullptr && visit(index, *locked.Get()))
            return true;
    }
    return false;
}
