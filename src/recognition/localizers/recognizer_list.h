#pragma once
// CLocRecognizerList: the base of the lists whose items a recogniser files
// after it tested a candidate against the list's symbol (the dynamics marks
// and the pedal signs). Each list measures a candidate with its own
// Localize; the dynamics recogniser binds the page and the projection array
// the lists share for as long as it lives (CDynamicsRecognizer).

#include "recognition/localizers/loc_list.h"

#include <array>
#include <cstdint>
#include <span>

class CRecognitionPage;

// A candidate's six shape features (the Hu invariants times 1000,
// truncated) and its black-pixel count.
struct ShapeFeatures {
    std::array<std::int32_t, 6> f{};
    std::int32_t area = 0;
};

// The radius a recogniser list takes before a class sets its own.
inline constexpr int kRecognizerListRadius = 20;

class CLocRecognizerList : public CLocItemList<CLocItem>
{
public:
    // The distance of the candidate `rect` of stave `staff`, described by
    // `features`, to this list's symbol; -1 when it is not that symbol. The
    // base knows no symbol.
    virtual int Localize(const LRect& rect, int staff, const ShapeFeatures& features) const;
    // A recogniser list writes nothing unless its class says how.
    void WriteToSystem(ScoreContext*, int, IScoreHost*) override {}

    // The page and projection array of the present run; `profile` holds at
    // least one page width. None between runs.
    struct Binding {
        const CRecognitionPage* pPage = nullptr;
        std::span<std::int16_t> profile;
    };
    void Bind(const Binding& binding);
    Binding Bound() const { return {m_pPage, m_Profile}; }
    // Appends the accepted mark {staff, rect}.
    void AddResult(int staff, const LRect& rect);
    // True when an item of any stave shares a pixel with `rect` (boxes end
    // one past their last column and row; touching borders are no overlap).
    bool FindOverlapping(const LRect& rect) const;

    int Radius() const { return m_nRadius; }

protected:
    const CRecognitionPage* m_pPage = nullptr;
    std::span<std::int16_t> m_Profile;
    std::int32_t m_nRadius = kRecognizerListRadius;
};
