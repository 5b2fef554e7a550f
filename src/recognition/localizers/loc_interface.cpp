/*
 * Thin functions over CLocalizer, so that a caller needs only its forward declaration. Rectangles
 * arrive by pointer, which must not be null, and go on to the localizer's lists and regions as
 * LRect. All state lives in the localizer; nothing is kept here.
 */
#include "recognition/localizers/loc_interface.h"

#include "recognition/localizers/localizer.h"

namespace
{

LRect Widened(const SRect& rect)
{
    return LRect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

void LocAddClef(CLocalizer& localizer, int stave, const SRect* rect, int code)
{
    localizer.Clefs().AddItem(stave, Widened(*rect), code);
}

void LocAddKeySignature(CLocalizer& localizer, int stave, int flats, int count, const SRect* rects)
{
    // At least one rectangle is read, even for a count of 0, and at most kKeyAccidentalRects, so
    // `rects` must hold that many. The count itself is passed on unclamped.
    LRect widened[kKeyAccidentalRects];
    const int kept = count < 1 ? 1 : count < kKeyAccidentalRects ? count : kKeyAccidentalRects;
    for (int k = 0; k < kept; ++k)
        widened[k] = Widened(rects[k]);
    localizer.KeySignatures().Add(stave, flats, count, widened);
}

void LocAddTimeSignature(CLocalizer& localizer, int start, int stave, const SRect* rect, int value1,
                         int value2)
{
    localizer.TimeSignatures().Add(start, stave, Widened(*rect), value1, value2);
}

void LocAddBarline(CLocalizer& localizer, int stave, const SRect* rect, int /*flag*/)
{
    localizer.AddBarline(stave, Widened(*rect));
}

void LocAddRegionA(CLocalizer& localizer, int stave, const SRect* rect)
{
    localizer.AddMaskedRegion(stave, Widened(*rect));
}

void LocAddRegionB(CLocalizer& localizer, int value, const SRect* rect)
{
    localizer.AddKnownRegion(value, Widened(*rect));
}

void LocSetStaveParams(CLocalizer& localizer, int stave, const StaffRecord* staff,
                       const PageDescriptor* page, int size1, int size2)
{
    // The heavy-beams setting is read at this call, so the settings must be in place before the
    // staves' parameters are set.
    localizer.GetStave(stave).m_Params.Set(staff, page, size1, size2,
                                           localizer.Settings().m_bHeavyBeams);
}

void LocFree(CLocalizer& localizer)
{
    localizer.Free();
}
