/*
 * Both passes work on the stave under the cursor: one walks its record stream and has the score
 * host lay out chords whose stems carry on a beam, the other joins beams when the view option asks
 * for it.
 */
#include "midi/conversion/staff_beams.h"

#include "app/app_settings.h"
#include "store/beam_groups.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_host.h"

namespace
{

constexpr std::uint8_t kDoNotBreak = 0x80;           // "VOVView" byte 0
constexpr std::uint8_t kContinuedFromBarline = 0xF0; // stem byte 31 high nibble
constexpr int kRelayoutMode = 1;                     // the chord's geometry only

} // namespace

void RelayoutContinuedChords(ScoreContext* context, int cursor)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr)
        return;
    std::int32_t chord = -1;
    std::int32_t laidOut = -1;
    // Position is kept as an offset and the stream fetched anew on each turn, so no pointer is
    // held across the layout call.
    for (std::int32_t at = 0;;) {
        const std::uint8_t* stream = GetObjectStream(context, cursor);
        if (stream == nullptr || RecordSizeOf(stream + at) == 0)
            return;
        const std::uint8_t* record = stream + at;
        if (HasTag(record, "send"))
            return;
        if (HasTag(record, "vrte") || HasTag(record, "grcn"))
            chord = at;
        else if (HasTag(record, "stem") && chord >= 0 && chord != laidOut &&
                 (StemView(record).m_bBeamAcrossBarline & kContinuedFromBarline) != 0) {
            // Remembering the chord limits it to one layout: with three continued stems, only the
            // first triggers it.
            laidOut = chord;
            host->LayoutNoteColumn(chord, kRelayoutMode, cursor, 0);
        }
        at += RecordSizeOf(GetObjectStream(context, cursor) + at);
    }
}

bool CrossMeasureBeamsKept()
{
    return (g_VovViewBlock.Byte(0) & kDoNotBreak) != 0;
}

bool JoinBeamsAcrossBarlines(ScoreContext* context, int cursor)
{
    return CrossMeasureBeamsKept() && MeasureBeamsCrossBarline(context, cursor);
}
