#pragma once
// The head records of a stem being recognised: a found head (CLocNote) and a
// trial head position beside the stem (CLocNoteTry). Page pixels; a
// rectangle's right and bottom are exclusive.

#include "platform/rect.h"

#include <cstdint>
#include <span>

class CLocStaveParams;
class CRecognitionPage;
class CTrialColumnCounts;

// No accidental on a head.
inline constexpr std::int32_t kNoAccidental = -1;

struct CLocNote {
    std::int32_t m_bKeep = 0; // 1 keep, 0 drop, while heads are chosen or two stems compared
    LRect m_rcHead;
    std::int32_t m_bLeft = 0;   // 1: left of the stem
    std::int32_t m_bFilled = 0; // 1: filled head; 0: hollow
    double m_dScore = 0.0;      // membership score 0..1 of the shape test that took it
    // Staff position code: 128 on the bottom line, one more per step upwards.
    std::int32_t m_nPos = 0;
    LRect m_rcAcc;
    // -1 none, 8 natural, 32 flat, 48 double flat, 128 sharp, 192 double sharp.
    std::int32_t m_nAcc = kNoAccidental;
    std::int32_t m_bAccLate = 0; // found by a later pass (nonzero) or while localizing (0)
    std::int32_t m_nDots = 0;    // 0..3
    LRect m_rcDots;
    std::int32_t m_nCross = 0; // -1 or +1 once given to the stave above or below

    // Every field 0, rectangles empty, no accidental.
    void Reset() { *this = CLocNote{}; }
    // As Reset, with the head's position and rectangle, kept.
    void InitFromRect(int pos, const LRect& rect)
    {
        Reset();
        m_bKeep = 1;
        m_nPos = pos;
        m_rcHead = rect;
    }

    // Shape tests of a trial head beside a stem (head_classify.cpp,
    // head_widths.cpp, head_hollow.cpp, head_filled.cpp). Transfer buffers 4
    // and 5 of `params` hold the profiles and must hold at least the page's
    // width in values.

    // Whether a head stands on `trial` (left: the trial is left of the
    // stem; pos its position code): 1 with m_rcHead, m_bLeft, m_nPos,
    // m_bFilled, m_dScore and m_bKeep = 1 set; else 0 with m_bKeep = 0.
    // `columns`, when given, holds the window's column counts read once for
    // all trials of the stem's side; the window is projected afresh when it
    // is null or does not hold them.
    int Classify(const CRecognitionPage& page, int left, int pos, const LRect& trial,
                 const CLocStaveParams& params, const CTrialColumnCounts* columns = nullptr);
    // The columns the width of a head is measured in: the trial reached
    // away from the stem by 3/4 of its width, within the page.
    static LRect TrialWindow(const LRect& trial, int left, const CLocStaveParams& params);
    // Head widths in columns from a column profile whose index 0 is the
    // column next to the stem; wf and wh the stave's mean filled-head and
    // hollow-head widths.
    static int WidthByRuns(std::span<const std::int16_t> profile, int wf, int trialHeight);
    static int WidthByMean(std::span<const std::int16_t> profile, int wh);
    // The hollow and the filled test of m_rcHead (with m_bLeft and m_nPos
    // set): 1 when the head passes, m_bFilled then set; m_dScore keeps the
    // last score either way. `columns` as for Classify.
    int ClassifyHollow(const CRecognitionPage& page, const CLocStaveParams& params,
                       const CTrialColumnCounts* columns = nullptr);
    int ClassifyFilled(const CRecognitionPage& page, const CLocStaveParams& params);
};

struct CLocNoteTry {
    LRect m_rc;
    std::int32_t m_nSide = 0; // 0 left of the stem, 1 right
    std::int32_t m_nPos = 0;  // staff position code

    void Reset() { *this = CLocNoteTry{}; }
};
