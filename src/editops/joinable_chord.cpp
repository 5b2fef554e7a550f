// Whether a note inserted at a point joins an existing chord: the test note
// insertion runs before it inserts. It stands on the chord extent and the
// measure checks of this library (chord_lookup.h), so it is defined here.

#include "chord_lookup.h"
#include "selected_stave.h"
#include "store/chord_cursor.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/srect.h"

namespace
{

// A score part whose flags byte is this limits the stems of a chord to the
// low 7 bits of its voice-limit byte (the fourth leading byte, whose bit 7
// marks voices dropped by the recognition).
constexpr std::uint8_t kVoiceLimitInForce = 8;
constexpr std::uint8_t kVoiceLimitBits = 0x7F;
constexpr int kMostStems = 3;

} // namespace

bool CObjCursor::FindJoinableChordAt(int x, int y)
{
    ScoreContext* context = GetContext();
    const ScoreCursor* cursor = GetScoreCursor(context, m_nCursor);
    const SRect* system = GetSystemRect(context, m_nCursor);
    const SPoint page{x, y};
    if (system == nullptr || x < system->left || x >= system->right ||
        CheckNoMeasureRestAt(context, page) < 0 || CheckNoMeasureRepeatAt(context, page) < 0)
        return false;
    SelectedStave s;
    const SRect* staff = GetStaveRect(context, m_nCursor);
    if (staff == nullptr || !s.Open(context, m_nCursor))
        return false;
    const int h = s.Height();
    const SPoint point{x - staff->left, y - staff->top};
    const std::uint8_t* found = SeekObjectAtX(context, m_nCursor, point.x);
    if (found == nullptr || GetObjectType(found) < 0)
        return false;
    // Walk to the record chord by chord, so that the slot knows the chord
    // before it.
    const int at = GetObjectOffset(context, m_nCursor);
    FirstObject(context, m_nCursor);
    for (int walked = 0; walked >= 0 && walked != at;)
        walked = NextChordOffset(context, m_nCursor);
    const int previous = s.Slot().m_nPrevChord;

    // The point grown and clipped to the page in page coordinates, then
    // moved into the stave's: clipped in stave coordinates, a point above
    // the staff would lose its box.
    SRect pointBox{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                   static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    InflateSRectClipped(pointBox, (h + 8) / 16 + (h + 16) / 32, (h + 8) / 16);
    OffsetSRect(pointBox, -staff->left, -staff->top);

    // 1 joins, 0 does not, -1 when the chord's band could not be built or the
    // point lies beside it.
    auto joins = [&](int chord) {
        const std::uint8_t* record = s.RecordAt(chord);
        if (record == nullptr)
            return -1;
        s.Slot().m_nChord = static_cast<std::int16_t>(chord);
        s.SetCurrent(chord);
        LRect extent = ToLRect(reinterpret_cast<const VovObject*>(record)->m_rcBox);
        if (GetChordExtent(context, extent) < 0)
            return -1;
        const SRect band{static_cast<std::int16_t>(extent.left), static_cast<std::int16_t>(-2 * h),
                         static_cast<std::int16_t>(extent.right), static_cast<std::int16_t>(3 * h)};
        if (!SRectsOverlapX(pointBox, band))
            return -1;
        if (!HasTag(record, "vrte"))
            return 0;
        CChordCursor stems(m_pScore, m_nCursor, chord);
        int count = 0;
        for (int stem = stems.NextStem(0); stem >= 0; stem = stems.NextStem(0x7FFF))
            ++count;
        const ScorePart* part = cursor->m_pScorePart;
        const bool limited = part->m_bFlags == kVoiceLimitInForce;
        return count >= 1 && count <= kMostStems &&
                       (!limited || count < (part->m_bFlags2 & kVoiceLimitBits))
                   ? 1
                   : 0;
    };

    int chord = at;
    int verdict = joins(chord);
    if (verdict < 0) {
        const std::uint8_t* before = s.RecordAt(previous);
        if (before == nullptr ||
            reinterpret_cast<const VovObject*>(before)->m_rcBox.right < point.x)
            return false;
        chord = previous;
        verdict = joins(chord);
    }
    if (verdict <= 0)
        return false;
    m_nPos = chord;
    return true;
}
