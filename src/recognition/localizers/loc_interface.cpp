#include "recognition/localizers/loc_interface.h"

#include "platform/vov_document_block.h"
#include "recognition/localizers/localizer.h"

namespace
{

LRect Widened(const SRect& rect)
{
    return LRect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

void LocAddClef(int stave, const SRect* rect, int code)
{
    GetLocalizer().m_Clefs.AddItem(stave, Widened(*rect), code);
}

void LocAddKeySignature(int stave, int flats, int count, const SRect* rects)
{
    LRect widened[kKeyAccidentalRects];
    const int kept = count < 1 ? 1 : count < kKeyAccidentalRects ? count : kKeyAccidentalRects;
    for (int k = 0; k < kept; ++k)
        widened[k] = Widened(rects[k]);
    GetLocalizer().m_KeySignatures.Add(stave, flats, count, widened);
}

void LocAddTimeSignature(int start, int stave, const SRect* rect, int value1, int value2)
{
    GetLocalizer().m_TimeSignatures.Add(start, stave, Widened(*rect), value1, value2);
}

void LocAddBarline(int stave, const SRect* rect, int /*flag*/)
{
    GetLocalizer().m_Barlines.Add(stave, Widened(*rect));
}

void LocAddRegionA(int stave, const SRect* rect)
{
    GetLocalizer().m_RegionsA.AddRegion(stave, Widened(*rect));
}

void LocAddRegionB(int value, const SRect* rect)
{
    GetLocalizer().m_RegionsB.AddKnownRegion(value, Widened(*rect));
}

void LocSetStaveParams(int stave, const StaffRecord* staff, const PageDescriptor* page, int size1, int size2)
{
    GetLocalizer().GetStave(stave).m_Params.Set(staff, page, size1, size2, g_VovDocBlock.HeavyBeams());
}

void LocFree()
{
    GetLocalizer().Free();
}
