#pragma once
// The functions through which the page drivers hand candidates to the
// localizer of the page being recognised, passed first as every stage is
// passed its page, and free it after the page. A 16-bit rectangle (left,
// top, right, bottom) passed by pointer is stored widened.

#include "recognition/pages/page/page_descriptor.h"
#include "store/srect.h"

class CLocalizer;
struct StaffRecord;

void LocAddClef(CLocalizer& localizer, int stave, const SRect* rect, int code);
// `flats` is bit 9 of the page driver's key code, `count` its low byte.
void LocAddKeySignature(CLocalizer& localizer, int stave, int flats, int count, const SRect* rects);
// Starts (start nonzero) or continues a time signature; see
// CLocTimeSignatureList::Add.
void LocAddTimeSignature(CLocalizer& localizer, int start, int stave, const SRect* rect, int value1,
                         int value2);
// The flag is not kept.
void LocAddBarline(CLocalizer& localizer, int stave, const SRect* rect, int flag);
void LocAddRegionA(CLocalizer& localizer, int stave, const SRect* rect);
// The page driver passes -1 as value.
void LocAddRegionB(CLocalizer& localizer, int value, const SRect* rect);
// GetStave(stave), then its parameters set from the staff and page with the
// recognition option Heavy beams.
void LocSetStaveParams(CLocalizer& localizer, int stave, const StaffRecord* staff,
                       const PageDescriptor* page, int size1, int size2);
// Frees everything of the page.
void LocFree(CLocalizer& localizer);
