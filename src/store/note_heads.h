#pragma once
// Where the note heads of a stave lie. The stem layout places every head by
// these rules and the hit test looks for heads by them, so a head is found
// exactly where it is laid out and drawn.
//
// All values are stave-relative document units, against the unscaled metrics
// of the stave a cursor selects:
// - the head glyph is the one the stem's note value code selects, in grace
//   size for a grace chord ("grcn"), measured at the stave's height;
// - the head is centred on its staff position (byte 9 of the "not~"):
//   top = ((136 - position) * H + S) / (2 * S) - h / 2, bottom = top + h;
// - it lies left of the stem line x0 when byte 10 has bit 0x40, else right;
// - a head written in the stave below (byte 10 bit 0x10) or above (0x20) is
//   moved by the difference of that stave's top and this one's; when there is
//   no such stave in the system it stays.

#include "geometry/note_glyphs.h"
#include "geometry/staff_metrics.h"
#include "platform/rect.h"
#include "store/score_tree.h"

#include <cstdint>
#include <optional>

inline constexpr std::uint8_t kHeadLeftOfStem = 0x40;
inline constexpr std::uint8_t kHeadRightOfStem = 0x80;
inline constexpr std::uint8_t kHeadInStaveBelow = 0x10;
inline constexpr std::uint8_t kHeadInStaveAbove = 0x20;

class CNoteHeads
{
public:
    // The heads of the stave `cursor` selects; without a stave every size is 0.
    CNoteHeads(ScoreContext* context, int cursor);

    const CStaffMetrics& Metrics() const { return m_Metrics; }

    // The glyphs of a stem's value code, grace size for a grace chord.
    NoteGlyphs GlyphsOf(int valueCode, bool grace) const { return NoteGlyphsOf(valueCode, grace); }
    // Width and height of a glyph at the stave's height.
    LSize SizeOf(int glyph) const;

    // The stem line of a stem record laid out at x (its box left plus its
    // anchor dx): x, plus the head width when the stem points up.
    static int StemLineX(const std::uint8_t* stem, int headWidth);

    // The rectangle of a note head of `headGlyph` on the stem line x0.
    LRect HeadRect(const std::uint8_t* note, int x0, int headGlyph) const;

private:
    // How far the top of the stave `step` away (1 below, -1 above) lies
    // below this one's; none when the system has no such stave. Read once.
    std::optional<int> neighbourShift(int step) const;

    ScoreContext* m_pContext;
    int m_nCursor;
    CStaffMetrics m_Metrics;
    mutable std::optional<std::optional<int>> m_aShift[2];
};
