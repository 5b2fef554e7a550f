#pragma once
// CScorePass: a whole-score operation that visits every stave once, in
// score order, behind the progress display ("Processing. Please wait..."),
// and does one job per stave. The passes differ only in that job.

#include "store/srect.h"
#include "store/stave_scans.h"

#include <cstdint>

class CScore;
struct ScoreContext;

// The bits of a stem's shape byte that give its direction (down, up).
inline constexpr std::uint8_t kStemDirectionBits = 0x0C;
// SlurSide's answer for a curve above its notes.
inline constexpr int kCurveAbove = 0;

// Whether the two boxes share some area.
bool BoxesMeet(const SRect& a, const SRect& b);

class CScorePass
{
public:
    explicit CScorePass(CScore& score, int cursor = 0);
    virtual ~CScorePass() = default;
    CScorePass(const CScorePass&) = delete;
    CScorePass& operator=(const CScorePass&) = delete;

    // Walks every score part, page, system and stave in order with the
    // pass's cursor, stepping the progress once per stave and running the
    // step there; a step answering 0 ends the walk. The cursor is put back.
    // The last step's result (1 when every step went on).
    int Run();

protected:
    // The job on the stave selected in the pass's cursor: nonzero to go on.
    virtual int Process() = 0;

    ScoreContext* Context() const;
    // The record at the offset of the stave the pass's cursor selects.
    std::uint8_t* At(int offset) const;
    // The offset of the stave's last record (its stave end).
    int LastOffset() const;
    // The record after the one at the offset, as the cursor's iteration
    // steps, without moving the cursor; -1 past the stave end. Offset 0
    // gives the record after the stave begin.
    int NextRecord(int offset) const;
    // The current chord, stem, note and bar of the scan become the previous
    // ones.
    void KeepPrevious();
    // Forgets the previous chord, stem, note and bar.
    void ForgetPrevious();

    CScore& m_Score;
    int m_nCursor;
    ObjScan m_Scan;
    int m_nPrevChord = -1;
    int m_nPrevStem = -1;
    int m_nPrevNote = -1;
    int m_nPrevBar = -1;
};
