/*
 * Shows the options of a conversion until a layout is accepted, the user cancels or planning
 * stops. Each pass fills the dialog from the context, copies the answer back and plans the layout,
 * whose result decides whether to go on, stop or ask again. The context carries the state between
 * passes, including the density that planning proposes. The systems-per-page limit is counted from
 * the same staff list that planning uses.
 */
#include "midi/notation/conversion_options.h"

#include "midi/notation/converted_staves.h"
#include "midi/notation/layout_planning.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"

#include <bit>

namespace
{

constexpr std::uint32_t kDrumBit = 1u << kDrumChannel;
constexpr std::uint32_t kChannelBits = 0xFFFFu;
// The layout values before planning: planning reads a staff height of 64
// units as "not chosen" and works from it.
constexpr int kUnplannedStaffHeight = 64;
constexpr int kUnplannedStepHeight = 8;

} // namespace

bool HasNotationChannels(const CMidiContext& doc)
{
    return CountNotationChannels(doc) > 0;
}

int CountNotationChannels(const CMidiContext& doc)
{
    return std::popcount(doc.GetSequence().m_dwChannelMask & kChannelBits & ~kDrumBit);
}

int SystemsPerPageLimit(const MidiToVovContext& ctx, const CMidiContext& doc)
{
    const CMidiSequence& sequence = doc.GetSequence();
    if (sequence.GetTrackCount() == 1 && !ctx.byChannel)
        return kSingleTrackSystemsPerPage;
    int staves = 0;
    for (const ConvertedStaff& staff : ConvertedStaves(doc, ctx.byChannel != 0)) {
        const CMidiTrack* track = sequence.GetTrackByNumber(staff.track);
        // A track of drums alone is in the staff list but takes no share of the page here; a track
        // with an empty channel mask still counts.
        const bool drumsAlone = sequence.GetTrackCount() > 1 && track != nullptr &&
                                (track->GetChannelMask() & kChannelBits) == kDrumBit;
        if (!drumsAlone)
            ++staves;
    }
    // Whole division: 5 staves are offered 32 / 5 = 6 systems.
    return staves > 0 ? kSystemsPerPageShare / staves : kSystemsPerPageShare;
}

void ApplyMidiToVovOptions(MidiToVovContext& ctx, const MidiToVovOptions& options)
{
    ctx.smoothVoices = options.smoothVoices;
    ctx.divideByBeats = options.divideByBeats;
    ctx.byChannel = static_cast<std::uint8_t>(options.byChannel != 0 ? 1 : 0);
    ctx.tuplets = options.tuplets;
    SetConversionGrids(ctx, GridDivisor(options.onsetIndex), GridDivisor(options.durationIndex));
    ctx.durationMode = options.endMode == 1 ? kDurationRounded : kDurationFromNoteOff;
    ctx.lengthMode = options.lengthMode;
    ctx.maxVoices = MaxVoicesOf(options.maxVoicesIndex + 1);
    ctx.singleVoice = ctx.maxVoices == 1 ? 1 : 0;
    // 0 leaves the number to planning, which writes its own result over it, so each pass must set
    // both density fields again.
    ctx.measuresPerSystem = options.measuresPerSystemIndex > 0 ? options.measuresPerSystemIndex : 0;
    ctx.systemsPerPage = options.systemsPerPageIndex > 0 ? options.systemsPerPageIndex : 0;
    // With one system per page chosen, planning keeps this height as it is, so without the reset
    // the height of an earlier pass would carry over.
    ctx.staffHeight = kUnplannedStaffHeight;
    ctx.stepHeight = kUnplannedStepHeight;
}

bool AskMidiToVovOptions(MidiToVovContext& ctx, CMidiContext& doc, IMidiToVovDialog& dialog)
{
    for (;;) {
        // Made anew in each pass: the grids, tuplets, end and length modes are not copied from the
        // context, so they start again from the defaults.
        MidiToVovOptions options;
        options.smoothVoices = ctx.smoothVoices;
        options.divideByBeats = ctx.divideByBeats;
        options.singleTrack = ctx.singleTrack != 0;
        options.systemsPerPageLimit = SystemsPerPageLimit(ctx, doc);
        options.maxVoicesIndex = ctx.maxVoices - 1;
        // "Auto", or the density that planning found to fit the page limit.
        options.measuresPerSystemIndex = ctx.fittingMeasuresPerSystem;
        options.systemsPerPageIndex = ctx.fittingSystemsPerPage;
        if (!dialog.DoModal(options))
            return false;
        ApplyMidiToVovOptions(ctx, options);
        const int planned = PlanMidiLayout(ctx, doc);
        if (planned == kLayoutStop)
            return false;
        // The choice is kept for the next conversion once this one goes on:
        // a conversion cancelled on the way changes nothing.
        if (planned == kLayoutGoOn) {
            SetMaxVoices(options.maxVoicesIndex + 1);
            return true;
        }
    }
}
