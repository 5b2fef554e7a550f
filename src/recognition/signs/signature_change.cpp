// The signature changes at a barline: naturals, a new key, the decision
// between them and the key carried in, then a time signature.

#include "recognition/signs/signature_change.h"

#include "recognition/localizers/loc_interface.h"
#include "recognition/pages/key_signatures/key_signatures.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_rows.h"
#include "recognition/signs/time_signatures.h"

#include <algorithm>

namespace
{

constexpr int kKeyKinds = kKeySharps | kKeyFlats;

int KindOf(int keyCode)
{
    return keyCode >= 256 ? keyCode & kKeyKinds : 0;
}

// The acceptance test of naturals c against the carried key.
bool Accepts(int carried, int found, int c)
{
    const int mc = carried > 0 ? carried & 0xFF : 0;
    return KindOf(found) != KindOf(carried) ? c == mc : mc >= c;
}

// `rect` with the staff's vertical extent at its left.
SRect StaffHigh(const SRect& rect, const StaffRecord& staff)
{
    StaffLineSample lines{rect.left, {}};
    GetStaffLinesAt(lines, staff);
    SRect r = rect;
    r.top = static_cast<std::int16_t>(lines.y[0]);
    r.bottom = static_cast<std::int16_t>(lines.y[4]);
    return r;
}

// A note head begins within this many sixteenths of a staff space right of
// a note's accidental; naturals that cancel a key stand clear of what
// follows them.
constexpr int kHeadGapSixteenths = 8;

// Whether ink begins within kHeadGapSixteenths of a space right of the
// naturals `entry` (its rows those of the last natural) in both rows a
// quarter space above and below its middle: a note head, whose natural the
// naturals are. The rows miss the staff line a head on a line sits on.
bool HeadFollows(const CRecognitionPage& page, const SRect& entry, const StaffRecord& staff)
{
    const int space = (staff.Breaks[0].y[4] - staff.Breaks[0].y[0]) / 4;
    const int middle = (entry.top + entry.bottom) / 2;
    const int reach = entry.right + space * kHeadGapSixteenths / 16;
    for (const int y : {middle - space / 4, middle + space / 4}) {
        int start = 0;
        int end = 0;
        if (!InkRunFrom(page, y, entry.right + 1, reach, start, end) || start >= reach)
            return false;
    }
    return true;
}

} // namespace

KeyChangeDecision DecideKeyChange(int carried, int found, int naturals,
                                  const std::function<int()>& searchAfterKey)
{
    KeyChangeDecision d;
    const int mc = carried > 0 ? carried & 0xFF : 0;
    const int mk = KindOf(carried);
    const int f = found & 0xFF;
    const int dk = KindOf(found);
    int c = naturals;
    if (c <= 0 && found != 0) {
        if ((mk != 0 && dk != mk) || f >= mc) {
            d.taken = (dk == mk || mk == 0) && f > mc;
        } else {
            c = searchAfterKey ? searchAfterKey() : 0;
            d.second = c > 0;
            if (c <= 0)
                return d;
        }
    }
    if (c > 0)
        d.taken = Accepts(carried, found, c);
    if (d.taken) {
        d.naturals = std::max(c, 0);
        d.keyCode = f > 0 ? found : -c;
    }
    return d;
}

int RecognizeSignatureChange(const CRecognitionPage& page, CLocalizer& localizer,
                             BarlineSigns& signs, SignatureRects& rects, const StaffRowSet& rows,
                             const SignWorkBuffers& lists)
{
    const StaffRecord& staff = *rows.m_pStaff;
    const int u = page.RecUnit();
    const int clefType = signs.clefCode & 0x7F;
    SRect* slot = rects.m_Slots;

    // 1. Both slots at the barline.
    SetSRect(slot[0], signs.barlineX, 0, signs.barlineX, 0);
    slot[0] = StaffHigh(slot[0], staff);
    slot[1] = slot[0];

    // 2. Naturals cancelling the carried key (a key without accidentals
    // has none to cancel).
    int c = 0;
    if (signs.carriedKey >= 256)
        c = FindCancellingNaturals(page, clefType, signs.carriedKey, slot[1], rows, lists);
    if (c > 0 && HeadFollows(page, slot[1], staff))
        c = 0;
    SRect naturals{};
    if (c > 0) {
        naturals = StaffHigh(slot[1], staff);
        slot[1] = naturals;
        slot[0] = slot[1];
        slot[0].right = slot[1].right = static_cast<std::int16_t>(slot[1].right + u);
    }

    // 3. A new key after them, in a walk that asks no check of its boxes.
    // A first accidental that ends where the walk began, or left of it, is
    // the barline's own strokes (a repeat sign's thin line with its dots
    // reads as a flat), not a key after it.
    KeySignatureBoxes record{};
    int found = FindKeySignature(page, 0, clefType, slot[1].right, slot[1].bottom, record, rows,
                                 lists, nullptr);
    if ((found & 0xFF) > 0 && record[0].right <= slot[1].right)
        found = 0;
    const int f = std::min(found & 0xFF, kKeyAccidentals);
    if (f > 0)
        std::copy(record.begin(), record.begin() + f, slot + kSignatureFirstKeySlot);

    // 4. The decision; the second search looks after the new key's last
    // accidental.
    const KeyChangeDecision decision = DecideKeyChange(signs.carriedKey, found, c, [&] {
        SRect after = slot[f];
        const int second =
            FindCancellingNaturals(page, clefType, signs.carriedKey, after, rows, lists);
        if (second > 0)
            naturals = StaffHigh(after, staff);
        return second;
    });

    // 5. Hand a change over.
    if (decision.taken) {
        signs.keyCode = decision.keyCode;
        slot[kSignatureTimeSlot] = slot[f];
        // The change stands where its naturals begin: the score prints
        // them first, before the new key's accidentals.
        SRect handed[kKeyAccidentals];
        std::copy(slot + kSignatureFirstKeySlot, slot + kSignatureFirstKeySlot + kKeyAccidentals,
                  handed);
        if (decision.naturals > 0)
            handed[0].left = std::min(handed[0].left, naturals.left);
        LocAddKeySignature(localizer, signs.stave, (found & kKeyFlats) != 0 ? 1 : 0, f, handed);
        if (decision.naturals > 0)
            LocAddRegionA(localizer, signs.stave, &naturals);
    } else {
        signs.keyCode = 0;
        slot[kSignatureTimeSlot] = slot[0];
    }

    // 6. A time signature after them.
    signs.timeCode =
        RecognizeTimeSignature(page, slot[kSignatureTimeSlot], lists.m_Projection, staff);
    if (signs.timeCode == 0)
        slot[kSignatureTimeSlot] = decision.taken ? slot[f] : slot[0];
    if (c > 0)
        slot[1].left = slot[0].left;
    return decision.taken || signs.timeCode != 0 ? 1 : 0;
}
