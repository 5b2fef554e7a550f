#include "editops/system_barlines.h"

#include "editops/measure_numbers.h"
#include "editops/stave_walks.h"
#include "store/midi_link.h"
#include "store/object_at_x.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace
{

constexpr int kBarlineSize = static_cast<int>(sizeof(BarlineRecord));
// A record at or before this offset follows the stave-begin record directly.
constexpr int kSystemStartOffset = 18;

bool isOneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool inside(const SRect& rect, SPoint point)
{
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y &&
           point.y < rect.bottom;
}

// Per-stave facts of cursor 0's system that the vertical extents need.
struct SystemGaps {
    int count = 0;
    int aboveFirst = 0;
    const SystemStaffTable* table = nullptr;

    explicit SystemGaps(ScoreContext* context)
        : count(GetStaveCount(context, 0)), aboveFirst(GapAboveFirstStave(context)),
          table(GetStaffTable(context, 0))
    {
    }
    bool hasEntry(int stave) const { return table != nullptr && stave < table->m_nCount; }
    // No stave follows the last one, so nothing lies below it to reach.
    int toNext(int stave) const
    {
        return stave + 1 < count && hasEntry(stave) ? table->m_aEntries[stave].m_nGapBelow : 0;
    }
    int fromAbove(int stave) const { return stave == 0 ? aboveFirst : toNext(stave - 1); }
    std::uint16_t bits(int stave) const
    {
        return hasEntry(stave) ? table->m_aEntries[stave].m_wGroupBits : 0;
    }
};

// The extent of a barline just inserted into `stave` (its box is the
// stave's height): at the system's start it reaches the staves below it
// whatever the group bits say.
void reachAtInsertion(SRect& box, const SystemGaps& gaps, int stave, int offset)
{
    int top = box.top;
    int bottom = box.bottom;
    if (offset <= kSystemStartOffset) {
        top -= stave == 0 ? gaps.aboveFirst : 0;
        bottom += gaps.toNext(stave);
    } else {
        if ((gaps.bits(stave) & kNotJoinedAbove) == 0)
            top -= gaps.fromAbove(stave);
        if ((gaps.bits(stave) & kNotJoinedBelow) == 0)
            bottom += gaps.toNext(stave);
    }
    SetSRect(box, box.left, top, box.right, bottom);
}

// The extent the clean-up gives a barline of `stave` of height h.
void reachAtRelayout(SRect& box, const SystemGaps& gaps, int stave, int offset, int h)
{
    int top = stave == 0 ? -h / 2 : 0;
    int bottom = h;
    if (offset <= kSystemStartOffset) {
        top = stave == 0 ? top : -gaps.fromAbove(stave);
        bottom += gaps.toNext(stave);
    } else {
        if ((gaps.bits(stave) & kNotJoinedBelow) == 0)
            bottom += gaps.toNext(stave);
        if ((gaps.bits(stave) & kNotJoinedAbove) == 0 && stave > 0)
            top -= gaps.fromAbove(stave);
    }
    SetSRect(box, box.left, top, box.right, bottom);
}

BarlineRecord* barlineAt(ScoreContext* context, int offset)
{
    return reinterpret_cast<BarlineRecord*>(GetObjectStream(context, 0) + offset);
}

// The stave height of cursor 0's stave, read without moving its iteration:
// from the stave's own rectangle, which its layout keeps. (The box of its
// stave-begin record says the same for a stave made here, but a stave an
// importer made before its staff type had a size keeps an empty box there,
// and its barlines would be laid out to nothing.)
int staveHeight(ScoreContext* context)
{
    const StaveHeader* stave = GetStaveHeader(context, 0);
    return stave != nullptr ? stave->m_rcStaff.bottom - stave->m_rcStaff.top : 0;
}

// The vertical middle of cursor 0's stave in page coordinates.
SPoint staveMiddle(ScoreContext* context, int x)
{
    const SRect* rect = GetStaveRect(context, 0);
    return {static_cast<std::int16_t>(x + rect->left),
            static_cast<std::int16_t>((rect->top + rect->bottom) / 2)};
}

// Whether cursor 0's stave can take `bytes` more, growing as insertion would.
bool staveHasRoom(ScoreContext* context, int bytes)
{
    const StaveHeader* header = GetStaveHeader(context, 0);
    int growths = header->m_nFree < kStaveMinFree ? 1 : 0;
    while (header->m_nFree + growths * kStaveGrowth < bytes)
        ++growths;
    return header->m_nSize + growths * kStaveGrowth <= kMaxStaveSize;
}

// The request of a barline's voice event, with its position in cursor 0.
VoiceEventRequest barlineRequest(ScoreContext* context, const BarlineRecord& barline, int offset)
{
    VoiceEventRequest request;
    request.m_bRepeatStart = IsRepeatStartKind(barline.m_bKind);
    request.m_bRepeatEnd = IsRepeatEndKind(barline.m_bKind);
    request.m_bSecondRepeat = barline.m_bRepeatValue;
    request.m_bRepeatLow = barline.m_bRepeats & 0x0F;
    request.m_bRepeatHigh = static_cast<std::uint8_t>(barline.m_bRepeats >> 4);
    request.m_nScorePart = GetScorePartIndex(context, 0);
    request.m_nPage = GetPageIndex(context, 0);
    request.m_nSystem = GetSystemIndex(context, 0);
    request.m_nRecordOffset = offset;
    request.m_nStaffId = GetCurrentStaffId(context, 0);
    request.m_nStave = GetStaveIndex(context, 0);
    return request;
}

// Removes the barline at the offset of cursor 0's stave with its event.
void removeBarline(ScoreContext* context, int offset)
{
    const std::uint16_t handle = barlineAt(context, offset)->m_wMidiHandle;
    GoToObject(context, 0, offset);
    DeleteObjectSpace(context, 0, kBarlineSize);
    if (IMidiLink* link = GetMidiLink())
        link->DeleteVoiceEvent(FindHeaderOfVersion(context), context, GetScorePartIndex(context, 0),
                               GetCurrentStaffId(context, 0), handle, GetStaveIndex(context, 0));
}

// Whether a barline can go in at the page point: inside the system, an
// object at or right of it and room in every stave (a stave marked in
// `freed` is about to lose a barline and needs none). Cursor 0 keeps its
// stave and every stave its iteration.
bool barlineFits(ScoreContext* context, SPoint page, const std::array<bool, kMaxStaves>& freed)
{
    const SRect* system = GetSystemRect(context, 0);
    if (system == nullptr || !inside(*system, page))
        return false;
    const int caller = GetStaveIndex(context, 0);
    bool fits = true;
    for (int i = 0; fits && i < GetStaveCount(context, 0); ++i) {
        if (SelectStave(context, 0, i) == 0)
            return false;
        const int at = GetObjectOffset(context, 0);
        fits = FindObjectFromX(context, 0, page.x - GetStaveRect(context, 0)->left) != nullptr &&
               (freed[static_cast<std::size_t>(i)] || staveHasRoom(context, kBarlineSize));
        GoToObject(context, 0, at);
    }
    SelectStave(context, 0, caller);
    return fits;
}

struct PlacedBarline {
    int offset = -1;
    int measureStart = 0;
};

// Inserts one barline into cursor 0's stave and makes its event; its offset
// and measure start, offset -1 when the stave could not take it.
PlacedBarline insertOne(ScoreContext* context, const SystemGaps& gaps, SPoint page, int kind)
{
    const int stave = GetStaveIndex(context, 0);
    const int x = page.x - GetStaveRect(context, 0)->left;
    PlacedBarline placed;
    if (InsertObjectAtX(context, 0, x, kBarlineSize, OT_BARL) == nullptr)
        return placed;
    placed.offset = GetObjectOffset(context, 0);
    BarlineRecord* barline = barlineAt(context, placed.offset);
    barline->m_nX = static_cast<std::int16_t>(x);
    barline->m_bKind = static_cast<std::uint8_t>(kind);
    reachAtInsertion(barline->m_Header.m_rcBox, gaps, stave, placed.offset);
    placed.measureStart = placed.offset - 1;
    FindMeasureStart(GetScoreCursor(context, 0)->m_pStave, placed.measureStart);
    VoiceEventRequest request = barlineRequest(context, *barline, placed.offset);
    request.m_nTime = NextEventTime(context, 0, request.m_wNextHandle);
    if (IMidiLink* link = GetMidiLink())
        barlineAt(context, placed.offset)->m_wMidiHandle =
            link->InsertVoiceEvent(FindHeaderOfVersion(context), context, request);
    return placed;
}

// The offsets of the barlines under the point (relative to cursor 0's stave)
// in every stave; false, with cursor 0 back on its stave, when a stave has
// none.
bool barlinesUnder(ScoreContext* context, SPoint page, std::array<int, kMaxStaves>& offsets)
{
    const int caller = GetStaveIndex(context, 0);
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr)
        return false;
    const SPoint relative{static_cast<std::int16_t>(page.x - rect->left),
                          static_cast<std::int16_t>(page.y - rect->top)};
    bool found = true;
    for (int i = 0; found && i < GetStaveCount(context, 0); ++i) {
        found = SelectStave(context, 0, i) != 0 &&
                FindObjectOfTypeAtPoint(context, 0, relative, OT_BARL) != nullptr &&
                GetObjectType(GetCurrentObject(context, 0)) == OT_BARL;
        offsets[static_cast<std::size_t>(i)] = GetObjectOffset(context, 0);
    }
    SelectStave(context, 0, caller);
    return found;
}

void renumberAndRebuild(ScoreContext* context)
{
    RenumberMeasures(context, GetScorePartIndex(context, 0));
    if (IMidiLink* link = GetMidiLink())
        link->RebuildBarMap(FindHeaderOfVersion(context), context);
}

// Whether an insertion or deletion renumbers the part's measures and
// rebuilds the MIDI bar map at once, or leaves both to its caller, which does
// them once for many (a whole-part renumbering per barline is quadratic).
// The measures the barline touches are refreshed in the MIDI either way.
enum class Renumbering { Each, Deferred };

int deleteBarline(ScoreContext* context, SPoint page, Renumbering renumbering);
int insertBarline(ScoreContext* context, SPoint page, int kind, Renumbering renumbering);

// One deletion of a barline closer than two resolution units to the one
// before it on the first stave; false when none is left that can go. A pair
// whose deletion is refused is passed over.
bool removeOneCloseBarline(ScoreContext* context, Renumbering renumbering)
{
    SelectStave(context, 0, 0);
    bool hasPrevious = false;
    int previous = 0;
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        if (GetObjectType(object) != OT_BARL)
            continue;
        const int x = GetObjectX(object);
        if (hasPrevious && std::abs(x - previous) < 2 * g_nResUnit) {
            const int offset = GetObjectOffset(context, 0);
            if (deleteBarline(context, staveMiddle(context, x), renumbering) >= 0)
                return true;
            SelectStave(context, 0, 0);
            GoToObject(context, 0, offset);
        }
        hasPrevious = true;
        previous = x;
    }
    return false;
}

// Steps cursor 0's stave over its current object when that lies at or left
// of `notRightOf`, then on to its next barline right of `notRightOf` or its
// stave-end record; the barline's offset, -1 at the stave's end. A barline
// at or left of `notRightOf` belongs to a pass already made: a merged barline
// goes in before the records at its x, so taking such a barline again would
// merge the same pass without end.
int stepToNextBarline(ScoreContext* context, int notRightOf)
{
    std::uint8_t* object = GetCurrentObject(context, 0);
    if (object != nullptr && GetObjectX(object) <= notRightOf)
        object = NextChord(context, 0);
    while (object != nullptr && GetObjectType(object) != OT_SEND &&
           (GetObjectType(object) != OT_BARL || GetObjectX(object) <= notRightOf))
        object = NextChord(context, 0);
    return object != nullptr && GetObjectType(object) == OT_BARL ? GetObjectOffset(context, 0) : -1;
}

// Replaces a pass's barlines by one system barline at the first barline's x
// when it can go in; otherwise they stay. Whether they were replaced.
bool mergePass(ScoreContext* context, const std::array<int, kMaxStaves>& found, int count,
               int first, Renumbering renumbering)
{
    SelectStave(context, 0, first);
    const BarlineRecord pass = *barlineAt(context, found[static_cast<std::size_t>(first)]);
    SelectStave(context, 0, 0);
    const SRect* rect = GetStaveRect(context, 0);
    const int x = std::min(GetObjectX(&pass) + rect->left, rect->right - 1);
    const SPoint page{static_cast<std::int16_t>(x), staveMiddle(context, 0).y};
    std::array<bool, kMaxStaves> freed{};
    for (int i = 0; i < count; ++i)
        freed[static_cast<std::size_t>(i)] = found[static_cast<std::size_t>(i)] >= 0;
    if (!barlineFits(context, page, freed))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!freed[static_cast<std::size_t>(i)])
            continue;
        SelectStave(context, 0, i);
        removeBarline(context, found[static_cast<std::size_t>(i)]);
    }
    SelectStave(context, 0, 0);
    if (insertBarline(context, page, pass.m_bKind, renumbering) < 0)
        return true;
    for (int i = 0; i < count; ++i) {
        SelectStave(context, 0, i);
        std::uint8_t* object = GetCurrentObject(context, 0);
        if (object == nullptr || GetObjectType(object) != OT_BARL)
            continue;
        auto* barline = reinterpret_cast<BarlineRecord*>(object);
        barline->m_bRepeats = pass.m_bRepeats;
        barline->m_bRepeatValue = pass.m_bRepeatValue;
    }
    return true;
}

// The passes over the system's barlines, one barline of every stave each;
// whether a pass's barlines were replaced.
bool alignPasses(ScoreContext* context, bool relayout, Renumbering renumbering)
{
    bool changed = false;
    const SystemGaps gaps(context);
    const int count = std::min(gaps.count, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        SelectStave(context, 0, i);
        FirstObject(context, 0);
    }
    std::array<int, kMaxStaves> taken;
    taken.fill(INT_MIN);
    int previous = INT_MIN;
    for (;;) {
        std::array<int, kMaxStaves> found;
        found.fill(-1);
        int first = -1;
        for (int i = 0; i < count; ++i) {
            const auto n = static_cast<std::size_t>(i);
            SelectStave(context, 0, i);
            found[n] = stepToNextBarline(context, std::max(previous, taken[n]));
            if (found[n] < 0)
                continue;
            first = first < 0 ? i : first;
            if (relayout)
                reachAtRelayout(barlineAt(context, found[n])->m_Header.m_rcBox, gaps, i, found[n],
                                staveHeight(context));
        }
        if (first < 0)
            return changed;
        SelectStave(context, 0, first);
        previous = GetObjectX(barlineAt(context, found[static_cast<std::size_t>(first)]));
        if (!relayout)
            changed |= mergePass(context, found, count, first, renumbering);
        for (int i = 0; i < count; ++i) {
            SelectStave(context, 0, i);
            if (const std::uint8_t* object = GetCurrentObject(context, 0); object != nullptr)
                taken[static_cast<std::size_t>(i)] = GetObjectX(object);
        }
    }
}

int insertBarline(ScoreContext* context, SPoint page, int kind, Renumbering renumbering)
{
    if (GetCursorLevel(context, 0) < SL_STAVE || !barlineFits(context, page, {}))
        return -1;
    const int caller = GetStaveIndex(context, 0);
    const SystemGaps gaps(context);
    std::array<PlacedBarline, kMaxStaves> placed{};
    for (int i = 0; i < gaps.count; ++i) {
        SelectStave(context, 0, i);
        placed[static_cast<std::size_t>(i)] = insertOne(context, gaps, page, kind);
        if (placed[static_cast<std::size_t>(i)].offset >= 0)
            continue;
        // A stave that could not take it: the others give theirs back.
        for (int j = 0; j < i; ++j) {
            SelectStave(context, 0, j);
            removeBarline(context, placed[static_cast<std::size_t>(j)].offset);
        }
        SelectStave(context, 0, caller);
        return -1;
    }
    SelectStave(context, 0, caller);
    if (renumbering == Renumbering::Each)
        RenumberMeasures(context, GetScorePartIndex(context, 0));
    IMidiLink* link = GetMidiLink();
    if (link != nullptr) {
        for (int i = 0; i < gaps.count; ++i) {
            SelectStave(context, 0, i);
            link->RefreshMidiMeasure(context, 0, placed[static_cast<std::size_t>(i)].offset);
            link->RefreshMidiMeasure(context, 0, placed[static_cast<std::size_t>(i)].measureStart);
        }
        SelectStave(context, 0, caller);
    }
    FindObjectFromX(context, 0, page.x - GetStaveRect(context, 0)->left);
    if (link != nullptr && renumbering == Renumbering::Each)
        link->RebuildBarMap(FindHeaderOfVersion(context), context);
    return placed[static_cast<std::size_t>(caller)].offset;
}

int deleteBarline(ScoreContext* context, SPoint page, Renumbering renumbering)
{
    std::array<int, kMaxStaves> offsets{};
    if (GetCursorLevel(context, 0) < SL_STAVE || !barlinesUnder(context, page, offsets))
        return -1;
    const int caller = GetStaveIndex(context, 0);
    for (int i = 0; i < GetStaveCount(context, 0); ++i) {
        SelectStave(context, 0, i);
        const int offset = offsets[static_cast<std::size_t>(i)];
        int measureStart = offset - 1;
        FindMeasureStart(GetScoreCursor(context, 0)->m_pStave, measureStart);
        removeBarline(context, offset);
        if (IMidiLink* link = GetMidiLink())
            link->RefreshMidiMeasure(context, 0, measureStart);
    }
    SelectStave(context, 0, caller);
    if (renumbering == Renumbering::Each)
        RenumberMeasures(context, GetScorePartIndex(context, 0));
    FindObjectFromX(context, 0, page.x - GetStaveRect(context, 0)->left);
    if (IMidiLink* link = GetMidiLink(); link != nullptr && renumbering == Renumbering::Each)
        link->RebuildBarMap(FindHeaderOfVersion(context), context);
    return GetObjectOffset(context, 0);
}

// Deletes the barlines of cursor 0's system closer than two units and merges
// its barline passes, cursor 0 back on its stave; `changed` set when a
// barline went in or out. -1 when the cursor is above the system.
int mergeSystemBarlines(ScoreContext* context, bool relayout, Renumbering renumbering,
                        bool& changed)
{
    const int level = GetCursorLevel(context, 0);
    if (level < SL_SYSTEM)
        return -1;
    const int caller = level >= SL_STAVE ? GetStaveIndex(context, 0) : 0;
    if (SelectStave(context, 0, 0) == 0)
        return 0;
    while (removeOneCloseBarline(context, renumbering))
        changed = true;
    changed |= alignPasses(context, relayout, renumbering);
    SelectStave(context, 0, caller);
    return 0;
}

} // namespace

bool IsRepeatStartKind(int kind)
{
    return isOneOf(kind, {134, 136, 138, 139, 140, 143, 145});
}

bool IsRepeatEndKind(int kind)
{
    return isOneOf(kind, {135, 137, 138, 139, 140, 144, 145});
}

int GapAboveFirstStave(ScoreContext* context)
{
    const SRect* system = GetSystemRect(context, 0);
    const int caller = GetStaveIndex(context, 0);
    if (system == nullptr || SelectStave(context, 0, 0) == 0)
        return 0;
    const int gap = std::max(GetStaveRect(context, 0)->top - system->top, 0);
    if (caller >= 0)
        SelectStave(context, 0, caller);
    return gap;
}

int InsertBarlineAt(ScoreContext* context, SPoint page, int kind)
{
    return insertBarline(context, page, kind, Renumbering::Each);
}

int ChangeBarlineAt(ScoreContext* context, SPoint page, int kind)
{
    std::array<int, kMaxStaves> offsets{};
    if (GetCursorLevel(context, 0) < SL_STAVE || !barlinesUnder(context, page, offsets))
        return -1;
    const int caller = GetStaveIndex(context, 0);
    for (int i = 0; i < GetStaveCount(context, 0); ++i) {
        SelectStave(context, 0, i);
        const int offset = offsets[static_cast<std::size_t>(i)];
        BarlineRecord* barline = barlineAt(context, offset);
        barline->m_bKind = static_cast<std::uint8_t>(kind);
        if (IMidiLink* link = GetMidiLink())
            link->SetVoiceEventFlags(FindHeaderOfVersion(context), context,
                                     barlineRequest(context, *barline, offset),
                                     barline->m_wMidiHandle);
    }
    SelectStave(context, 0, caller);
    renumberAndRebuild(context);
    return offsets[static_cast<std::size_t>(caller)];
}

int DeleteBarlineAt(ScoreContext* context, SPoint page)
{
    return deleteBarline(context, page, Renumbering::Each);
}

int MergeCloseBarlines(ScoreContext* context, bool relayout)
{
    bool changed = false;
    return mergeSystemBarlines(context, relayout, Renumbering::Each, changed);
}

int MergeCloseBarlinesUnnumbered(ScoreContext* context, bool relayout, bool& changed)
{
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    const int result = mergeSystemBarlines(context, relayout, Renumbering::Deferred, changed);
    RestoreCursor(context, 0, mark);
    return result;
}

int MergeCloseBarlinesIn(ScoreContext* context, int level, bool relayout)
{
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    int result = -1;
    if (level == SL_SYSTEM) {
        result = MergeCloseBarlines(context, relayout);
        RenumberMeasures(context, GetScorePartIndex(context, 0));
        RestoreCursor(context, 0, mark);
        return result;
    }
    const bool everyPart = level == SL_SCORE;
    const int firstPart = everyPart ? 0 : GetScorePartIndex(context, 0);
    const int lastPart = everyPart ? GetScorePartCount(context) - 1 : firstPart;
    bool changed = false;
    for (int part = std::max(firstPart, 0); firstPart >= 0 && part <= lastPart; ++part) {
        ResetCursor(context, 0);
        if (SelectScorePart(context, 0, part) == 0)
            continue;
        for (int page = 0; page < GetPageCount(context, 0); ++page) {
            SelectPage(context, 0, page);
            for (int system = 0; system < GetSystemCount(context, 0); ++system) {
                SelectSystem(context, 0, system);
                result &= mergeSystemBarlines(context, relayout, Renumbering::Deferred, changed);
            }
        }
        RenumberMeasures(context, part);
    }
    if (IMidiLink* link = GetMidiLink(); link != nullptr && changed)
        link->RebuildBarMap(FindHeaderOfVersion(context), context);
    RestoreCursor(context, 0, mark);
    return result;
}
