// Addressing a staff by its packed position and moving cursors by it.

#include "cursor_guard.h"
#include "score_core.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <array>

namespace
{

// The score part, page, system and stave are numbered 0 to 3 as depths throughout, and arrays of
// four here are indexed by that depth. Cursor 3 is the scratch cursor: stepScorePos puts it back
// after borrowing it, but SelectWholeScorePart leaves it where its walk ended, so no position
// should be kept in it across that call.
constexpr int kWork = 3;
constexpr int kLevelBits[4] = {kPosScorePart, kPosPage, kPosSystem, kPosStave};

// Depth 0 is the top byte and depth 3 the lowest: in 0x01020304 the score part is 1, the page 2,
// the system 3 and the stave 4.
int byteAt(ScorePos position, int depth)
{
    return (position >> (24 - 8 * depth)) & 0xff;
}

// Each index is cut to eight bits, so a negative index from a level that is not selected is packed
// as a byte such as 0xff for -1, and indices above 255 wrap.
ScorePos pack(const int (&bytes)[4])
{
    return (static_cast<ScorePos>(bytes[0] & 0xff) << 24) |
           (static_cast<ScorePos>(bytes[1] & 0xff) << 16) |
           (static_cast<ScorePos>(bytes[2] & 0xff) << 8) | static_cast<ScorePos>(bytes[3] & 0xff);
}

} // namespace

ScorePos CScoreCore::GetScorePos(int cursor) const
{
    int bytes[4];
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        bytes[depth] = GetIndexAtDepth(current(), cursor, depth);
    return pack(bytes);
}

// The cursor's low two bits replace the top two bits of the score part byte: position 0x01020304
// taken from cursor 2 becomes 0x81020304. The score part keeps six bits.
ScorePos CScoreCore::GetTaggedScorePos(int cursor) const
{
    return (GetScorePos(cursor) & 0x3fffffffu) | (static_cast<ScorePos>(cursor & 3) << 30);
}

// The outputs are filled before the cursor is touched, so they hold the four bytes even when the
// selection fails. With cursor -1 the position is just split and the answer is 1. A failure part
// way leaves the cursor on the levels already selected.
int CScoreCore::UnpackScorePos(int* scorePart, int* page, int* system, int* stave,
                               ScorePos position, int cursor)
{
    int* outputs[4] = {scorePart, page, system, stave};
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        if (outputs[depth] != nullptr)
            *outputs[depth] = byteAt(position, depth);
    if (cursor == -1)
        return 1;
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth) {
        // The mask drops the tag bits of GetTaggedScorePos, so a tagged position selects the same
        // staff as a plain one. The score part output above still receives the whole byte.
        const int index =
            depth == CD_SCOREPART ? byteAt(position, depth) & 0x1f : byteAt(position, depth);
        if (SelectAtDepth(current(), cursor, depth, index) == 0)
            return 0;
    }
    return 1;
}

int CScoreCore::CheckScorePos(ScorePos position, int cursor)
{
    return UnpackScorePos(nullptr, nullptr, nullptr, nullptr, position, cursor);
}

// Selects just the levels that differ and returns their bits, so 0 means the cursor already stood
// there. A position in a score part other than this object's is refused before the cursor moves,
// while a refusal inside the loop leaves the upper levels changed.
int CScoreCore::SelectScorePos(int cursor, ScorePos position)
{
    if (byteAt(position, CD_SCOREPART) != m_nScorePart)
        return kPosRefused;
    int mask = 0;
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth) {
        // The index is read afresh at each depth, after the levels above have been selected, so a
        // lower level that changed with its parent is noticed here.
        if (GetIndexAtDepth(current(), cursor, depth) == byteAt(position, depth))
            continue;
        if (SelectAtDepth(current(), cursor, depth, byteAt(position, depth)) == 0)
            return kPosRefused;
        mask |= kLevelBits[depth];
    }
    return mask;
}

int CScoreCore::ComparePos(int cursor, ScorePos position) const
{
    if (byteAt(position, CD_SCOREPART) != m_nScorePart)
        return kPosRefused;
    // The first level that differs decides the answer, and its value includes the bits of the
    // levels below it: another page gives 0x1c0, which contains 0x180 for the system and 0x100 for
    // the stave.
    constexpr int kChanged[4] = {0x1e0, 0x1c0, 0x180, 0x100};
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        if (GetIndexAtDepth(current(), cursor, depth) != byteAt(position, depth))
            return kChanged[depth];
    return 0;
}

int CScoreCore::CopyCursorPosition(int destination, int source, int depth)
{
    if (depth < SL_SCOREPART)
        return depth;
    // Levels are copied from the top down because each selection works inside the one above. The
    // loop ends at the first level deeper than `depth`; a source without a selection at a wanted
    // level gives 0, with the destination already moved as far as it got.
    for (int level = CD_SCOREPART; level <= CD_STAVE && depth >= LevelOfDepth(level); ++level) {
        const int index = GetIndexAtDepth(current(), source, level);
        if (index < 0 || SelectAtDepth(current(), destination, level, index) == 0)
            return 0;
    }
    return depth;
}

// Orders two cursors like words in a dictionary: the first differing level gives the sign,
// negative when `a` comes first. Page 1, system 5 therefore precedes page 2, system 0.
int CScoreCore::CompareCursorPositions(int a, int b, int depth) const
{
    for (int level = CD_SCOREPART; level <= CD_STAVE && depth >= LevelOfDepth(level); ++level) {
        const int difference =
            GetIndexAtDepth(current(), a, level) - GetIndexAtDepth(current(), b, level);
        if (difference != 0)
            return difference;
    }
    return 0;
}

int CScoreCore::StepScorePosBack(ScorePos position, ScorePos* out, bool matchPart, int cursor)
{
    return stepScorePos(position, out, matchPart, cursor, false);
}

int CScoreCore::StepScorePosForward(ScorePos position, ScorePos* out, bool matchPart, int cursor)
{
    return stepScorePos(position, out, matchPart, cursor, true);
}

int CScoreCore::stepScorePos(ScorePos position, ScorePos* out, bool matchPart, int cursor,
                             bool forward)
{
    // The replacement has to come before CheckScorePos, which with cursor -1 would answer 1
    // without selecting anything. A cursor named by the caller is not put back and stays where the
    // step ended, even when the step fails.
    const bool borrowed = cursor == -1;
    if (borrowed)
        cursor = kWork;
    CursorMark saved;
    SaveCursor(current(), cursor, saved);
    int result = 0;
    if (CheckScorePos(position, cursor) != 0) {
        // The part is read while the old system is still selected, since its staff table is out of
        // reach after the move.
        const int part = GetStaffEntryPart(cursor, byteAt(position, CD_STAVE));
        const int stave = byteAt(position, CD_STAVE);
        bool moved;
        if (forward) {
            moved = SelectSystem(cursor, kSelectNext) != 0 ||
                    (SelectPage(cursor, kSelectNext) != 0 && SelectSystem(cursor, 0) != 0);
        } else {
            // Backwards from the first system of a page the step goes to the last system of the
            // page before: from page 2, system 0, with four systems on page 1, it lands on page 1,
            // system 3.
            const int system = GetSystemIndex(cursor);
            moved = system > 0 ? SelectSystem(cursor, system - 1) != 0
                               : GetPageIndex(cursor) > 0 && SelectPage(cursor, -1) != 0 &&
                                     SelectSystem(cursor, GetSystemCount(cursor) - 1) != 0;
        }
        // With `matchPart` the staff is looked up by its part, which may stand at another place in
        // the new system. Otherwise the same stave number is used, and the step fails if the
        // system has too few staves.
        const int entry = !moved                          ? -1
                          : matchPart                     ? FindStaffEntryOfPart(cursor, part)
                          : stave < GetStaveCount(cursor) ? stave
                                                          : -1;
        if (entry >= 0 && SelectStave(cursor, entry) != 0) {
            if (out != nullptr)
                *out = (position & 0xff000000u) |
                       (static_cast<ScorePos>(GetPageIndex(cursor) & 0xff) << 16) |
                       (static_cast<ScorePos>(GetSystemIndex(cursor) & 0xff) << 8) |
                       static_cast<ScorePos>(entry & 0xff);
            result = 1;
        }
    }
    if (borrowed)
        RestoreCursor(current(), cursor, saved);
    return result;
}

int CScoreCore::GetStaffBand(int cursor, SRect& staff, SRect& band)
{
    if (GetCursorLevel(current(), cursor) < SL_STAVE || GetStaveRect(cursor, staff) == 0)
        return 0;
    // GetSystemStaffBands moves the cursor through the neighbouring systems and staves and leaves
    // no stave selected, so the index is noted first and selected again afterwards.
    const int stave = GetStaveIndex(cursor);
    std::array<SRect, kMaxStaves> bands{};
    const int count = GetSystemStaffBands(cursor, bands);
    SelectStave(cursor, stave);
    if (stave >= count)
        return 0;
    band = bands[stave];
    return 1;
}

// A band reaches from the staff above to the staff below, so neighbouring bands overlap in the gap
// between them: with staves at 100-140 and 200-240 the first band ends at 200 and the second
// starts at 140. The cursor comes back on its system with no stave selected.
int CScoreCore::GetSystemStaffBands(int cursor, std::span<SRect> bands)
{
    if (GetCursorLevel(current(), cursor) < SL_SYSTEM)
        return 0;
    const int system = GetSystemIndex(cursor);
    const PageFormat* format = GetEffectivePageFormat(current(), cursor);
    const int width = format ? format->Width() : 0;
    const int height = format ? format->Height() : 0;

    // The systems around are selected once for all the staves.
    SRect probe{};
    int above = 0;
    if (system > 0 && SelectSystem(cursor, system - 1) && GetSystemRect(cursor, probe))
        above = probe.bottom;
    int below = height - 1;
    if (system + 1 < GetSystemCount(cursor) && SelectSystem(cursor, system + 1) &&
        GetSystemRect(cursor, probe))
        below = probe.top;
    // The probes above left the cursor on a neighbouring system; the staves must be read from the
    // original one.
    SelectSystem(cursor, system);

    std::array<SRect, kMaxStaves> staves{};
    const int staveCount = GetStaveCount(cursor);
    int selected = 0;
    while (selected < std::min(staveCount, kMaxStaves) && SelectStave(cursor, selected) &&
           GetStaveRect(cursor, staves[selected]))
        ++selected;
    ::UnselectStave(current(), cursor);
    const int count = std::min(selected, static_cast<int>(bands.size()));
    for (int stave = 0; stave < count; ++stave) {
        const int top = stave > 0 ? staves[stave - 1].bottom : above;
        // `selected` is used here rather than `count`, so a short `bands` span still gets true
        // lower edges. If the walk stopped before the system's last stave, the last band known
        // runs to the page's foot.
        const int bottom = stave + 1 < selected     ? staves[stave + 1].top
                           : stave + 1 < staveCount ? height - 1
                                                    : below;
        SetSRect(bands[stave], 0, top, width, bottom);
    }
    return count;
}

int CScoreCore::CountScorePartSystems(int cursor)
{
    CursorMark saved;
    SaveCursor(current(), cursor, saved);
    if (GetCursorLevel(current(), cursor) < SL_SCOREPART)
        return 0;
    int systems = 0;
    // The walk ends at the first page that cannot be selected, which leaves the cursor off its
    // place until RestoreCursor.
    for (int page = 0; SelectPage(cursor, page) != 0; ++page)
        systems += GetSystemCount(cursor);
    RestoreCursor(current(), cursor, saved);
    return systems;
}

int CScoreCore::HasPageImages(int cursor)
{
    const CCursorGuard guard(this, cursor, false);
    if (GetCursorLevel(current(), cursor) < SL_SCOREPART)
        return 0;
    for (int page = 0; SelectPage(cursor, page) != 0; ++page) {
        const char* name = GetPageName(current(), cursor);
        if (name != nullptr && name[0] != '\0')
            return 1;
    }
    return 0;
}

int CScoreCore::SelectWholeScorePart(int cursor, bool set)
{
    // The part is read before the work cursor is reset, so the call also works when `cursor` is
    // the work cursor itself.
    const int part = GetScorePartIndex(cursor);
    ResetCursor(current(), kWork);
    if (part < 0 || SelectScorePart(kWork, part) == 0)
        return 0;
    auto mark = [set](std::uint8_t& leadingByte) {
        leadingByte = set ? leadingByte | kNodeSelected : leadingByte & ~kNodeSelected;
    };
    // The reference stays on the cursor, while its page and system pointers are read again after
    // each selection. Staves are not marked; the flag goes to the score part, its pages and their
    // systems.
    ScoreCursor& work = current()->m_aCursors[kWork];
    mark(work.m_pScorePart->m_bFlags);
    for (int page = 0; SelectPage(kWork, page) != 0; ++page) {
        mark(work.m_pPage->m_abKept[0]);
        for (int system = 0; SelectSystem(kWork, system) != 0; ++system)
            mark(work.m_pSystem->m_abKept[0]);
    }
    return 1;
}

// With a start measure of 5, measure 0 is displayed as 5, and FromDisplayMeasureNumber turns 5
// back into 0. Without a context both return the number unchanged.
int CScoreCore::ToDisplayMeasureNumber(int measure) const
{
    return m_pContext ? measure + m_pContext->m_nStartMeasure : measure;
}

int CScoreCore::FromDisplayMeasureNumber(int measure) const
{
    return m_pContext ? measure - m_pContext->m_nStartMeasure : measure;
}
