#pragma once
// CLocStave: the store of one stave while its page is recognised: up to 256
// stem records and the stave's parameters.
//
// Invariant: the stems in use (the first m_nStems) run by descending left
// edge of their stem rectangle, the rightmost first; InsertStemSorted keeps
// that order. Appending (NewStem, InsertStemSorted) stops at 255 stems; only
// InsertStemAt, used after a stem is split, may fill the 256th slot.

#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/loc_stem.h"

#include <cstdint>
#include <span>
#include <deque>

class CRecognitionPage;

inline constexpr int kStaveStemSlots = 256;
// Appending stops one short of the slots, which keeps one for a split.
inline constexpr int kStaveAppendLimit = kStaveStemSlots - 1;

// The 256 stem slots of a stave, each built the first time it is reached
// (in reset state): all of them would take 0.9 MB a stave and a page uses
// few, so a new or reset stave writes none. Slots are added at the end of
// a deque, so a slot never moves while the stave lives.
class CLocStemSlots
{
public:
    CLocStem& operator[](std::size_t i)
    {
        while (m_Built.size() <= i)
            m_Built.emplace_back();
        return m_Built[i];
    }
    // A slot not yet built reads as a reset one.
    const CLocStem& operator[](std::size_t i) const { return i < m_Built.size() ? m_Built[i] : ResetStem(); }
    // Every slot back to reset state.
    void Reset() { m_Built.clear(); }

private:
    static const CLocStem& ResetStem()
    {
        static const CLocStem reset;
        return reset;
    }

    std::deque<CLocStem> m_Built;
};

class CLocStave
{
public:
    CLocStave() = default;
    CLocStave(const CLocStave&) = delete;
    CLocStave& operator=(const CLocStave&) = delete;

    // No stems, parameters cleared, every stem record reset.
    void Reset();
    // Slot i of 0..255, whatever the count; else throws CLocExc_BadNumStem(i).
    CLocStem& GetStem(int i);
    int GetStemCount() const { return m_nStems; }
    // The next free slot, counted in; throws CLocExc_NoEmptyStem when 255
    // are in use.
    CLocStem& NewStem();
    // Removes stem i of 0..count-1 (else throws CLocExc_BadNumStem(i)); the
    // freed last slot is reset.
    void RemoveStem(int i);
    // Puts a copy of `stem` at i, for 0 <= i <= min(count, 255), moving the
    // stems from i up (else throws CLocExc_BadNumStem(i)). With 256 stems
    // throws CLocExc_NoEmptyStem and changes nothing.
    void InsertStemAt(int i, const CLocStem& stem);
    // Puts a copy of `stem` in left-edge order, after stems of the same
    // left edge, and marks both the copy and `stem` copied. Throws
    // CLocExc_NoEmptyStem when 255 are in use.
    void InsertStemSorted(CLocStem& stem);

    // Lends `buffers` (which must outlive the stave's use of them) to the
    // parameters, then appends a stem for each non-empty rectangle of
    // `candidates` (a count, then left, top, right, bottom of each; none is
    // read past the span's end) and traces its beams. Throws
    // CLocExc_BadStaveParams when the parameters were never set, and
    // CLocExc_NoEmptyStem when the store fills.
    void AddStemCandidates(const CRecognitionPage& page, const TransferBuffers& buffers,
                           std::span<const std::int16_t> candidates);
    // Traces the beams of every stem; a stem whose trace throws a CLocExc
    // is passed over.
    void TraceStemBeams(const CRecognitionPage& page);
    // Localizes every stem (CLocStem::Localize); a stem whose localization
    // throws a CLocExc is left as it stands and the next one follows.
    void LocalizeStems(const CRecognitionPage& page, bool hymnalFonts);

    CLocStemSlots m_Stems;
    std::int32_t m_nStems = 0;
    CLocStaveParams m_Params;
};
