// The join test of note entry.

#include "editops/chord_join.h"

#include "editops/chord_lookup.h"
#include "editops/selected_stave.h"
#include "store/lrect.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"

namespace
{

// A score part whose flags byte is this limits a chord's stems to the low 7
// bits of its voice-limit byte.
constexpr std::uint8_t kJoinVoiceLimitInForce = 8;
// The mask leaves out bit 7, so a dropped mark set by an earlier call does not change the limit:
// 0x82 still reads as 2.
constexpr std::uint8_t kJoinVoiceLimitBits = 0x7F;
constexpr std::uint8_t kJoinVoicesDropped = 0x80;
constexpr int kJoinMostStems = 4;

} // namespace

SRect JoinPointBox(SPoint page, const SRect& staff)
{
    const int h = staff.bottom - staff.top;
    const auto x = static_cast<std::int16_t>(page.x);
    const auto y = static_cast<std::int16_t>(page.y);
    SRect box{x, y, x, y};
    // A stave 64 high gives 4 + 2 = 6 to each side but 4 up and down, so the box is wider than it
    // is tall.
    InflateSRectClipped(box, (h + 8) / 16 + (h + 16) / 32, (h + 8) / 16);
    OffsetSRect(box, -staff.left, -staff.top);
    return box;
}

ChordJoin JudgeChordJoin(ScoreContext* context, int cursor, int chord, const SRect& pointBox,
                         bool markDropped)
{
    SelectedStave s;
    const std::uint8_t* record = s.Open(context, cursor) ? s.RecordAt(chord) : nullptr;
    if (record == nullptr)
        return ChordJoin::Beside;
    // GetChordExtent takes its chord from the slot and not from an argument, so the slot has to
    // name the chord before that call.
    s.Slot().m_nChord = static_cast<std::int16_t>(chord);
    s.SetCurrent(chord);
    LRect extent = ToLRect(reinterpret_cast<const VovObject*>(record)->m_rcBox);
    if (GetChordExtent(context, extent) < 0)
        return ChordJoin::Beside;
    const int h = s.Height();
    // Stave coordinates have 0 at the top of the stave, so a height of 64 gives a band from -128
    // to 192.
    const SRect band{static_cast<std::int16_t>(extent.left), static_cast<std::int16_t>(-2 * h),
                     static_cast<std::int16_t>(extent.right), static_cast<std::int16_t>(3 * h)};
    if (!SRectsOverlapX(pointBox, band))
        return ChordJoin::Beside;
    if (!HasTag(record, "vrte"))
        return ChordJoin::Refused;
    const int stems = ChordView(record).m_bStems & 0x0F;
    if (stems == 0 || stems >= kJoinMostStems)
        return ChordJoin::Full;
    ScorePart* part = GetScoreCursor(context, cursor)->m_pScorePart;
    // The flags byte must equal 8 as a whole; 8 together with another bit leaves the limit out of
    // force. With a limit of 2, a chord of one stem still joins and a chord of two is refused.
    if (part->m_bFlags == kJoinVoiceLimitInForce &&
        stems >= (part->m_bFlags2 & kJoinVoiceLimitBits)) {
        if (markDropped)
            part->m_bFlags2 |= kJoinVoicesDropped;
        return ChordJoin::Refused;
    }
    return ChordJoin::Joins;
}
