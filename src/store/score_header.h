#pragma once
// Creating and closing a score, allocating tree nodes, and the current header.

#include "store/score_tree.h"

#include <functional>

inline constexpr int IDS_SCORE_ALLOC_FAILED =
    24578;                                        // "Can't allocate memory for score header buffer"
inline constexpr int IDS_MESSAGE_CAPTION = 24579; // "MESSAGE"

// Allocates and locks a zero-filled header, sets the page-resolution values to
// 300, 4 and 50. Returns nullptr (after the allocation message) on failure.
ScoreHeader* NewScoreHeader();

// Makes the first version in slot 1 active, starts the journal rings, brings
// the four cursors to level 16 and clears the controller data and the MIDI
// bookkeeping. Returns the version, or nullptr on failure.
ScoreContext* InitScoreHeader(ScoreHeader* header);

// Forgets an open header and frees its block; the journal has freed what the
// header held (CloseJournal).
void ReleaseScoreHeader(ScoreHeader* header);

// Zero-filled node blocks; 0 on failure. A Stave block has 1024 bytes.
HBLOCK NewScoreContext();
HBLOCK NewScorePart();
HBLOCK NewScorePage();
HBLOCK NewScoreSystem();
HBLOCK NewStave();
void* LockScoreBlock(HBLOCK handle);

// Shows the store's allocation-failure message (Yes/No, answer ignored).
void ReportStoreAllocationFailure();

// The header the store works on; the document makes its own current before
// every call into the store.
ScoreHeader* SetCurrentScoreHeader(ScoreHeader* header);
ScoreHeader* GetCurrentScoreHeader();

// Makes `header` current for the life of the scope, then puts back the
// header that was current before (none, when that one was closed meanwhile).
// Code that works on a score without making it the user's current one goes
// through this, so that no lookup or background step changes which score the
// next store call works on.
class CCurrentScoreScope
{
public:
    explicit CCurrentScoreScope(ScoreHeader* header);
    ~CCurrentScoreScope();
    CCurrentScoreScope(const CCurrentScoreScope&) = delete;
    CCurrentScoreScope& operator=(const CCurrentScoreScope&) = delete;

private:
    ScoreHeader* m_pPrevious;
};

// The open header that holds `context` as one of its versions (the scratch
// version too); null for a null or unknown version. Code that works on a
// version finds its score here rather than in the current header.
ScoreHeader* FindHeaderOfVersion(const ScoreContext* context);

// Calls `visit` for every score header that is open.
void ForEachScoreHeader(const std::function<void(ScoreHeader&)>& visit);

// The versions in the ring, from the slot after the oldest to the newest,
// then (unless told otherwise) the scratch slot; null slots are skipped.
void ForEachVersion(ScoreHeader& header, const std::function<void(ScoreContext&)>& visit,
                    bool withScratch = true);

// Unlocks and frees the graphical-controller block and sets its length to 0.
void FreeControllerData(ScoreContext* context);
