#pragma once
// The slurs of a stave that a pass over its chords lays out again: a slur is
// opened at its "slur" record and closed at the "slu-" of the same id; each
// chord met while it is open widens its box, and a chord that was laid out
// again flags it. Only the first kTrackedSlurs slurs of a stave are kept, so
// a pass's cost stays bounded however many slurs a stave holds.

#include "platform/rect.h"

#include <cstdint>
#include <vector>

class IScoreHost;

inline constexpr int kTrackedSlurs = 49;

// Which side of its notes a re-laid slur takes.
enum class SlurSideRule {
    // The side its curve bows to now.
    FromCurve,
    // Below the notes unless its box's top lies above the first chord's.
    FromFirstChord,
};

class CSlurList
{
public:
    explicit CSlurList(SlurSideRule rule) : m_Rule(rule) {}

    // A "slur" record at `offset` of cursor 0's stave.
    void Open(int offset, const std::uint8_t* record);
    // A "slu-" record at `offset`.
    void Close(int offset, const std::uint8_t* record);
    // A chord of the box, met while the open slurs span it; `relaid` says
    // that it was laid out again.
    void Chord(const LRect& box, bool relaid);
    // Lays out again every flagged slur whose end lay in the stave, one space
    // beyond the chords it spans on its side. The number laid out; -1 when a
    // layout failed.
    int RelayoutFlagged(IScoreHost& score) const;

private:
    struct Entry {
        int nId;
        int nStart;
        int nEnd = -1;
        int nSide;
        LRect box{};
        int nTop; // the slur's own box's top
        bool bRelaid = false;
        bool bHasBox = false;
    };
    SlurSideRule m_Rule;
    std::vector<Entry> m_aEntries;
};

// Side +1 (below the notes) when the curve from p0 through its first control
// point p1 to its end p3 bows downward as it runs (y grows downward), else
// -1.
int SlurSideOfCurve(const std::uint8_t* slurRecord);
