#include "midi/notation/score/converted_parts.h"

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/note_streams.h"
#include "midi/notation/score/written_score.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "store/midi_channels.h"
#include "store/midi_solo.h"
#include "store/part_midi.h"
#include "store/part_names.h"
#include "vovdoc/layout_services.h"
#include "vovdoc/score_object.h"

namespace
{

constexpr int kChannels = 16;
// All voices of a part.
constexpr int kAllVoices = 255;
// Part names are kept to 127 characters.
constexpr std::size_t kMaxPartName = 127;
// The channel map entry: port above the low four bits (channel); the low
// eleven bits name the entry's settings.
constexpr int kPortShift = 4;
constexpr int kPortMask = 0x7F;
constexpr int kChannelMask = 0x0F;
constexpr std::uint16_t kSettingsKeyMask = 0x7FF;
// A stored pan is the MIDI pan minus this.
constexpr int kPanCentre = 64;

// Part `part` takes channel `channel` of `track`: its name, its voices'
// output pair and program at the song's start, and the document's settings
// of that pair.
void applyChannel(CMidDoc& doc, ScoreContext* context, CMidiTrack& track, int part, int channel)
{
    const int program = track.GetProgramAt(doc, channel, 0);
    std::string name = track.GetProgramName(doc, channel, program);
    if (name.size() > kMaxPartName)
        name.resize(kMaxPartName);
    SetPartNames(context, kConvCursor, part, name.c_str(), name.c_str());
    const std::uint16_t entry = track.GetChannelMapEntry(channel);
    SetVoiceMidiChannel(context, kConvCursor, part, kAllVoices, (entry >> kPortShift) & kPortMask,
                        entry & kChannelMask, 1);
    SetVoicesInUse(context, kConvCursor, part, kAllVoices, 1);
    SetVoiceProgram(context, kConvCursor, part, kAllVoices, program);
    const CMidiChannelSettings& settings = doc.ChannelSettings(entry);
    if ((settings.bFlags & CMidiChannelSettings::kMuted) != 0)
        SetVoiceFlag5(context, kConvCursor, part, kAllVoices, 1);
    if ((entry & kSettingsKeyMask) == doc.m_wSoloKey)
        ReserveVoiceChannel(context, kConvCursor, part, kAllVoices, 1);
    SetVoiceVolume(context, kConvCursor, part, kAllVoices, settings.bVolume);
    SetVoicePan(context, kConvCursor, part, kAllVoices, settings.bPan - kPanCentre);
    SetVoiceValue9(context, kConvCursor, part, kAllVoices, settings.chTranspose);
}

} // namespace

void SetupConvertedParts(const MidiToVovContext& ctx, CMidDoc& doc, CScore& score,
                         const std::vector<ConvertedStaff>& staves)
{
    ScoreContext* context = score.GetContext();
    if (InstrumentTemplateTable* templates = score.GetInstrumentTemplates())
        LoadNewScoreTemplates(*templates);
    const CMidiSequence& sequence = doc.GetSequence();
    // Channel by channel, so that a staff of several channels ends with the
    // settings of the last one its notes come from.
    for (int channel = 0; channel < kChannels; ++channel) {
        for (std::size_t k = 0; k < staves.size(); ++k) {
            CMidiTrack* track = sequence.GetTrackByNumber(staves[k].track);
            if (track == nullptr || !TakesChannel(staves[k].channelFilter, channel) ||
                (track->GetChannelMask() & (1u << channel)) == 0)
                continue;
            applyChannel(doc, context, *track, static_cast<int>(k), channel);
        }
    }
    if (SystemStaffTable* master = score.GetMasterStaffTable(kConvCursor))
        for (std::size_t k = 0; k < staves.size() && k < static_cast<std::size_t>(kMaxStaves); ++k)
            for (int v = 0; v < ctx.maxVoices; ++v)
                master->m_aEntries[k].m_abVoiceTemplates[v] = 0;
}
