#pragma once
// CDynamicsRecognizer: decides whether a candidate rectangle of the sign
// candidates is a printed dynamics mark (or, with the Pedals option, a pedal
// sign) and files an accepted one in its class list of the localizer. The
// candidate is trimmed to its ink, described by its six shape features and
// tried on the class slots in order; the nearest accepting class within
// the acceptance limit wins. Its own items are the rectangles already
// examined, so no region is measured twice.
//
// Made by the sign-candidate dispatcher for one run over a page. While it
// lives the localizer's dynamics and pedal lists are bound to its page and
// profile; when it goes they are bound as they were before it came (none
// after a run; the recogniser of the outer try after the Piano retry's).

#include "recognition/localizers/dynamics_lists.h"
#include "recognition/localizers/examined_boxes.h"
#include "recognition/localizers/recognizer_list.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CLocalizer;
class CRecognitionPage;

// Slots: the nine recognised dynamics, then the two pedal signs.
inline constexpr int kDynamicsSlots = 11;
// A class wins only at a distance below this (feature units).
inline constexpr int kDynamicsAcceptLimit = 80;

// The slot of the least distance below `limit` among `distances` (one per
// slot in slot order, below 0 where the slot's symbol is not the mark),
// the earlier slot of equal distances; -1 when none lies below the limit.
int NearestSlot(std::span<const int> distances, int limit);

class CDynamicsRecognizer : public CLocItemList<CLocItem>
{
public:
    // Binds the localizer's dynamics and pedal lists to `page` and
    // `profile` (the dispatcher's column profile, at least a page width).
    CDynamicsRecognizer(CLocalizer& localizer, const CRecognitionPage& page, std::span<std::int16_t> profile);
    // Binds the lists as they were bound before.
    ~CDynamicsRecognizer() override;
    CDynamicsRecognizer(const CDynamicsRecognizer&) = delete;
    CDynamicsRecognizer& operator=(const CDynamicsRecognizer&) = delete;

    // True when `rect` of stave `staff` was recognised and recorded in its
    // class list; `rect` is not changed.
    bool Recognize(const LRect& rect, int staff);

    // The features of the rectangle last measured.
    const ShapeFeatures& Features() const { return m_Features; }
    // Measures `rect` into Features().
    void ComputeFeatures(const LRect& rect);
    // Trims `rect` of stave `staff` to the ink it holds; false when the
    // ink does not make a mark (what was trimmed so far stays in `rect`).
    bool Trim(LRect& rect, int staff) const;

    void Sort() override {}
    void WriteToSystem(ScoreContext*, int, IScoreHost*) override {}

private:
    bool InsideExamined(const LRect& rect, int staff) const;
    bool OverlapsAccepted(const LRect& rect) const;
    bool SlotTried(int slot) const;
    // The Piano retry: the rectangle widened left by its width, tried on
    // pp, mp and fp with a recogniser of its own.
    bool RetryWider(const LRect& t, int staff);

    CLocalizer& m_localizer;
    const CRecognitionPage& m_page;
    std::span<std::int16_t> m_Profile;
    std::array<CLocRecognizerList*, kDynamicsSlots> m_Slots{};
    // Each slot's binding before this recogniser bound it.
    std::array<CLocRecognizerList::Binding, kDynamicsSlots> m_aPreviousBindings{};
    ShapeFeatures m_Features;
    std::int32_t m_nLimit = kDynamicsAcceptLimit;
    // The rectangle of each examined candidate appended to the list, by
    // stave and page cell: a dense page's pair pass examines thousands, a
    // scan of them all took a twentieth of the page, and the list's items
    // lie each in its own allocation.
    CExaminedBoxes m_Examined;
};

// The recogniser's slots: the nine dynamics lists with a prototype, then the
// wide and the compact pedal list.
std::array<CLocRecognizerList*, kDynamicsSlots> DynamicsSlots(CLocalizer& localizer);
