#pragma once
// The undo journal of a score: a ring of 150 action codes and, beside it,
// what each action needs to go back and forth: stave snapshots (128), cursor
// sets (64), whole-score snapshots (16) and up to eight versions of the score
// that share their stave blocks.
//
// Groups the recording operations leave in the action ring (left = older):
//   single-stave edit:  [512 before] [64] [512 after]
//   system-level edit:  [128] [512 per stave] [128] [64] [128] [512 ...] [128]
//   stave-level edit:   as the system-level one with 256, each side holding
//                       the cursor's system and the system after it
//   whole-score edit:   [32 before] [32 after]
//   structural command: [16]
//
// Every recording first drops the steps that could be redone, so the tree and
// the journal never disagree. A ring that is full drops its oldest entries,
// freeing what they hold.

#include "store/score_tree.h"

enum UndoAction : std::uint16_t {
    UA_VERSION = 16,
    UA_SCORE = 32,
    UA_CURSORS = 64,
    UA_SYSTEM_GROUP = 128,
    UA_STAVE_GROUP = 256,
    UA_STAVE = 512,
    UA_MARKER_A = 1024,
    UA_MARKER_B = 2048,
};

// Journal flag bits.
inline constexpr std::uint16_t kJournalDroppingOldest = 0x0001;
inline constexpr std::uint16_t kJournalDroppingNewest = 0x0002;
inline constexpr std::uint16_t kJournalClosing = 0x0200;

// ---- Setting up -----------------------------------------------------------------

// Takes the baseline once the score is built: the first stave selected in
// cursor 0, a snapshot of that stave and the cursor set; recording is
// switched on. No whole-score snapshot is written: every whole-score edit
// records its own before and after. Returns 1, or 0 after the allocation message.
int InitUndoBaseline(ScoreHeader* header);
void EnableUndo(ScoreHeader* header, int flag);
void SetUndoGate(ScoreHeader* header, int flag);
int CanUndo(const ScoreHeader* header);
int CanRedo(const ScoreHeader* header);

// ---- Recording ------------------------------------------------------------------

int JournalScoreSnapshot(ScoreHeader* header);
int JournalStave(ScoreHeader* header, HBLOCK stave);
int JournalCurrentStave(ScoreHeader* header);
int JournalLevel(ScoreHeader* header, int code);
int JournalStaveOrSystem(ScoreHeader* header, int code);
int JournalEdit(ScoreHeader* header, int code);
// Removes the entry of an edit that was begun and abandoned.
void CancelJournalEntry(ScoreHeader* header);
// Makes a new, empty version active after the active one; null on refusal.
ScoreContext* JournalNewVersion(ScoreHeader* header);

// ---- Stepping -------------------------------------------------------------------

// Undoes the last edit; returns the code undone (0 when nothing could be, the
// score then left as it was). `active` receives the version active afterwards.
int Undo(ScoreHeader* header, ScoreContext** active);
int Redo(ScoreHeader* header, ScoreContext** active);

// ---- Ring maintenance -------------------------------------------------------------

int DropOldestUndo(ScoreHeader* header);
int DropNewestUndo(ScoreHeader* header);
void ClearRedo(ScoreHeader* header);

// ---- Versions and the scratch version ---------------------------------------------

ScoreContext* PrepareScratch(ScoreHeader* header);
int CopyActiveToScratch(ScoreHeader* header);
void CopySettingsFromScratch(ScoreHeader* header);
int FreeScratch(ScoreHeader* header);
int SyncCursorsByStave(ScoreContext* target, ScoreContext* source);
int SyncActiveCursors(ScoreHeader* header);
int SyncScratchCursors(ScoreHeader* header);
// Frees the version in the slot to free (its staves unless another version
// uses them) and clears the slot.
void FreeVersion(ScoreHeader* header);
// Frees everything the journal holds; the versions too.
void FreeJournal(ScoreHeader* header);
// Frees the journal and then the header itself: the end of a score.
void CloseJournal(ScoreHeader* header);
