#include "editops/signature_alignment.h"

#include "editops/stave_remap.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{

int StaveHeight(const StaveHeader* stave)
{
    return stave->m_rcStaff.bottom - stave->m_rcStaff.top;
}

int StaveWidth(const StaveHeader* stave)
{
    return stave->m_rcStaff.right - stave->m_rcStaff.left;
}

SRect& BoxAt(ScoreContext* context, int offset)
{
    return reinterpret_cast<VovObject*>(GetObjectStream(context, 0) + offset)->m_rcBox;
}

bool EndsRoom(int type)
{
    return type == OT_VRTE || type == OT_CLEF || type == OT_KYSG || type == OT_TMSG ||
           type == OT_BARL || type == OT_SEND;
}

// The left of the record after the selected stave's current one that a
// signature must not reach: a chord, clef, signature, barline or the stave
// end (W + the first stave's height); its offset in `next`.
int NextRoomLeft(ScoreContext* context, int firstHeight, int& next)
{
    const StaveHeader* stave = GetStaveHeader(context, 0);
    for (std::uint8_t* object = NextChord(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        if (EndsRoom(GetObjectType(object))) {
            next = GetObjectOffset(context, 0);
            return reinterpret_cast<const VovObject*>(object)->m_rcBox.left;
        }
    }
    next = -1;
    return StaveWidth(stave) + firstHeight;
}

// The overlap of the signature at `offset` with the record after it, when
// its right plus the stave height reaches that record; else -1.
int OverlapAfter(ScoreContext* context, int offset, int firstHeight, int& next)
{
    GoToObject(context, 0, offset);
    const int right = BoxAt(context, offset).right;
    const int left = NextRoomLeft(context, firstHeight, next);
    return right + StaveHeight(GetStaveHeader(context, 0)) >= left ? right - left : -1;
}

// The last barline at or before the current record and the last key and
// time signature between it and the record; a time signature overlapping the
// key before it and a barline left of 0 do not count. A signature of an
// earlier measure does not count: as a record held in place it would send
// everything after it in this stave only through the map right of the pivot,
// so the barlines between it and the measure would leave the other staves'
// and could pass the measure's own barline.
SpecialOffsets SignaturesBefore(ScoreContext* context, int current)
{
    SpecialOffsets found = kNoSpecialOffsets;
    for (std::uint8_t* object = FirstObject(context, 0);
         object != nullptr && GetObjectOffset(context, 0) <= current;
         object = NextChord(context, 0)) {
        const int offset = GetObjectOffset(context, 0);
        const SRect& box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
        switch (GetObjectType(object)) {
        case OT_BARL:
            if (box.left >= 0)
                found[0] = offset;
            found[1] = -1;
            found[2] = -1;
            break;
        case OT_KYSG:
            found[1] = offset;
            break;
        case OT_TMSG:
            if (found[1] < 0 || !SRectsOverlapX(BoxAt(context, found[1]), box))
                found[2] = offset;
            break;
        default:
            break;
        }
    }
    return found;
}

// Where each stave's walk stands and what the measure holds.
struct StaveMeasure {
    int start = 0; // the measure's start: the barline before it, or 0
    int from = 0;  // where the next measure's walk starts
    int key = -1;
    int time = -1;
};

// Moves the record's box so that its left is `left`, keeping its width.
void MoveLeftTo(ScoreContext* context, int offset, int left)
{
    SRect* box = &BoxAt(context, offset);
    const int width = box->right - box->left;
    box->left = Word16(left);
    box->right = Word16(left + width);
}

// One pass over the system; true when room was made.
bool AlignPass(ScoreContext* context, int staves, int home)
{
    std::vector<StaveMeasure> measures(static_cast<std::size_t>(staves));
    bool moved = false;
    for (bool ended = false; !ended;) {
        int keyLeft = -32768;
        int keyWidth = 0;
        int timeLeft = -32768;
        int heights = 0;
        bool anyKey = false;
        bool anyTime = false;
        for (int i = 0; i < staves; ++i) {
            StaveMeasure& m = measures[static_cast<std::size_t>(i)];
            SelectStave(context, 0, i);
            heights += StaveHeight(GetStaveHeader(context, 0));
            m.key = -1;
            m.time = -1;
            GoToObject(context, 0, m.from);
            std::uint8_t* object = NextChord(context, 0);
            for (; object != nullptr; object = NextChord(context, 0)) {
                const int type = GetObjectType(object);
                const int offset = GetObjectOffset(context, 0);
                const SRect& box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
                if (type == OT_KYSG && m.key < 0) {
                    m.key = offset;
                    anyKey = true;
                    keyLeft = std::max<int>(keyLeft, box.left);
                    keyWidth = std::max(keyWidth, box.right - box.left);
                } else if (type == OT_TMSG && m.time < 0) {
                    m.time = offset;
                    anyTime = true;
                    timeLeft = std::max<int>(timeLeft, box.left);
                } else if (type == OT_BARL) {
                    break;
                }
            }
            m.start = m.from;
            if (object == nullptr)
                ended = true;
            else
                m.from = GetObjectOffset(context, 0);
        }
        if (!anyKey && !anyTime)
            continue;
        const int column = anyKey ? keyLeft + keyWidth + heights / (4 * (staves + 1)) : timeLeft;
        for (int i = 0; i < staves; ++i) {
            const StaveMeasure& m = measures[static_cast<std::size_t>(i)];
            SelectStave(context, 0, i);
            if (m.key >= 0)
                MoveLeftTo(context, m.key, keyLeft);
            if (m.time >= 0)
                MoveLeftTo(context, m.time, column);
            GoToObject(context, 0, m.key >= 0 ? m.key : m.time >= 0 ? m.time : m.start);
        }
        SelectStave(context, 0, home);
        moved = MakeRoomForSignatures(context) || moved;
    }
    return moved;
}

} // namespace

bool MakeRoomForSignatures(ScoreContext* context)
{
    const int home = GetStaveIndex(context, 0);
    const int staves = GetStaveCount(context, 0);
    if (home < 0 || staves <= 0)
        return false;
    int heights = 0;
    int firstHeight = 0;
    std::vector<int> currents(static_cast<std::size_t>(staves));
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        const int h = StaveHeight(GetStaveHeader(context, 0));
        firstHeight = i == 0 ? h : firstHeight;
        heights += (h + 2) >> 2;
        currents[static_cast<std::size_t>(i)] = GetObjectOffset(context, 0);
    }
    const int s = heights / staves;
    SelectStave(context, 0, home);
    const int e = BoxAt(context, currents[static_cast<std::size_t>(home)]).left;
    int f = -1;
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        const int current = currents[static_cast<std::size_t>(i)];
        const int type = GetObjectType(GetObjectStream(context, 0) + current);
        if (type != OT_KYSG && type != OT_TMSG)
            continue;
        int next = -1;
        f = std::max(f, OverlapAfter(context, current, firstHeight, next));
        if (type == OT_KYSG && next >= 0 &&
            GetObjectType(GetObjectStream(context, 0) + next) == OT_TMSG)
            f = std::max(f, OverlapAfter(context, next, firstHeight, next));
        GoToObject(context, 0, current);
    }
    if (f <= 0) {
        SelectStave(context, 0, home);
        return false;
    }
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        const int current = currents[static_cast<std::size_t>(i)];
        const int width = StaveWidth(GetStaveHeader(context, 0));
        const SpecialOffsets specials = SignaturesBefore(context, current);
        int d = width;
        for (int offset : specials)
            if (offset >= 0)
                d = std::min<int>(d, BoxAt(context, offset).left);
        RemapStaveX(context, specials, 0, width, 0, width, d, e, f, s, true);
        GoToObject(context, 0, current);
    }
    SelectStave(context, 0, home);
    return true;
}

void AlignSystemSignatures(ScoreContext* context)
{
    const int home = GetStaveIndex(context, 0);
    const int staves = GetStaveCount(context, 0);
    if (home < 0 || staves <= 0)
        return;
    std::vector<StaveIterSlot> saved(static_cast<std::size_t>(staves));
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        saved[static_cast<std::size_t>(i)] = *GetCurrentIterSlot(context, 0);
    }
    if (AlignPass(context, staves, home))
        AlignPass(context, staves, home);
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        const StaveIterSlot& slot = saved[static_cast<std::size_t>(i)];
        SetStaveIterator(context, 0, slot.m_nPrevChord, slot.m_nChord, slot.m_nStem, slot.m_nNote,
                         slot.m_nPrevObject, slot.m_nObject);
    }
    SelectStave(context, 0, home);
}
