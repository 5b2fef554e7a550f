#pragma once
// What the three clef finders share: a candidate's rectangle on a level or
// sloped staff, and the one pending candidate of collecting mode.

#include "recognition/signs/clef_scores.h"
#include "recognition/signs/clef_search.h"

// A candidate spanning window columns [s, e]: its rectangle, the top and
// bottom following the staff when its top lines at the window's two ends
// differ by more than `slopeHeight` / 8.
SRect CandidateRect(const ClefFinderInput& in, int s, int e, int slopeHeight);

// Collecting mode's pending candidate.
class CClefCollector
{
public:
    explicit CClefCollector(const ClefFinderInput& in) : m_In(in) {}
    CClefCollector(const CClefCollector&) = delete;
    CClefCollector& operator=(const CClefCollector&) = delete;
    ~CClefCollector() { Flush(); }

    // Offers a candidate scoring above kClefCollectScore; false when it
    // scores no more and is dropped.
    bool Offer(double score, const SRect& rect, int code);
    // Hands the pending candidate over.
    void Flush();

private:
    void HandOver();

    const ClefFinderInput& m_In;
    double m_Score = -1;
    SRect m_Rect{};
    int m_Code = 0;
};

// Best mode: takes the candidate when it scores strictly above the best.
void OfferBest(ClefBest& best, double score, const SRect& rect, int kind);
