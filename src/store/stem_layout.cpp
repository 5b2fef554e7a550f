// The per-stem layout: a stem's box from its rest glyph or its note heads,
// its length and the room for its flag.

#include "chord_group.h"
#include "note_heads.h"
#include "records/chord_records.h"
#include "stem_cursor.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr int kRecognitionMode = 5;
// Stem length in percent of the stave height, grace and normal.
constexpr int kGraceStemPercent = 45;
constexpr int kStemPercent = 90;
// Flags above this glyph (the 32nd's and shorter) lengthen the stem by half a
// space each.
constexpr int kLongestPlainFlag = 15;

// The union of a box and a rectangle, the box possibly empty (the union's
// start values).
void unite(LRect& box, const LRect& rect)
{
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    box.right = std::max(box.right, rect.right);
    box.bottom = std::max(box.bottom, rect.bottom);
}

} // namespace

int CStemCursor::LayoutStem(int x, int mode, int chord, int flagPosition)
{
    if (GetStem() == nullptr || IsDetached())
        return -1;
    if (chord == -1)
        chord = FindPrevChord();
    const std::uint8_t* record = StreamRecordAt(chord);
    if (!IsChordRecord(record))
        return -1;
    const CNoteHeads heads(GetContext(), m_nCursor);
    return LayoutStemIn(heads, HasTag(record, "grcn"), x, mode, flagPosition);
}

int CStemCursor::restLayout(const CNoteHeads& heads, StemRecord& stem, int x)
{
    const CStaffMetrics& m = heads.Metrics();
    const int code = (stem.m_bValue & 0x80) != 0 ? kValueMeasureRest : stem.m_bValue;
    const LSize rest = heads.SizeOf(RestGlyphOf(code));
    int top = stem.m_Header.m_rcBox.top;
    const bool withinStaff = -rest.cy < top && top < m.m_nHeight;
    if (code == kValueWhole && withinStaff)
        top = m.m_nSpace; // hangs from the second line from the top
    else if (code == kValueHalf && withinStaff)
        top = m.m_nUnit + 2 * m.m_nSpace - rest.cy; // sits on the middle line
    else if (code == kValueMeasureRest)
        top = -2 * m.m_nSpace;
    const int bottom = code == kValueMeasureRest ? (rest.cy + m.m_nHeight) / 2 : top + rest.cy;
    stem.m_Header.m_rcBox = ToSRect({x, top, x + rest.cx, bottom});
    stem.m_Header.m_nAnchorDx = 0;
    return m_nPos;
}

int CStemCursor::LayoutStemIn(const CNoteHeads& heads, bool grace, int x, int mode,
                              int flagPosition)
{
    if (IsDetached())
        return -1;
    // The stave is looked up once for the stem and its notes.
    std::uint8_t* stave = GetStave();
    auto* stem = reinterpret_cast<StemRecord*>(stemIn(stave));
    if (stem == nullptr)
        return -1;
    if (StemNoteCount(*stem) == 0)
        return restLayout(heads, *stem, x);

    const CStaffMetrics& m = heads.Metrics();
    const NoteGlyphs glyphs = heads.GlyphsOf(stem->m_bValue, grace);
    const LSize head = heads.SizeOf(glyphs.m_nHead);
    const int x0 = (stem->m_bShape & kStemUp) != 0 ? x + head.cx : x;

    LRect box = ToLRect(stem->m_Header.m_rcBox);
    box.left = SHRT_MAX;
    box.right = SHRT_MIN;
    if (mode != kRecognitionMode) {
        box.top = SHRT_MAX;
        box.bottom = SHRT_MIN;
    }
    int last = -1;
    visitNotesIn(stave, [&](const std::uint8_t* note) {
        unite(box, heads.HeadRect(note, x0, glyphs.m_nHead));
        last = NoteView(note).m_bPosition;
    });
    // A note count that no note backs leaves the stem where its x is.
    if (last < 0)
        box = {x, box.top == SHRT_MAX ? 0 : box.top, x, box.bottom == SHRT_MIN ? 0 : box.bottom};

    const bool flagged = (stem->m_bShape & kStemFlagged) != 0;
    if (stem->m_bValue > kValueWhole && mode != kRecognitionMode) {
        int length = ((grace ? kGraceStemPercent : kStemPercent) * m.m_nHeight + 50) / 100 -
                     head.cy / 2;
        if (!grace && flagged && glyphs.m_nFlag > kLongestPlainFlag)
            length += (glyphs.m_nFlag - kLongestPlainFlag) * (m.m_nSpace / 2);
        if ((stem->m_bShape & kStemUp) != 0)
            box.top -= length;
        else if ((stem->m_bShape & kStemDown) != 0)
            box.bottom += length;
    }

    const int unit = m.m_nUnit;
    if (flagged && glyphs.m_nFlag != kNoGlyph) {
        const int flagWidth = heads.SizeOf(glyphs.m_nFlag).cx;
        const int d = flagPosition - last;
        if (d == 0 || d == -1)
            box.right = x0 + unit;
        else if (d == 1)
            box.right = x0 + flagWidth / 2 + unit;
        else
            box.right = std::max(box.right, x0 + flagWidth) + unit;
    } else {
        box.right += unit;
    }

    stem->m_Header.m_rcBox = ToSRect(box);
    stem->m_Header.m_nAnchorDx = static_cast<std::int16_t>(x - box.left);
    return m_nPos;
}
