/*
 * Answers three questions about a row by walking its records: what lies under a point, which
 * chords meet a rectangle, and which stems a trill covers. Boxes are stave-relative, so each query
 * uses the origin from rowOrigin to bring the two sides into the same coordinates. The first two
 * only read the records, while MarkStemsUnderTrill rewrites the selection bit of the row's stems.
 */
#include "selection/hit_test.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

// Order is meaning here: a lower index wins where boxes overlap, and an unlisted kind gets -1 from
// priorityOf, which beats them all.
constexpr std::array<const char*, 17> kHitPriority = {
    "guch", "temk", "acct", "cres", "ritt", "sfzd", "tieb", "tie-", "tupl",
    "tril", "tri-", "pedd", "slur", "slu-", "dyna", "dyn-", "beam"};

int priorityOf(const std::uint8_t* record)
{
    for (std::size_t n = 0; n < kHitPriority.size(); ++n)
        if (std::memcmp(record, kHitPriority[n], 4) == 0)
            return static_cast<int>(n);
    return -1;
}

SPoint rowOrigin(IScoreHost& score, int row)
{
    // Without a stave header the origin is (0, 0), so coordinates pass through unchanged.
    const StaveHeader* header = GetStaveHeader(score.GetContext(), row);
    return header != nullptr ? SPoint{header->m_rcStaff.left, header->m_rcStaff.top} : SPoint{};
}

const SRect& boxOf(const std::uint8_t* record)
{
    return reinterpret_cast<const VovObject*>(record)->m_rcBox;
}

} // namespace

int HitTestObject(IScoreHost& score, int row, SPoint& point)
{
    const SPoint origin = rowOrigin(score, row);
    // The caller's point is converted even when no record is found, so passing the same variable
    // in twice would subtract the origin twice.
    point = {point.x - origin.x, point.y - origin.y};
    int held = -1;
    int heldRank = -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (IsContinuation(record))
            return true;
        const SRect& box = boxOf(record);
        if (box.right < box.left || point.x < box.left || point.x >= box.right ||
            point.y < box.top || point.y >= box.bottom)
            return true;
        const int rank = priorityOf(record);
        // Equal ranks replace the held record, which lets the later one win. A "slur" (12) gives
        // way to a "tupl" (8), but a "beam" (16) replaces neither, and nothing listed replaces a
        // held -1.
        if (held == -1 || heldRank >= rank) {
            held = at;
            heldRank = rank;
        }
        return true;
    });
    return held;
}

int FindChordsInRect(IScoreHost& score, int row, const LRect& rect)
{
    const SPoint origin = rowOrigin(score, row);
    LRect local = rect;
    local.Offset(-origin.x, -origin.y);
    int first = -1;
    int last = -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (!IsChordTag(record))
            return true;
        const SRect& box = boxOf(record);
        if (box.left <= local.right && local.left <= box.right && box.top <= local.bottom &&
            local.top <= box.bottom) {
            if (first == -1)
                first = at;
            last = at;
        }
        return true;
    });
    // Offsets 100 and 300 pack to 0x012C0064. Only the low 16 bits of each survive, so the result
    // identifies chords only at offsets below 0xFFFF; the unsigned shift keeps a high last offset
    // from overflowing int.
    return static_cast<int>(static_cast<unsigned>(last & 0xFFFF) << 16 |
                            static_cast<unsigned>(first & 0xFFFF));
}

int MarkStemsUnderTrill(IScoreHost& score, int row, const LRect& rect)
{
    // A drag may run leftwards or upwards, so the corners are put in order before comparing.
    const LRect band = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    const SPoint origin = rowOrigin(score, row);
    bool found = false;
    int voice = -1;
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        if (!IsTag(record, "tril"))
            return true;
        const SRect& box = boxOf(record);
        const LRect drawn = {box.left + origin.x, box.top + origin.y, box.right + origin.x,
                             box.bottom + origin.y};
        // The overlap must have some area; a trill that only touches the band's edge is passed
        // over. The first match ends the walk and fixes the voice.
        if (std::max(drawn.left, band.left) < std::min(drawn.right, band.right) &&
            std::max(drawn.top, band.top) < std::min(drawn.bottom, band.bottom)) {
            found = true;
            voice = LineView(record).m_nVoice;
            return false;
        }
        return true;
    });
    // This second walk runs even when no trill was found, and then clears the mark on every stem
    // of the row.
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        if (!IsTag(record, "stem"))
            return true;
        const int left = boxOf(record).left + origin.x;
        const bool covered = found && band.left < left && left < band.right &&
                             (voice == -1 || voice == (StemView(record).m_bVoice & 0x3f));
        // Only the selection bit changes; the other flags in the byte are preserved.
        RecordHeaderOf(record).m_bFlags =
            covered ? static_cast<std::uint8_t>(RecordHeaderOf(record).m_bFlags | kObjSelected)
                    : static_cast<std::uint8_t>(RecordHeaderOf(record).m_bFlags & ~kObjSelected);
        return true;
    });
    return 0;
}
