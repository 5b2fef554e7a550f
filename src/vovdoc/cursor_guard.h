#pragma once
// Saving and restoring store cursors around an operation.

#include "store/score_tree.h"

class CScoreCore;

// A saved image of one store cursor, restored only when asked to.
class CSavedCursor
{
public:
    void Save(CScoreCore* score, int cursor, bool restore);
    void Restore();

private:
    CursorMark m_Mark{};
    CScoreCore* m_pScore = nullptr;
    int m_nCursor = 0;
    bool m_bRestore = false;
};

// Records a cursor's four indices and selects them again when it goes out of
// scope. A level that no longer exists stops the restore there, or, with the
// fallback flag, takes index 0 at that level and goes on.
class CCursorGuard
{
public:
    CCursorGuard() = default;
    CCursorGuard(CScoreCore* score, int cursor, bool fallback);
    ~CCursorGuard();
    CCursorGuard(const CCursorGuard&) = delete;
    CCursorGuard& operator=(const CCursorGuard&) = delete;

private:
    bool m_bFallback = false;
    CScoreCore* m_pScore = nullptr;
    int m_nCursor = -1;
    int m_anIndex[4] = {-1, -1, -1, -1};
};

// Guards for the four cursors of a score; only cursor 0 falls back.
class CCursorGuardSet
{
public:
    explicit CCursorGuardSet(CScoreCore* score);

private:
    CCursorGuard m_aGuards[kCursorCount];
};
