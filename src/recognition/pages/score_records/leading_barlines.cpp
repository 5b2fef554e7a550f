// The current barline records of a system's staves brought into line.

#include "recognition/pages/score_records/barline_records.h"

#include "recognition/pages/staff_detection/long_runs.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <vector>

namespace
{

// A record this close to the system's right edge, in pixels, counts as
// standing at the system's end.
constexpr int kSystemEndReach = 33;
// How far left of the system's right edge, in pixels, records of a system
// that do not all end it are lined up.
constexpr int kSystemEndInset = 8;

struct LeadingRecord {
    int left;
    int anchor;
    int staveLeft;
};

// Selects stave i at the cursor and answers its current record when it is
// a barline.
BarlineRecord* CurrentBarline(ScoreContext* context, int cursor, int i)
{
    UnselectStave(context, cursor);
    if (SelectStave(context, cursor, i) == 0)
        return nullptr;
    std::uint8_t* record = GetCurrentObject(context, cursor);
    return record != nullptr && GetObjectType(record) == OT_BARL
               ? reinterpret_cast<BarlineRecord*>(record)
               : nullptr;
}

} // namespace

int AlignLeadingBarlines(ScoreContext* context, int cursor, int mode)
{
    const int selected = GetStaveIndex(context, cursor);
    const int n = GetStaveCount(context, cursor);
    const SRect* system = GetSystemRect(context, cursor);
    if (n <= 0 || system == nullptr)
        return 0;
    const int systemRight = system->right;
    std::vector<LeadingRecord> records;
    int result = 1;
    for (int i = 0; i < n && result != 0; ++i) {
        const BarlineRecord* record = CurrentBarline(context, cursor, i);
        if (record == nullptr)
            result = 0;
        else
            records.push_back({record->m_Header.m_rcBox.left, record->m_Header.m_nAnchorDx,
                               GetStaveRect(context, cursor)->left});
    }
    if (result != 0) {
        int leftSum = 0;
        int anchorSum = 0;
        for (const LeadingRecord& r : records) {
            leftSum += r.left;
            anchorSum += r.anchor;
        }
        const int a = RoundedMean(leftSum, n);
        const int w = RoundedMean(anchorSum, n);
        int f = 0;
        for (const LeadingRecord& r : records)
            f = std::max(f, -(a + w + r.staveLeft));
        for (LeadingRecord& r : records) {
            r.left += (r.left < 0 ? -r.left - r.anchor : a + f - r.left - r.anchor) - mode;
            r.anchor = w;
        }
        // A common left: the first stave's, unless that one ends the system
        // while others do not: then they all end it together. (A barline
        // merely in the system's right half stays where it stands.)
        const auto atEnd = [&](const LeadingRecord& r) {
            return systemRight - (r.left + r.staveLeft) < kSystemEndReach;
        };
        const LeadingRecord& first = records.front();
        int common = first.left;
        if (atEnd(first) && !std::all_of(records.begin(), records.end(), atEnd))
            common = systemRight - kSystemEndInset - first.staveLeft;
        for (int i = 0; i < n; ++i) {
            BarlineRecord* record = CurrentBarline(context, cursor, i);
            SRect& box = record->m_Header.m_rcBox;
            const int move = common - box.left;
            box.left = static_cast<std::int16_t>(box.left + move);
            box.right = static_cast<std::int16_t>(box.right + move);
            record->m_Header.m_nAnchorDx = static_cast<std::int16_t>(records[static_cast<std::size_t>(i)].anchor);
        }
    }
    UnselectStave(context, cursor);
    if (selected >= 0)
        SelectStave(context, cursor, selected);
    return result;
}
