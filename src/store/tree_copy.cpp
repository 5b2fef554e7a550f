/*
 * Copies parts of a score tree from one version to another, reading through the source's cursor 3
 * and writing through the target's cursor 0. The node functions insert one node and then fill in
 * what the insertion did not take; the tree functions do this for a node and then descend through
 * copyChildren, from score part to page to system to stave. At the bottom MoveStaveHandle enters
 * the same stave block in the target, so both trees then refer to it. Both cursors move during a
 * copy, and a failure below ends the whole descent with 0.
 */
#include "tree_copy.h"

#include "score_cursor.h"
#include "score_header.h"
#include "tree_insert.h"
#include "tree_nodes.h"

#include <cstring>

namespace
{

constexpr int kTarget = 0;
constexpr int kSource = 3;

// A cursor that stands too deep is refused as well unless `orDeeper` is set, because copyChildren
// has to start from the parent's own level.
ScoreCursor* sourceAt(ScoreContext* source, int level, bool orDeeper = false)
{
    ScoreCursor* c = GetScoreCursor(source, kSource);
    if (c == nullptr || c->m_nLevel < level || (!orDeeper && c->m_nLevel != level))
        return nullptr;
    return c;
}

// Copies every child of the source node (cursor 3 one level above `depth`)
// into the node just made in the target (cursor 0), each after the previous.
template <typename CopyChild> int copyChildren(ScoreContext* source, int depth, CopyChild copyChild)
{
    // The first child goes in at 0 and later ones at kSelectNext, so the copies keep the source's
    // order. `copyChild` reads whichever child this loop has just selected in cursor 3.
    for (int where = 0; SelectAtDepth(source, kSource, depth, kSelectNext) != 0;
         where = kSelectNext) {
        // Children copied before a failure stay in the target, so a caller that gets 0 may hold a
        // partial tree.
        if (copyChild(where) == 0)
            return 0;
    }
    return 1;
}

} // namespace

int CopyScorePartNode(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source)
{
    const ScoreCursor* from = sourceAt(source, SL_SCOREPART);
    if (from == nullptr || target == nullptr)
        return 0;
    const ScorePart& part = *from->m_pScorePart;
    if (InsertScorePart(header, target, where, part.m_szName, part.m_szAbbrev) == 0)
        return 0;
    // The insertion leaves the new node selected in cursor 0, and that is how the copy is reached
    // to fill in the remaining fields.
    ScorePart& copy = *target->m_aCursors[kTarget].m_pScorePart;
    copy.m_Format = part.m_Format;
    copy.m_Master = part.m_Master;
    std::memcpy(copy.m_aParts, part.m_aParts, sizeof copy.m_aParts);
    std::memcpy(copy.m_aMidi, part.m_aMidi, sizeof copy.m_aMidi);
    copy.m_bFlags = part.m_bFlags;
    std::memcpy(copy.m_abKept, part.m_abKept, sizeof copy.m_abKept);
    copy.m_bFlags2 = part.m_bFlags2;
    copy.m_wWord = part.m_wWord;
    copy.m_bHeaderVisibility = part.m_bHeaderVisibility;
    // The titles belong to the version and not to the part, yet they travel with each part copied.
    std::memcpy(target->m_szTitle, source->m_szTitle, sizeof target->m_szTitle);
    std::memcpy(target->m_szSubtitle, source->m_szSubtitle, sizeof target->m_szSubtitle);
    return 1;
}

int CopyPageNode(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source)
{
    // One page may be copied while the cursor stands on something inside it, since only the page's
    // own fields are read.
    const ScoreCursor* from = sourceAt(source, SL_PAGE, true);
    if (from == nullptr || InsertPage(header, target, where) == 0)
        return 0;
    ScorePage& copy = *target->m_aCursors[kTarget].m_pPage;
    copy.m_Format = from->m_pPage->m_Format;
    std::memcpy(copy.m_szName, from->m_pPage->m_szName, sizeof copy.m_szName);
    copy.m_wTag = from->m_pPage->m_wTag;
    copy.m_abKept[0] = from->m_pPage->m_abKept[0];
    return 1;
}

int CopySystemNode(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source)
{
    const ScoreCursor* from = sourceAt(source, SL_SYSTEM);
    if (from == nullptr || InsertSystem(header, target, where, from->m_pSystem->m_rcSystem) == 0)
        return 0;
    ScoreSystem& copy = *target->m_aCursors[kTarget].m_pSystem;
    copy.m_StaffTable = from->m_pSystem->m_StaffTable;
    copy.m_abKept[0] = from->m_pSystem->m_abKept[0];
    return 1;
}

// The handle stays in the source tree too. A change made in the block shows in both trees, and the
// block may be freed only when no tree uses it any more.
int MoveStaveHandle(ScoreContext* target, int where, ScoreContext* source)
{
    const ScoreCursor* from = sourceAt(source, SL_STAVE);
    if (from == nullptr || GetCursorLevel(target, kTarget) < SL_SYSTEM)
        return 0;
    return InsertTreeNode(target, CD_STAVE, where, 0, from->m_ahBlock[CD_STAVE]) ? 1 : 0;
}

int CopySystemTree(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source)
{
    if (CopySystemNode(header, target, where, source) == 0)
        return 0;
    return copyChildren(source, CD_STAVE,
                        [&](int at) { return MoveStaveHandle(target, at, source); });
}

int CopyPageTree(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source)
{
    // CopyPageNode alone would accept a deeper cursor; the walk over the systems needs one exactly
    // at the page.
    if (sourceAt(source, SL_PAGE) == nullptr || CopyPageNode(header, target, where, source) == 0)
        return 0;
    return copyChildren(source, CD_SYSTEM,
                        [&](int at) { return CopySystemTree(header, target, at, source); });
}

int CopyScorePartTree(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source)
{
    if (CopyScorePartNode(header, target, where, source) == 0)
        return 0;
    return copyChildren(source, CD_PAGE,
                        [&](int at) { return CopyPageTree(header, target, at, source); });
}

void CopyScoreSettings(ScoreContext* target, ScoreContext* source)
{
    if (target == nullptr || source == nullptr)
        return;
    ResetCursor(source, kSource);
    ResetCursor(target, kTarget);
    target->m_Templates = source->m_Templates;
    target->m_StaffTypes = source->m_StaffTypes;
    target->m_Format = source->m_Format;
    std::memcpy(target->m_szTitle, source->m_szTitle, sizeof target->m_szTitle);
    std::memcpy(target->m_szSubtitle, source->m_szSubtitle, sizeof target->m_szSubtitle);
    target->m_nTempo = source->m_nTempo;
    target->m_nBeatUnit = source->m_nBeatUnit;

    // The target's own controller data is released before its handle is overwritten, or that block
    // would be lost.
    FreeControllerData(target);
    HBLOCK handle = 0;
    std::uint8_t* address = nullptr;
    // Success with a null handle means that the source has no controller data. Then, as after a
    // failed copy, the three fields stay as FreeControllerData left them.
    if (DuplicateBlock(handle, address, source->m_hControllerData, source->m_pControllerData,
                       source->m_nControllerLength) &&
        handle != 0) {
        target->m_hControllerData = handle;
        target->m_pControllerData = address;
        target->m_nControllerLength = source->m_nControllerLength;
    }
    target->m_Midi = source->m_Midi;

    for (int cursor = 0; cursor < kCursorCount; ++cursor)
        ResetCursor(target, cursor);
}

// The caller owns the new block and its lock. With a null `sourceAddress` the source is locked
// only for the duration of the copy; otherwise the caller's lock is used and left alone.
int DuplicateBlock(HBLOCK& outHandle, std::uint8_t*& outAddress, HBLOCK source,
                   const std::uint8_t* sourceAddress, std::size_t bytes)
{
    outHandle = 0;
    outAddress = nullptr;
    if (source == 0 || bytes == 0)
        return 1;
    const HBLOCK copy = platform::BlockAlloc(bytes);
    auto* address = static_cast<std::uint8_t*>(platform::BlockLock(copy));
    const bool ownLock = sourceAddress == nullptr;
    if (ownLock)
        sourceAddress = static_cast<const std::uint8_t*>(platform::BlockLock(source));
    // The size test keeps the copy from reading past the source when the recorded length is larger
    // than the block.
    if (address == nullptr || sourceAddress == nullptr || platform::BlockSize(source) < bytes) {
        if (ownLock && sourceAddress != nullptr)
            platform::BlockUnlock(source);
        platform::BlockFree(copy);
        return 0;
    }
    std::memcpy(address, sourceAddress, bytes);
    if (ownLock)
        platform::BlockUnlock(source);
    // The outputs are set only after the bytes are in place, so a failure leaves both null.
    outHandle = copy;
    outAddress = address;
    return 1;
}
