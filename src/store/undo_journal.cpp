/*
 * Keeps the undo and redo journal of a score in rings held by ScoreHeader: action codes, stave
 * snapshots, cursor sets, whole-score files and score versions. The action ring leads, and each
 * code in it tells which other ring has to move with it. InitUndoBaseline comes first; an edit is
 * then recorded as a before state, a cursor set where the kind needs one, and an after state. Undo
 * walks the codes backwards and writes the before state, Redo walks forwards and writes the after
 * state. Recording first discards what could be redone, and a full ring makes room by dropping its
 * oldest actions.
 */
#include "undo_journal.h"

#include "locked_node.h"
#include "midi_link.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_header.h"
#include "score_heads.h"
#include "stave_block.h"
#include "stave_cursors.h"
#include "stave_files.h"
#include "tree_copy.h"
#include "tree_free.h"
#include "undo_hooks.h"

#include <cstring>

namespace
{

// Stave recording reads this cursor and writeSnapshot moves it to the stave it writes, so code
// that needs its old place must save and restore it, as JournalStaveOrSystem does.
constexpr int kCursor0 = 0;

bool dropOldest(ScoreHeader* h);

int stepUp(int index, int ring)
{
    return (index + 1) % ring;
}
// Adding the ring size first keeps the value from going negative: index 0 in a ring of 8 gives (0
// + 8 - 1) % 8 = 7.
int stepDown(int index, int ring)
{
    return (index + ring - 1) % ring;
}
// How many steps `index` lies after `oldest` in a ring.
int after(int index, int oldest, int ring)
{
    // With oldest 6 and index 1 in a ring of 8 this is (1 - 6 + 8) % 8 = 3. Distances must be
    // compared this way, since raw indices lose their order once the ring wraps.
    return (index - oldest + ring) % ring;
}

std::uint16_t& action(ScoreHeader* h, int index)
{
    return h->m_awActions[index];
}
std::uint16_t currentCode(ScoreHeader* h)
{
    return h->m_awActions[h->m_Actions.m_nCurrent];
}

// The entry directly after the oldest slot is the floor and cannot be undone: with oldest 3 and
// current 4, undo is off, and with current 5 it is on. Redo is on whenever entries lie after the
// current one. Call this after each change to the action ring, because CanUndo and CanRedo merely
// return the stored results.
void recompute(ScoreHeader* h)
{
    h->m_nCanUndo = h->m_Actions.m_nCurrent != stepUp(h->m_Actions.m_nOldest, kActionRing);
    h->m_nCanRedo = h->m_Actions.m_nCurrent != h->m_Actions.m_nNewest;
}

bool hasRedo(const RingIndices& ring)
{
    return ring.m_nCurrent != ring.m_nNewest;
}
// Both switches must be on. JournalCurrentStave, JournalLevel and JournalEdit ask this;
// JournalScoreSnapshot, JournalStave and JournalNewVersion do not, so their callers decide for
// themselves.
bool recording(const ScoreHeader* h)
{
    return h->m_nUndoEnabled != 0 && h->m_nRecordGate != 0;
}

// The result changes when a version step moves m_nActiveSlot, so fetch it again after undoVersion
// or redoVersion instead of keeping the old pointer, as undoScore does before its rebuild.
ScoreContext* active(ScoreHeader* h)
{
    return h->m_apVersions[h->m_nActiveSlot];
}

// Appends an action code after the current entry.
void appendAction(ScoreHeader* h, std::uint16_t code)
{
    const int next = stepUp(h->m_Actions.m_nCurrent, kActionRing);
    // The oldest slot holds no live entry but marks where the ring begins, so a ring of 8 has room
    // for seven. Reaching it means the ring is full and an old action has to go first.
    if (next == h->m_Actions.m_nOldest)
        dropOldest(h);
    // Newest moves together with current, which makes the added entry the end of the ring. Redo
    // entries must be gone by now, or what they own in the other rings would lose its action.
    h->m_Actions.m_nCurrent = h->m_Actions.m_nNewest = static_cast<std::int16_t>(next);
    action(h, next) = code;
    recompute(h);
}

// ---- Snapshot copies ----------------------------------------------------------------

void freeSnapshot(ScoreHeader* h, int index)
{
    if (h->m_ahSnapshots[index] != 0) {
        // The block may be locked more than once, so it is unlocked until the call reports no lock
        // left, and then freed.
        while (platform::BlockUnlock(h->m_ahSnapshots[index])) {
        }
        platform::BlockFree(h->m_ahSnapshots[index]);
    }
    // The slot is marked empty even if it held nothing, so freeing a slot twice does no harm.
    // JournalStave relies on this when it reuses a slot.
    h->m_ahSnapshots[index] = 0;
    h->m_anSnapshotSlots[index] = -1;
}

// A copy of a stave block, as many bytes as its size word says.
HBLOCK copyStave(HBLOCK stave)
{
    HBLOCK copy = 0;
    // The result stays 0 when the allocation fails, and callers must test for that. Otherwise the
    // caller owns the new block until it puts it in a snapshot slot, where freeSnapshot releases
    // it.
    WithLockedNode<std::uint8_t>(stave, [&copy](std::uint8_t& block) {
        const int size = StaveHeaderOf(&block)->m_nSize;
        copy = platform::BlockAlloc(static_cast<std::size_t>(size));
        if (copy != 0)
            WithLockedNode<std::uint8_t>(copy, [&](std::uint8_t& to) {
                std::memcpy(&to, &block, static_cast<std::size_t>(size));
            });
    });
    return copy;
}

// Selects in the active version's cursor 0 the stave that a saved cursor names.
bool selectSavedPath(ScoreContext* context, int cursor, const ScoreCursor& saved)
{
    CursorMark mark{};
    // Depths below the saved level get -1, meaning nothing is selected there: a cursor saved on a
    // system keeps its part, page and system indices and gets -1 for the stave. The final level
    // test then tells whether the whole saved path still exists.
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        mark.m_anIndex[depth] = saved.m_nLevel >= LevelOfDepth(depth) ? saved.m_anIndex[depth] : -1;
    RestoreCursor(context, cursor, mark);
    return GetCursorLevel(context, cursor) >= saved.m_nLevel;
}

// Writes the snapshot at `index` over the stave that its cursor names, sized as
// the snapshot, and re-converts that stave's MIDI. False when the stave is gone.
bool writeSnapshot(ScoreHeader* h, int index)
{
    ScoreContext* context = active(h);
    const HBLOCK copy = h->m_ahSnapshots[index];
    const ScoreCursor& saved = h->m_aSnapshotCursors[index];
    // Refuses an empty slot and a cursor that was saved above stave level, as happens for the
    // baseline of a score without staves. On success cursor 0 is left on the written stave.
    if (copy == 0 || saved.m_nLevel != SL_STAVE || !selectSavedPath(context, kCursor0, saved))
        return false;
    const HBLOCK stave = context->m_aCursors[kCursor0].m_ahBlock[CD_STAVE];
    // The length comes from the snapshot, because the edit may have made the live stave longer or
    // shorter. The stave is resized before the copy so that all the bytes fit.
    const int size = static_cast<int>(platform::BlockSize(copy));
    if (platform::BlockSize(stave) != static_cast<std::size_t>(size) &&
        !ResizeSelectedStave(stave, size))
        return false;
    WithLockedNode<std::uint8_t>(copy, [&](std::uint8_t& from) {
        // The target address is read from the cursor here, after any resize, and not kept from
        // before it.
        std::memcpy(context->m_aCursors[kCursor0].m_pStave, &from, static_cast<std::size_t>(size));
    });
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, kCursor0, saved.m_anIndex[CD_STAVE],
                              saved.m_anIndex[CD_SYSTEM], saved.m_anIndex[CD_PAGE],
                              saved.m_anIndex[CD_SCOREPART]);
    return true;
}

void rebuildMidi(ScoreContext* context, int cursor)
{
    if (IMidiLink* link = GetMidiLink())
        link->RebuildMidi(context, cursor, 0);
}

// ---- Versions -----------------------------------------------------------------------

void freeVersionSlot(ScoreHeader* h, int slot)
{
    // FreeVersion takes its slot from this field instead of a parameter, so the field must be set
    // right before the call. The file is deleted just for slots inside the version ring, as the
    // name array is indexed by ring slot.
    h->m_nSlotToFree = static_cast<std::int16_t>(slot);
    if (slot < kVersionRing)
        DeleteStaveFile(h->m_aszVersionFiles[slot]);
    FreeVersion(h);
}

// Saves a version's staves again under its slot's file name. The snapshot the
// name held is removed only once the new one is kept: a failure leaves both
// as they were, and a success leaves no snapshot behind that nothing names.
bool resaveVersion(ScoreContext* context, char* name)
{
    char saved[kPathLength];
    if (SaveStavesOfContext(context, saved) == 0)
        return false;
    DeleteStaveFile(name);
    // The whole buffer is copied, not just the text, so name must point to at least kPathLength
    // bytes.
    std::memcpy(name, saved, sizeof saved);
    return true;
}

// Selects cursors 0 and 1 of a version on cursor 0's score part, page and
// system, stave 0.
void settleCursors(ScoreContext* context)
{
    CursorMark mark{};
    SaveCursor(context, kCursor0, mark);
    mark.m_anIndex[CD_STAVE] = 0;
    for (int cursor : {0, 1})
        RestoreCursor(context, cursor, mark);
}

void clearSelection(ScoreContext* context)
{
    if (IUndoHooks* hooks = GetUndoHooks())
        hooks->SetSelectionFlags(context, SL_SCORE, false);
}

// ---- Undo and redo steps ------------------------------------------------------------

int snapshotAfterOldest(ScoreHeader* h)
{
    return after(h->m_Snapshots.m_nCurrent, h->m_Snapshots.m_nOldest, kSnapshotRing);
}
int cursorSetAfterOldest(ScoreHeader* h)
{
    return after(h->m_CursorSets.m_nCurrent, h->m_CursorSets.m_nOldest, kCursorSetRing);
}
int actionAfterOldest(ScoreHeader* h)
{
    return after(h->m_Actions.m_nCurrent, h->m_Actions.m_nOldest, kActionRing);
}

// A new newest entry after the current one, which becomes current too.
void pushNewest(RingIndices& ring, int size)
{
    ring.m_nCurrent = ring.m_nNewest = static_cast<std::int16_t>(stepUp(ring.m_nCurrent, size));
}

// Forgets the newest entry; a current index past it follows it back.
void popNewest(RingIndices& ring, int size)
{
    // The ring must hold an entry, or newest would wrap below oldest and look like a nearly full
    // ring. With oldest 0, newest 5 and current 5, both become 4; with current 3, only newest
    // moves.
    ring.m_nNewest = static_cast<std::int16_t>(stepDown(ring.m_nNewest, size));
    if (after(ring.m_nCurrent, ring.m_nOldest, size) > after(ring.m_nNewest, ring.m_nOldest, size))
        ring.m_nCurrent = ring.m_nNewest;
}

// Moves a ring's current index by one step.
void moveCurrent(RingIndices& ring, int size, int by)
{
    // There is no check against oldest or newest here; callers test the distance or the next code
    // first. Adding size keeps a step of -1 from index 0 positive.
    ring.m_nCurrent = static_cast<std::int16_t>((ring.m_nCurrent + size + by) % size);
}
void snapshotBack(ScoreHeader* h)
{
    moveCurrent(h->m_Snapshots, kSnapshotRing, -1);
}
void snapshotForward(ScoreHeader* h)
{
    moveCurrent(h->m_Snapshots, kSnapshotRing, 1);
}
void actionBack(ScoreHeader* h)
{
    moveCurrent(h->m_Actions, kActionRing, -1);
}
void actionForward(ScoreHeader* h)
{
    moveCurrent(h->m_Actions, kActionRing, 1);
}
void cursorSetBack(ScoreHeader* h)
{
    moveCurrent(h->m_CursorSets, kCursorSetRing, -1);
}
void cursorSetForward(ScoreHeader* h)
{
    moveCurrent(h->m_CursorSets, kCursorSetRing, 1);
}
void tempBack(ScoreHeader* h)
{
    moveCurrent(h->m_TempFiles, kTempFileRing, -1);
}
void tempForward(ScoreHeader* h)
{
    moveCurrent(h->m_TempFiles, kTempFileRing, 1);
}

// Writes back the bracketed group that ends at the current entry (a marker),
// going backwards, and leaves the current entry before its opening marker.
void writeGroupBackwards(ScoreHeader* h)
{
    // For marker, stave, stave, marker at actions 3 to 6 and current 6, the stave at 5 is written,
    // then the one at 4, then the marker at 3 is matched and current ends at 2. The snapshot ring
    // goes back by two.
    const std::uint16_t marker = currentCode(h);
    actionBack(h);
    while (currentCode(h) == UA_STAVE) {
        // The result is not used: a stave that is gone is passed over, but both rings still move,
        // which keeps each stave action paired with its snapshot.
        writeSnapshot(h, h->m_Snapshots.m_nCurrent);
        snapshotBack(h);
        actionBack(h);
    }
    if (currentCode(h) == marker)
        actionBack(h);
}

// Steps over the bracketed group that starts after the current entry, without
// writing; or writes it when `write` is set.
void passGroupForward(ScoreHeader* h, bool write)
{
    // The mirror of writeGroupBackwards: from current 2 it goes onto the marker at 3, over the
    // staves at 4 and 5, and ends on the closing marker at 6. Here the snapshot index moves before
    // the write, since it rests on the last snapshot already passed.
    const std::uint16_t marker = action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing));
    actionForward(h);
    while (action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing)) == UA_STAVE &&
           h->m_Actions.m_nCurrent != h->m_Actions.m_nNewest) {
        actionForward(h);
        snapshotForward(h);
        if (write)
            writeSnapshot(h, h->m_Snapshots.m_nCurrent);
    }
    if (action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing)) == marker)
        actionForward(h);
}

// Groups on each side of a system-level (one group) or stave-level (two) edit.
int groupsPerSide(std::uint16_t code)
{
    // A stave-level edit records the cursor's system and the one after it, so each side is two
    // bracketed groups with four markers. Recording, undo, redo and cancelling must all agree on
    // this number.
    return code == UA_STAVE_GROUP ? 2 : 1;
}

void restoreCursorSet(ScoreHeader* h, int set)
{
    ScoreContext* context = active(h);
    for (int cursor = 0; cursor < 3; ++cursor)
        selectSavedPath(context, cursor, h->m_aCursorSets[set][cursor]);
}

bool undoVersion(ScoreHeader* h);

// Undoes a finished stave edit, which lies in the action ring as before stave, cursor set, after
// stave. With these at 4, 5 and 6 and their snapshots at 7 and 8, snapshot 7 is written, and the
// rings end at action 3 and snapshot 6.
bool undoStaveEdit(ScoreHeader* h)
{
    const int cur = h->m_Actions.m_nCurrent;
    const int before1 = stepDown(cur, kActionRing);
    const int before2 = stepDown(before1, kActionRing);
    const int firstDone = stepUp(h->m_Actions.m_nOldest, kActionRing);
    // The pattern is checked in full before anything moves. If either earlier part is the first
    // entry after the oldest slot, the edit may reach down to the floor of the journal and is
    // refused.
    if (action(h, before1) != UA_CURSORS || action(h, before2) != UA_STAVE ||
        before1 == firstDone || before2 == firstDone || snapshotAfterOldest(h) < 3 ||
        cursorSetAfterOldest(h) < 2)
        return false;
    snapshotBack(h);
    if (!writeSnapshot(h, h->m_Snapshots.m_nCurrent)) {
        // Puts the snapshot index back, so a refused step leaves the rings as they were.
        snapshotForward(h);
        return false;
    }
    snapshotBack(h);
    cursorSetBack(h);
    h->m_Actions.m_nCurrent = static_cast<std::int16_t>(stepDown(before2, kActionRing));
    return true;
}

bool undoGroups(ScoreHeader* h)
{
    // The code is kept because the steps below change the current entry, while the number of
    // groups and the choice of hooks depend on where the walk began.
    const std::uint16_t code = currentCode(h);
    // This first walk covers the after side and brings both rings back to the cursor set. The
    // second walk, past the cursor set, writes the before side, whose contents are the ones that
    // remain.
    for (int i = 0; i < groupsPerSide(code); ++i)
        writeGroupBackwards(h);
    if (currentCode(h) != UA_CURSORS)
        return false;
    actionBack(h);
    cursorSetBack(h);
    for (int i = 0; i < groupsPerSide(code); ++i)
        writeGroupBackwards(h);
    ScoreContext* context = active(h);
    rebuildMidi(context, kCursor0);
    if (IUndoHooks* hooks = GetUndoHooks(); hooks != nullptr && code == UA_SYSTEM_GROUP) {
        hooks->MergeCloseBarlines(context, true);
        hooks->RenumberMeasures(context);
    }
    clearSelection(context);
    return true;
}

bool undoVersion(ScoreHeader* h)
{
    // The first version after the oldest slot has nothing before it to go back to.
    if (h->m_nActiveSlot == stepUp(h->m_nOldestSlot, kVersionRing))
        return false;
    const int previous = stepDown(h->m_nActiveSlot, kVersionRing);
    ScoreContext* earlier = h->m_apVersions[previous];
    if (earlier == nullptr)
        return false;
    // The newest version may have changed since its file was written, and redoVersion will load it
    // from that file, so it is saved again now. An older version was saved when JournalNewVersion
    // left it.
    if (h->m_nActiveSlot == h->m_nNewestSlot &&
        !resaveVersion(active(h), h->m_aszVersionFiles[h->m_nActiveSlot]))
        return false;
    // The earlier version's staves may share blocks that later edits changed:
    // its own contents come back from its file, and a file that cannot be
    // loaded refuses the step before anything moves.
    if (LoadStavesOfContext(earlier, h->m_aszVersionFiles[previous]) == 0)
        return false;
    // The hooks get both contexts while the slot still names the version being left; m_nActiveSlot
    // moves right after.
    if (IUndoHooks* hooks = GetUndoHooks())
        hooks->AttachContextToScore(active(h), earlier);
    h->m_nActiveSlot = static_cast<std::int16_t>(previous);
    actionBack(h);
    rebuildMidi(earlier, kCursor0);
    settleCursors(earlier);
    clearSelection(earlier);
    return true;
}

// Reads the whole-score snapshot at `index` back into the active version:
// its staves, then the heads kept beside them.
bool loadScoreSnapshot(ScoreHeader* h, int index)
{
    if (LoadStavesOfContext(active(h), h->m_aszTempFiles[index]) == 0)
        return false;
    PutScoreHeads(*active(h), h->m_aTempHeads[index]);
    return true;
}

// A whole-score edit is two UA_SCORE entries, before and after, each with a file, and possibly a
// version step between them. With actions 5, 6 and 7 and files 3 and 4, file 3 is loaded and the
// rings end at action 4 and file 2.
bool undoScore(ScoreHeader* h)
{
    if (actionAfterOldest(h) <= 2 ||
        after(h->m_TempFiles.m_nCurrent, h->m_TempFiles.m_nOldest, kTempFileRing) <= 2)
        return false;
    const int earlierFile = stepDown(h->m_TempFiles.m_nCurrent, kTempFileRing);
    if (!loadScoreSnapshot(h, earlierFile))
        return false;
    tempBack(h);
    actionBack(h);
    // When a version step lay inside the edit, undoing it makes another version active, so the
    // before snapshot is loaded once more, this time into that version.
    if (currentCode(h) == UA_VERSION && undoVersion(h) && currentCode(h) == UA_SCORE)
        loadScoreSnapshot(h, h->m_TempFiles.m_nCurrent);
    rebuildMidi(active(h), kCursor0);
    tempBack(h);
    actionBack(h);
    return true;
}

// An edit whose after-group was never recorded.
bool undoOpenEdit(ScoreHeader* h)
{
    if (cursorSetAfterOldest(h) == 1 || snapshotAfterOldest(h) == 1)
        return false;
    // The set index is kept before the ring moves back, because the cursors are restored from it
    // after the open edit's entries have been passed.
    const int set = h->m_CursorSets.m_nCurrent;
    cursorSetBack(h);
    actionBack(h);
    // A single before stave is stepped over without being written, whereas groups are written back
    // as they are passed.
    if (currentCode(h) == UA_STAVE) {
        snapshotBack(h);
        actionBack(h);
    } else if (currentCode(h) == UA_SYSTEM_GROUP || currentCode(h) == UA_STAVE_GROUP) {
        for (int i = 0; i < groupsPerSide(currentCode(h)); ++i)
            writeGroupBackwards(h);
        rebuildMidi(active(h), kCursor0);
    }
    restoreCursorSet(h, set);
    // The entry now current belongs to the step before the open edit. A stave is written in place
    // and the rings stay there; groups, a version step or a whole-score edit are undone as
    // complete steps.
    switch (currentCode(h)) {
    case UA_STAVE:
        return writeSnapshot(h, h->m_Snapshots.m_nCurrent);
    case UA_SYSTEM_GROUP:
    case UA_STAVE_GROUP:
        return undoGroups(h);
    case UA_VERSION:
        return undoVersion(h);
    case UA_SCORE:
        return undoScore(h);
    default:
        return true;
    }
}

// Unlike undoVersion, this does not move the action ring. Callers step onto the UA_VERSION entry
// first, and Redo steps back off it when this returns false.
bool redoVersion(ScoreHeader* h)
{
    const int next = stepUp(h->m_nActiveSlot, kVersionRing);
    ScoreContext* later = h->m_apVersions[next];
    if (later == nullptr || LoadStavesOfContext(later, h->m_aszVersionFiles[next]) == 0)
        return false;
    if (IUndoHooks* hooks = GetUndoHooks()) {
        hooks->AttachContextToScore(active(h), later);
        hooks->MergeCloseBarlinesIn(later, SL_SCORE, true);
    }
    h->m_nActiveSlot = static_cast<std::int16_t>(next);
    settleCursors(later);
    rebuildMidi(later, kCursor0);
    return true;
}

bool redoScore(ScoreHeader* h)
{
    // With a single file left ahead, the edit has its before snapshot but no after snapshot, so
    // there is nothing to redo to.
    if (stepUp(h->m_TempFiles.m_nCurrent, kTempFileRing) == h->m_TempFiles.m_nNewest)
        return false;
    // Taken before the ring moves: from file 2 the before snapshot is 3 and the after snapshot is
    // 4. The before file is passed without loading, as the score already has that content.
    const int laterFile = stepUp(stepUp(h->m_TempFiles.m_nCurrent, kTempFileRing), kTempFileRing);
    tempForward(h);
    // Onto the edit's before entry; a structural step taken inside the edit
    // lies between it and the after entry.
    actionForward(h);
    if (action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing)) == UA_VERSION) {
        actionForward(h);
        if (!redoVersion(h))
            return false;
    }
    actionForward(h);
    tempForward(h);
    if (!loadScoreSnapshot(h, laterFile))
        return false;
    rebuildMidi(active(h), kCursor0);
    return true;
}

bool redoAfterGroup(ScoreHeader* h, std::uint16_t code)
{
    // The cursor-set ring moves together with the UA_CURSORS entry, so the two stay paired. The
    // after groups that follow are written, not just passed.
    cursorSetForward(h);
    actionForward(h); // past the 64
    for (int i = 0; i < groupsPerSide(code); ++i)
        passGroupForward(h, true);
    rebuildMidi(active(h), kCursor0);
    return true;
}

} // namespace

// ---- Setting up -----------------------------------------------------------------

int InitUndoBaseline(ScoreHeader* h)
{
    if (h == nullptr || active(h) == nullptr)
        return 0;
    ScoreContext* context = active(h);
    ResetCursor(context, kCursor0);
    // Goes down one depth at a time, choosing index 0, and stops at the first depth that is empty.
    // A score without staves thus leaves the cursor higher up, and the snapshot below is left out
    // without this being an error.
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        if (SelectAtDepth(context, kCursor0, depth, 0) == 0)
            break;
    // The whole-score ring starts two slots above its oldest, as after a
    // dropped before/after pair. Those slots are never loaded (undoScore
    // refuses within two of the oldest; every whole-score edit writes its own
    // before and after), so they hold no snapshot: writing every stave of the
    // score there made each open copy the whole score to disk for nothing.
    RingIndices& temp = h->m_TempFiles;
    DeleteStaveFile(h->m_aszTempFiles[temp.m_nCurrent]);
    pushNewest(temp, kTempFileRing);
    DeleteStaveFile(h->m_aszTempFiles[temp.m_nCurrent]);
    h->m_nCanUndo = h->m_nCanRedo = 0;

    const int snap = h->m_Snapshots.m_nCurrent;
    const ScoreCursor& c = context->m_aCursors[kCursor0];
    if (c.m_nLevel == SL_STAVE) {
        const HBLOCK copy = copyStave(c.m_ahBlock[CD_STAVE]);
        if (copy == 0) {
            ReportStoreAllocationFailure();
            return 0;
        }
        // The old block goes only after the new copy exists, so a failed allocation leaves the
        // slot as it was.
        freeSnapshot(h, snap);
        h->m_ahSnapshots[snap] = copy;
        h->m_anSnapshotSlots[snap] = h->m_nActiveSlot;
    }
    h->m_aSnapshotCursors[snap] = c;
    h->m_aCursorSets[h->m_CursorSets.m_nCurrent][0] = c;
    // Recording is switched on last, so the early return on a failed copy does not open it.
    h->m_nRecordGate = 1;
    h->m_nUndoEnabled = 1;
    return 1;
}

void EnableUndo(ScoreHeader* h, int flag)
{
    if (h != nullptr)
        h->m_nUndoEnabled = flag;
}

void SetUndoGate(ScoreHeader* h, int flag)
{
    if (h != nullptr)
        h->m_nRecordGate = flag;
}

int CanUndo(const ScoreHeader* h)
{
    return h ? h->m_nCanUndo : 0;
}
int CanRedo(const ScoreHeader* h)
{
    return h ? h->m_nCanRedo : 0;
}

// ---- Recording ------------------------------------------------------------------

int JournalScoreSnapshot(ScoreHeader* h)
{
    if (h == nullptr)
        return 0;
    // The staves are saved before the steps that could be redone are
    // dropped: after an Undo the score is mostly those steps' snapshots, so
    // a store keeping blocks once finds nearly every stave already kept
    // instead of copying the whole score again.
    char saved[kPathLength];
    const bool kept = SaveStavesOfContext(active(h), saved) != 0;
    ClearRedo(h);
    if (!kept)
        return 0;
    RingIndices& temp = h->m_TempFiles;
    bool room = !hasRedo(temp);
    // One drop need not free a file slot, because the oldest action may be of another kind, so
    // this repeats until a whole-score pair goes or dropOldest refuses.
    while (room && stepUp(temp.m_nCurrent, kTempFileRing) == temp.m_nOldest)
        room = dropOldest(h);
    if (!room) {
        DeleteStaveFile(saved);
        return 0;
    }
    pushNewest(temp, kTempFileRing);
    // The ring slot now names the file, and dropping the entry or freeing the journal deletes it.
    // Until here the local name was the only one, which is why the refusal above deletes the file
    // itself.
    std::memcpy(h->m_aszTempFiles[temp.m_nCurrent], saved, sizeof saved);
    TakeScoreHeads(*active(h), h->m_aTempHeads[temp.m_nCurrent]);
    appendAction(h, UA_SCORE);
    return 1;
}

// Cursor 0 must stand on the stave that is passed in, because that cursor is stored beside the
// copy and later tells writeSnapshot where to put it back.
int JournalStave(ScoreHeader* h, HBLOCK stave)
{
    if (h == nullptr)
        return 0;
    ClearRedo(h);
    RingIndices& snaps = h->m_Snapshots;
    if (hasRedo(snaps))
        return 0;
    // Drops whole actions until the snapshot ring has a free slot. Several may have to go, as
    // markers and cursor sets at the old end own no snapshot.
    while (stepUp(snaps.m_nCurrent, kSnapshotRing) == snaps.m_nOldest) {
        if (!dropOldest(h))
            return 0;
    }
    const HBLOCK copy = copyStave(stave);
    if (copy == 0) {
        ReportStoreAllocationFailure();
        return 0;
    }
    pushNewest(snaps, kSnapshotRing);
    freeSnapshot(h, snaps.m_nCurrent);
    h->m_ahSnapshots[snaps.m_nCurrent] = copy;
    h->m_anSnapshotSlots[snaps.m_nCurrent] = h->m_nActiveSlot;
    h->m_aSnapshotCursors[snaps.m_nCurrent] = active(h)->m_aCursors[kCursor0];
    // The action is added last, once the snapshot and its cursor are in place, so a failed copy
    // leaves no stave code without its data.
    appendAction(h, UA_STAVE);
    return 1;
}

int JournalCurrentStave(ScoreHeader* h)
{
    if (h == nullptr || !recording(h))
        return 0;
    const ScoreCursor& c = active(h)->m_aCursors[kCursor0];
    return c.m_nLevel == SL_STAVE ? JournalStave(h, c.m_ahBlock[CD_STAVE]) : 0;
}

// Brackets all staves of cursor 0's system with the given code: three staves give marker, stave,
// stave, stave, marker, which is five actions and three snapshots. A result of 0 or less counts as
// failure in JournalEdit.
int JournalLevel(ScoreHeader* h, int code)
{
    if (h == nullptr || !recording(h))
        return 0;
    ScoreContext* context = active(h);
    if (GetCursorLevel(context, kCursor0) != SL_STAVE)
        return 0;
    const int start = GetStaveIndex(context, kCursor0);
    appendAction(h, static_cast<std::uint16_t>(code));
    if (SelectStave(context, kCursor0, 0) == 0)
        return -1;
    // Cursor 0 itself walks the staves, since JournalStave stores that cursor with each copy. The
    // stave it started on is selected again afterwards.
    do {
        JournalStave(h, context->m_aCursors[kCursor0].m_ahBlock[CD_STAVE]);
    } while (SelectStave(context, kCursor0, kSelectNext) != 0);
    SelectStave(context, kCursor0, start);
    appendAction(h, static_cast<std::uint16_t>(code));
    return 1;
}

int JournalStaveOrSystem(ScoreHeader* h, int code)
{
    if (h == nullptr)
        return 0;
    ScoreContext* context = active(h);
    if (GetCursorLevel(context, kCursor0) != SL_STAVE)
        return 0;
    // Any code other than UA_STAVE_GROUP is recorded as a system group, whatever value was passed.
    if (code != UA_STAVE_GROUP)
        return JournalLevel(h, UA_SYSTEM_GROUP);
    CursorMark mark;
    SaveCursor(context, kCursor0, mark);
    int result = JournalLevel(h, UA_STAVE_GROUP);
    // The system after the cursor's, or the first of the next page; at the
    // score part's last system the same one again.
    if (SelectSystem(context, kCursor0, kSelectNext) == 0 &&
        SelectPage(context, kCursor0, kSelectNext) != 0)
        SelectSystem(context, kCursor0, 0);
    // Recording a second group even when no later system exists keeps two groups on each side,
    // which is the number that undo and redo step over.
    if (SelectStave(context, kCursor0, 0) != 0)
        result = JournalLevel(h, UA_STAVE_GROUP);
    RestoreCursor(context, kCursor0, mark);
    return result;
}

// Records the before side of an edit and then the cursors. The after side is recorded by a
// separate call once the edit is made; until then UA_CURSORS is the current entry, and Undo treats
// the edit as open.
int JournalEdit(ScoreHeader* h, int code)
{
    if (h == nullptr || !recording(h))
        return 0;
    ClearRedo(h);
    RingIndices& sets = h->m_CursorSets;
    if (hasRedo(sets))
        return 0;
    // Room is made before the before side is recorded. Recording that side can drop further old
    // entries, but that only moves the oldest end onwards, so the slot stays free.
    while (stepUp(sets.m_nCurrent, kCursorSetRing) == sets.m_nOldest) {
        if (!dropOldest(h))
            return 0;
    }
    ScoreContext* context = active(h);
    if (code == UA_STAVE) {
        if (GetCursorLevel(context, kCursor0) != SL_STAVE ||
            JournalStave(h, context->m_aCursors[kCursor0].m_ahBlock[CD_STAVE]) == 0)
            return 0;
    } else if (JournalStaveOrSystem(h, code) <= 0) {
        return 0;
    }
    pushNewest(sets, kCursorSetRing);
    std::memset(h->m_aCursorSets[sets.m_nCurrent], 0, sizeof h->m_aCursorSets[sets.m_nCurrent]);
    // Cursors 0 to 2 are kept, the same three that restoreCursorSet selects again. Cursor 0 is
    // back in its own place by now, because the group recording restores it.
    for (int cursor = 0; cursor < 3; ++cursor)
        h->m_aCursorSets[sets.m_nCurrent][cursor] = context->m_aCursors[cursor];
    appendAction(h, UA_CURSORS);
    return 1;
}

void CancelJournalEntry(ScoreHeader* h)
{
    // Acts only when the newest entry is also the current one and the journal is not empty, so
    // steps waiting to be redone are not cancelled by mistake.
    if (h == nullptr || h->m_Actions.m_nNewest != h->m_Actions.m_nCurrent ||
        h->m_Actions.m_nCurrent == h->m_Actions.m_nOldest)
        return;
    const std::uint16_t code = currentCode(h);
    // A whole-score entry is taken off here by itself, with its file. DropNewestUndo would also
    // take a version step lying before it.
    if (code == UA_SCORE) {
        RingIndices& temp = h->m_TempFiles;
        DeleteStaveFile(h->m_aszTempFiles[temp.m_nNewest]);
        popNewest(temp, kTempFileRing);
        action(h, h->m_Actions.m_nNewest) = 0;
        popNewest(h->m_Actions, kActionRing);
    } else if (code == UA_CURSORS) {
        DropNewestUndo(h);
        // The cursor set has just been dropped, so the newest entry is now the end of the before
        // side: a stave or a closing marker.
        const int groups = groupsPerSide(action(h, h->m_Actions.m_nNewest));
        const std::uint16_t marker = action(h, h->m_Actions.m_nNewest);
        if (marker == UA_STAVE) {
            DropNewestUndo(h);
        } else if (marker == UA_SYSTEM_GROUP || marker == UA_STAVE_GROUP) {
            // Each group has two markers, so a system group ends after two and a stave group after
            // four. The staves between them are dropped on the way without being counted.
            for (int markers = 0; markers < 2 * groups;) {
                // The code must be compared before the drop, because DropNewestUndo sets the entry
                // to 0.
                if (action(h, h->m_Actions.m_nNewest) == marker)
                    ++markers;
                DropNewestUndo(h);
            }
        }
        h->m_Actions.m_nCurrent = h->m_Actions.m_nNewest;
    }
    recompute(h);
}

ScoreContext* JournalNewVersion(ScoreHeader* h)
{
    if (h == nullptr)
        return nullptr;
    ClearRedo(h);
    ScoreContext* context = active(h);
    // A new version can only follow the newest one. After ClearRedo the active slot should be that
    // one; if not, the request is refused.
    if (context == nullptr || GetCursorLevel(context, kCursor0) < SL_SCORE ||
        h->m_nActiveSlot != h->m_nNewestSlot)
        return nullptr;
    const int next = stepUp(h->m_nActiveSlot, kVersionRing);
    // The oldest slot moves only when a UA_VERSION action is dropped, so every older action in
    // front of that one goes too.
    while (next == h->m_nOldestSlot) {
        if (!dropOldest(h))
            return nullptr;
    }
    // The version being left is saved under its slot's name now, since undoVersion later loads its
    // staves from that file.
    if (!resaveVersion(context, h->m_aszVersionFiles[h->m_nActiveSlot]))
        return nullptr;
    // The new version is made before the ring moves, so a failure leaves the
    // ring as it was.
    const HBLOCK handle = NewScoreContext();
    auto* version = handle ? static_cast<ScoreContext*>(LockScoreBlock(handle)) : nullptr;
    if (version == nullptr) {
        platform::BlockFree(handle);
        return nullptr;
    }
    for (int cursor = 0; cursor < kCursorCount; ++cursor)
        ResetCursor(version, cursor);
    // The header owns the handle and its lock from here on, and FreeVersion releases both. The
    // caller gets a context with its cursors reset, to be filled.
    h->m_ahVersions[next] = handle;
    h->m_apVersions[next] = version;
    h->m_nActiveSlot = h->m_nNewestSlot = static_cast<std::int16_t>(next);
    appendAction(h, UA_VERSION);
    return version;
}

// ---- Stepping -------------------------------------------------------------------

int Undo(ScoreHeader* h, ScoreContext** out)
{
    if (h == nullptr)
        return 0;
    const std::uint16_t code = currentCode(h);
    bool done = false;
    // The first entry after the oldest slot is kept as the floor, matching the test in recompute.
    if (actionAfterOldest(h) > 1) {
        switch (code) {
        case UA_STAVE:
            done = undoStaveEdit(h);
            break;
        case UA_CURSORS:
            done = undoOpenEdit(h);
            break;
        case UA_SYSTEM_GROUP:
        case UA_STAVE_GROUP:
            done = undoGroups(h);
            break;
        case UA_VERSION:
            done = undoVersion(h);
            break;
        case UA_SCORE:
            done = undoScore(h);
            break;
        default:
            actionBack(h);
            done = true;
        }
    }
    if (out != nullptr)
        *out = active(h);
    // After a refusal undo is switched off directly, where recompute would offer the same step
    // again. Redo still follows the ring.
    if (!done) {
        h->m_nCanUndo = 0;
        h->m_nCanRedo = h->m_Actions.m_nCurrent != h->m_Actions.m_nNewest;
        return 0;
    }
    recompute(h);
    return code;
}

// Returns the code of the entry it ends on, not the one it started with, or 0 when nothing was
// redone.
int Redo(ScoreHeader* h, ScoreContext** out)
{
    if (h == nullptr || !hasRedo(h->m_Actions)) {
        if (out != nullptr && h != nullptr)
            *out = active(h);
        return 0;
    }
    const std::uint16_t code = action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing));
    // Testing for the end of the ring first keeps a slot beyond the newest entry from being taken
    // for a real one.
    const auto nextIs = [h](std::uint16_t c) {
        return h->m_Actions.m_nCurrent != h->m_Actions.m_nNewest &&
               action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing)) == c;
    };
    bool done = true;
    switch (code) {
    case UA_VERSION:
        actionForward(h);
        done = redoVersion(h);
        if (!done)
            actionBack(h);
        break;
    case UA_SCORE:
        done = redoScore(h);
        break;
    case UA_CURSORS:
        // A cursor set that is the last entry belongs to an edit with no after side, so there is
        // nothing to write.
        if (stepUp(h->m_Actions.m_nCurrent, kActionRing) == h->m_Actions.m_nNewest) {
            done = false;
            break;
        }
        actionForward(h);
        cursorSetForward(h);
        if (nextIs(UA_STAVE)) {
            actionForward(h);
            snapshotForward(h);
            writeSnapshot(h, h->m_Snapshots.m_nCurrent);
        } else {
            for (int i = 0;
                 i < groupsPerSide(action(h, stepUp(h->m_Actions.m_nCurrent, kActionRing))); ++i)
                passGroupForward(h, true);
        }
        rebuildMidi(active(h), kCursor0);
        break;
    case UA_SYSTEM_GROUP:
    case UA_STAVE_GROUP:
        // The before side is passed without writing, because the score already looks like that;
        // redoAfterGroup then writes the after side behind the cursor set.
        for (int i = 0; i < groupsPerSide(code); ++i)
            passGroupForward(h, false);
        if (nextIs(UA_CURSORS))
            redoAfterGroup(h, code);
        if (IUndoHooks* hooks = GetUndoHooks())
            hooks->RenumberMeasures(active(h));
        break;
    // With before stave, cursor set and after stave at 4, 5 and 6 and current 3, the before stave
    // is passed, the cursors are put back, and the after stave is written, ending at 6. The
    // snapshot index moves two places, undoing what undoStaveEdit did.
    case UA_STAVE:
        actionForward(h);
        snapshotForward(h);
        if (nextIs(UA_CURSORS)) {
            actionForward(h);
            cursorSetForward(h);
            restoreCursorSet(h, h->m_CursorSets.m_nCurrent);
            if (nextIs(UA_STAVE)) {
                actionForward(h);
                snapshotForward(h);
                writeSnapshot(h, h->m_Snapshots.m_nCurrent);
            }
        }
        break;
    default:
        actionForward(h);
    }
    if (out != nullptr)
        *out = active(h);
    recompute(h);
    return done ? currentCode(h) : 0;
}

// ---- Ring maintenance -------------------------------------------------------------

int DropOldestUndo(ScoreHeader* h)
{
    // The code has to be read first, as dropOldest clears it. A result of 0 can mean that nothing
    // was dropped, but group markers give 0 as well, so it is no proof of failure.
    const int code = h != nullptr ? action(h, stepUp(h->m_Actions.m_nOldest, kActionRing)) : 0;
    if (!dropOldest(h))
        return 0;
    return code == UA_SYSTEM_GROUP || code == UA_STAVE_GROUP ? 0 : code;
}

namespace
{

bool dropOldest(ScoreHeader* h)
{
    // Dropping is refused while steps can be redone, which is why the recording functions call
    // ClearRedo before they make room.
    if (h == nullptr || hasRedo(h->m_Actions) || h->m_Actions.m_nCurrent == h->m_Actions.m_nOldest)
        return false; // refused, or only the sentinel is left
    const int entry = stepUp(h->m_Actions.m_nOldest, kActionRing);
    const std::uint16_t code = action(h, entry);
    int removed = 1;
    // The flag is up only while entries are being removed, so each return from here on must clear
    // it, the refusals included.
    h->m_wJournalFlags |= kJournalDroppingOldest;
    switch (code) {
    case UA_VERSION: {
        if (h->m_nActiveSlot != h->m_nNewestSlot) {
            h->m_wJournalFlags &= ~kJournalDroppingOldest;
            return false;
        }
        // The version after the oldest slot can no longer be reached: free it
        // with its file, unless it is the one in use.
        const int dropped = stepUp(h->m_nOldestSlot, kVersionRing);
        if (dropped != h->m_nActiveSlot && h->m_apVersions[dropped] != nullptr) {
            freeVersionSlot(h, dropped);
            h->m_nOldestSlot = static_cast<std::int16_t>(dropped);
        }
        break;
    }
    case UA_SCORE: {
        RingIndices& temp = h->m_TempFiles;
        if (hasRedo(temp)) {
            h->m_wJournalFlags &= ~kJournalDroppingOldest;
            return false;
        }
        // The before and after files go as a pair. From oldest 0, files 1 and 2 are deleted and 2
        // becomes the oldest slot, and two actions are taken off to match.
        for (int i = 0; i < 2; ++i) {
            temp.m_nOldest = static_cast<std::int16_t>(stepUp(temp.m_nOldest, kTempFileRing));
            DeleteStaveFile(h->m_aszTempFiles[temp.m_nOldest]);
        }
        removed = 2;
        break;
    }
    case UA_CURSORS:
        if (hasRedo(h->m_CursorSets)) {
            h->m_wJournalFlags &= ~kJournalDroppingOldest;
            return false;
        }
        h->m_CursorSets.m_nOldest =
            static_cast<std::int16_t>(stepUp(h->m_CursorSets.m_nOldest, kCursorSetRing));
        std::memset(h->m_aCursorSets[h->m_CursorSets.m_nOldest], 0,
                    sizeof h->m_aCursorSets[h->m_CursorSets.m_nOldest]);
        break;
    case UA_STAVE:
        if (hasRedo(h->m_Snapshots)) {
            h->m_wJournalFlags &= ~kJournalDroppingOldest;
            return false;
        }
        h->m_Snapshots.m_nOldest =
            static_cast<std::int16_t>(stepUp(h->m_Snapshots.m_nOldest, kSnapshotRing));
        freeSnapshot(h, h->m_Snapshots.m_nOldest);
        break;
    default:
        break;
    }
    RingIndices& actions = h->m_Actions;
    // Measured before the oldest index moves. With oldest 3, current 4 and two entries to remove,
    // the distance 1 is not above 2, so oldest passes current, and both current and newest are set
    // to the new oldest at 5, leaving the ring empty.
    const bool currentDropped =
        after(actions.m_nCurrent, actions.m_nOldest, kActionRing) <= removed;
    for (int i = 0; i < removed; ++i) {
        action(h, actions.m_nOldest) = 0;
        actions.m_nOldest = static_cast<std::int16_t>(stepUp(actions.m_nOldest, kActionRing));
    }
    action(h, actions.m_nOldest) = 0;
    if (currentDropped)
        actions.m_nCurrent = actions.m_nNewest = actions.m_nOldest;
    h->m_wJournalFlags &= ~kJournalDroppingOldest;
    recompute(h);
    return true;
}

} // namespace

int DropNewestUndo(ScoreHeader* h)
{
    if (h == nullptr || h->m_Actions.m_nNewest == h->m_Actions.m_nOldest)
        return 0;
    h->m_wJournalFlags |= kJournalDroppingNewest;
    const int entry = h->m_Actions.m_nNewest;
    // The active version is spared, since the score is using it; its slot then stays the newest.
    auto dropNewestVersion = [h] {
        if (h->m_nNewestSlot != h->m_nActiveSlot) {
            freeVersionSlot(h, h->m_nNewestSlot);
            h->m_nNewestSlot = static_cast<std::int16_t>(stepDown(h->m_nNewestSlot, kVersionRing));
        }
    };
    auto dropNewestTemp = [h] {
        RingIndices& temp = h->m_TempFiles;
        DeleteStaveFile(h->m_aszTempFiles[temp.m_nNewest]);
        popNewest(temp, kTempFileRing);
    };
    switch (action(h, entry)) {
    case UA_VERSION:
        dropNewestVersion();
        break;
    case UA_SCORE: {
        dropNewestTemp();
        // A whole-score edit that began before a structural step takes that
        // step with it; the version the journal started with stays.
        const int before = stepDown(entry, kActionRing);
        if (action(h, before) == UA_VERSION && before != h->m_Actions.m_nOldest &&
            h->m_nNewestSlot != h->m_nActiveSlot) {
            dropNewestVersion();
            action(h, entry) = 0;
            h->m_Actions.m_nNewest = static_cast<std::int16_t>(before);
            dropNewestTemp();
        }
        break;
    }
    case UA_CURSORS: {
        RingIndices& sets = h->m_CursorSets;
        std::memset(h->m_aCursorSets[sets.m_nNewest], 0, sizeof h->m_aCursorSets[sets.m_nNewest]);
        popNewest(sets, kCursorSetRing);
        break;
    }
    case UA_STAVE: {
        RingIndices& snaps = h->m_Snapshots;
        freeSnapshot(h, snaps.m_nNewest);
        popNewest(snaps, kSnapshotRing);
        break;
    }
    // Group markers own nothing in the other rings, so clearing the code below is enough. A group
    // is therefore dropped entry by entry.
    default:
        break;
    }
    action(h, h->m_Actions.m_nNewest) = 0;
    popNewest(h->m_Actions, kActionRing);
    h->m_wJournalFlags &= ~kJournalDroppingNewest;
    recompute(h);
    return 1;
}

// Works from the newest end back to the current entry, releasing the files, snapshots, cursor sets
// and versions of those steps. Recording needs this first, as new entries go directly after the
// current one.
void ClearRedo(ScoreHeader* h)
{
    while (h != nullptr && hasRedo(h->m_Actions))
        DropNewestUndo(h);
}

// ---- Versions and the scratch version ---------------------------------------------

ScoreContext* PrepareScratch(ScoreHeader* h)
{
    if (h == nullptr)
        return nullptr;
    // Any earlier scratch version is freed first, so pointers to it end here. The new one belongs
    // to the header, has its cursors reset, and adds no action to the journal.
    FreeScratch(h);
    const HBLOCK handle = NewScoreContext();
    auto* scratch = handle ? static_cast<ScoreContext*>(LockScoreBlock(handle)) : nullptr;
    if (scratch == nullptr) {
        platform::BlockFree(handle);
        return nullptr;
    }
    for (int cursor = 0; cursor < kCursorCount; ++cursor)
        ResetCursor(scratch, cursor);
    h->m_ahVersions[kScratchSlot] = handle;
    h->m_apVersions[kScratchSlot] = scratch;
    return scratch;
}

// PrepareScratch must have run, or this returns 0. On a failed part it returns 0 as well, and the
// parts copied so far stay in the scratch version.
int CopyActiveToScratch(ScoreHeader* h)
{
    ScoreContext* scratch = GetScratchScoreContext(h);
    ScoreContext* source = h ? active(h) : nullptr;
    if (scratch == nullptr || source == nullptr)
        return 0;
    CopyScoreSettings(scratch, source);
    for (int part = 0; part < source->m_nScorePartCount; ++part) {
        // The source is walked with the work cursor, which leaves its cursors 0 to 2 where they
        // are.
        ResetCursor(source, kWorkCursor);
        SelectScorePart(source, kWorkCursor, part);
        // From the second part on, the scratch cursor is put on the part copied before, so that
        // kSelectNext places the new one after it: for part 2, cursor 0 stands on part 1.
        if (part > 0) {
            ResetCursor(scratch, kCursor0);
            SelectScorePart(scratch, kCursor0, part - 1);
        }
        if (CopyScorePartTree(h, scratch, part == 0 ? 0 : kSelectNext, source) == 0)
            return 0;
    }
    ResetCursor(source, kWorkCursor);
    return 1;
}

void CopySettingsFromScratch(ScoreHeader* h)
{
    if (GetScratchScoreContext(h) != nullptr)
        CopyScoreSettings(active(h), GetScratchScoreContext(h));
}

int FreeScratch(ScoreHeader* h)
{
    ScoreContext* scratch = GetScratchScoreContext(h);
    if (scratch == nullptr)
        return 1;
    FreeStavesNamedOnlyBy(*h, *scratch);
    // Set only after the staves named by the scratch version alone have been dealt with, and kept
    // while the parts are dropped.
    h->m_wJournalFlags |= kJournalKeepStaves;
    ResetCursor(scratch, kCursor0);
    // Part 0 is selected afresh on each round, until no part is left to select.
    while (SelectScorePart(scratch, kCursor0, 0) != 0)
        DropScorePart(h, scratch);
    FreeControllerData(scratch);
    const HBLOCK handle = h->m_ahVersions[kScratchSlot];
    h->m_ahVersions[kScratchSlot] = 0;
    h->m_apVersions[kScratchSlot] = nullptr;
    // Clears all journal flags, not just the one set above. A caller that needs a flag to outlast
    // this call must set it again, as FreeJournal does.
    h->m_wJournalFlags = 0;
    while (platform::BlockUnlock(handle)) {
    }
    platform::BlockFree(handle);
    return 1;
}

// Finds the source's current stave in the target by its block handle, not by position or content,
// which works because versions can share stave blocks. Cursors 0 to 2 of the target then go to
// that place.
int SyncCursorsByStave(ScoreContext* target, ScoreContext* source)
{
    if (target == nullptr || source == nullptr)
        return 0;
    const HBLOCK wanted = source->m_aCursors[kCursor0].m_nLevel == SL_STAVE
                              ? source->m_aCursors[kCursor0].m_ahBlock[CD_STAVE]
                              : 0;
    // These zeros are also the answer when there is no match or the source has no stave selected:
    // the cursors then go to the first stave of the first system.
    std::int16_t found[4] = {0, 0, 0, 0};
    ResetCursor(target, kWorkCursor);
    bool matched = false;
    for (int p = 0; !matched && SelectScorePart(target, kWorkCursor, p); ++p)
        for (int g = 0; !matched && SelectPage(target, kWorkCursor, g); ++g)
            for (int s = 0; !matched && SelectSystem(target, kWorkCursor, s); ++s)
                for (int t = 0; !matched && SelectStave(target, kWorkCursor, t); ++t)
                    if (wanted != 0 &&
                        target->m_aCursors[kWorkCursor].m_ahBlock[CD_STAVE] == wanted) {
                        matched = true;
                        found[0] = static_cast<std::int16_t>(p);
                        found[1] = static_cast<std::int16_t>(g);
                        found[2] = static_cast<std::int16_t>(s);
                        found[3] = static_cast<std::int16_t>(t);
                    }
    ResetCursor(target, kWorkCursor);
    CursorMark mark{};
    // Copied as raw bytes, so found must keep the element type and order of m_anIndex: part, page,
    // system, stave. Stave 2 in system 1 of the first page and part is {0, 0, 1, 2}.
    std::memcpy(mark.m_anIndex, found, sizeof found);
    for (int cursor = 0; cursor < 3; ++cursor)
        RestoreCursor(target, cursor, mark);
    return 1;
}

int SyncActiveCursors(ScoreHeader* h)
{
    if (h == nullptr)
        return 0;
    return SyncCursorsByStave(active(h), GetPreviousScoreContext(h));
}

int SyncScratchCursors(ScoreHeader* h)
{
    if (h == nullptr)
        return 0;
    return SyncCursorsByStave(GetScratchScoreContext(h), active(h));
}

void FreeVersion(ScoreHeader* h)
{
    if (h == nullptr)
        return;
    const int slot = h->m_nSlotToFree;
    ScoreContext* version = h->m_apVersions[slot];
    if (version == nullptr)
        return;
    // The contents are released while the version's block is still locked, because they are
    // reached through it. The block itself goes last.
    FreeVersionTree(h, version);
    FreeControllerData(version);
    const HBLOCK handle = h->m_ahVersions[slot];
    h->m_ahVersions[slot] = 0;
    h->m_apVersions[slot] = nullptr;
    while (platform::BlockUnlock(handle)) {
    }
    platform::BlockFree(handle);
    h->m_wVersionFreed = 0;
}

void FreeJournal(ScoreHeader* h)
{
    if (h == nullptr)
        return;
    h->m_wJournalFlags = kJournalClosing;
    FreeScratch(h);
    // FreeScratch resets the flags to 0 when it frees a scratch version, so the closing flag is
    // set again before the versions go.
    h->m_wJournalFlags = kJournalClosing;
    // Runs from the newest slot down to the first after the oldest, testing after the free so that
    // this last slot is included. In a ring of 8 with newest 2 and oldest 6 it frees 2, 1, 0 and
    // 7.
    for (int slot = h->m_nNewestSlot;; slot = stepDown(slot, kVersionRing)) {
        freeVersionSlot(h, slot);
        if (slot == stepUp(h->m_nOldestSlot, kVersionRing))
            break;
    }
    for (char* path : h->m_aszTempFiles)
        DeleteStaveFile(path);
    for (char* path : h->m_aszVersionFiles)
        DeleteStaveFile(path);
    std::memset(h->m_aCursorSets, 0, sizeof h->m_aCursorSets);
    for (int index = 0; index < kSnapshotRing; ++index)
        freeSnapshot(h, index);
    std::memset(h->m_awActions, 0, sizeof h->m_awActions);
    h->m_nCanUndo = h->m_nCanRedo = 0;
}

void CloseJournal(ScoreHeader* h)
{
    if (h == nullptr)
        return;
    ClearRedo(h);
    FreeJournal(h);
    h->m_wJournalFlags = 0;
    // The header is released last, since every step above reads it; callers must not use h
    // afterwards.
    ReleaseScoreHeader(h);
}
