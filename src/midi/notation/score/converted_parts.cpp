#include "midi/notation/score/converted_parts.h"

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"
#include "midi/notation/score/written_score.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "store/midi_channels.h"
#include "store/part_midi.h"
#include "store/part_names.h"
#include "vovdoc/score_object.h"

#include <bit>

namespace
{

constexpr int kChannels = 16;
// All voices of a part.
constexpr int kAllVoices = 255;
// Part names are kept to 127 characters.
constexpr std::size_t kMaxPartName = 127;
// The channel map entry: port above the low four bits (channel).
constexpr int kPortShift = 4;
constexpr int kPortMask = 0x7F;
constexpr int kChannelMask = 0x0F;

// The first channel the staff takes notes from: its own in channel mode,
// else the lowest the track uses but the drums'.
int staffChannel(const CMidiTrack& track, const ConvertedStaff& staff)
{
    if (staff.channelFilter < static_cast<std::uint32_t>(kChannels))
        return static_cast<int>(staff.channelFilter);
    const std::uint32_t used = track.GetChannelMask() & 0xFFFFu & ~(1u << kDrumChannel);
    return used != 0 ? std::countr_zero(used) : 0;
}

} // namespace

void SetupConvertedParts(CMidiContext& doc, CScore& score,
                         const std::vector<ConvertedStaff>& staves)
{
    ScoreContext* context = score.GetContext();
    const CMidiSequence& sequence = doc.GetSequence();
    for (std::size_t k = 0; k < staves.size(); ++k) {
        CMidiTrack* track = sequence.GetTrackByNumber(staves[k].track);
        if (track == nullptr)
            continue;
        const int part = static_cast<int>(k);
        const int channel = staffChannel(*track, staves[k]);
        const int program = track->GetProgramAt(doc, channel, 0);
        std::string name = track->GetProgramName(doc, channel, program);
        if (name.size() > kMaxPartName)
            name.resize(kMaxPartName);
        SetPartNames(context, kConvCursor, part, name.c_str(), name.c_str());
        const std::uint16_t entry = track->GetChannelMapEntry(channel);
        SetVoiceMidiChannel(context, kConvCursor, part, kAllVoices,
                            (entry >> kPortShift) & kPortMask, entry & kChannelMask, 1);
        SetVoicesInUse(context, kConvCursor, part, kAllVoices, 1);
        SetVoiceProgram(context, kConvCursor, part, kAllVoices, program);
    }
    if (SystemStaffTable* master = score.GetMasterStaffTable(kConvCursor))
        for (std::size_t k = 0; k < staves.size() && k < static_cast<std::size_t>(kMaxStaves); ++k)
            for (int v = 0; v < GetMaxVoices(); ++v)
                master->m_aEntries[k].m_abVoiceTemplates[v] = 0;
}
