/*
 * Picks accidental glyphs and shifts a chord's accidentals left until they stop colliding. Arrange
 * changes the rectangles in place and tests each entry against those before it, so the order of
 * appending, after any zig-zag exchange, decides priority, and the first entry stays where it was.
 * Stem positions pass through unchanged.
 */
#include "layout/accidental_columns.h"

#include "geometry/symbol_rows.h"

#include <algorithm>
#include <utility>

namespace
{

const short kAccidentalCodes[] = {128, 192, 32, 48, 8, 132, 196, 36, 52, 12, 0};
const short kAccidentalGlyphs[] = {31, 33, 35, 37, 39, 32, 34, 36, 38, 40};
const short kGraceAccidentalGlyphs[] = {95, 96, 97, 98, 99, 100, 101, 102, 103, 104};
const short* const kAccidentalTable[] = {kAccidentalCodes, kAccidentalGlyphs,
                                         kGraceAccidentalGlyphs, nullptr};

// Strict comparisons let touching edges pass, so an entry just moved against another no longer
// meets it and Arrange's restarts come to an end.
bool Meets(const LRect& a, const LRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void MoveTo(LRect& rect, int left)
{
    rect.right += left - rect.left;
    rect.left = left;
}

} // namespace

int AccidentalGlyphOf(int code, bool grace)
{
    int glyphs[2] = {};
    LookupSymbolRow(code, kAccidentalTable, glyphs);
    return glyphs[grace ? 1 : 0];
}

bool IsFlatLikeAccidental(int glyph)
{
    return (glyph >= 35 && glyph <= 38) || glyph == 97 || glyph == 98 || glyph == 102 ||
           glyph == 103;
}

LRect AccidentalColumnList::Arrange(int rule, bool overlap)
{
    if (rule == kAccidentalsZigZag)
        for (std::size_t later = 3; later < m_aEntries.size(); later += 3)
            std::swap(m_aEntries[later - 2], m_aEntries[later]);

    for (std::size_t c = 1; c < m_aEntries.size(); ++c) {
        AccidentalColumn& entry = m_aEntries[c];
        for (std::size_t earlier = 0; earlier < c;) {
            const AccidentalColumn& placed = m_aEntries[earlier];
            // Codes 128 and 132 give 32 and 33, so a plain sharp and one in parentheses are not
            // twins.
            if (overlap && placed.m_nPosition == entry.m_nPosition &&
                placed.m_nCode / 4 == entry.m_nCode / 4) {
                MoveTo(entry.m_rc, placed.m_rc.left);
                break;
            }
            if (Meets(entry.m_rc, placed.m_rc)) {
                // A placed box from 100 to 110 sends an entry at 104 to 112 to 92 to 100, where it
                // may hit one already passed, hence the restart.
                MoveTo(entry.m_rc, placed.m_rc.left - (entry.m_rc.right - entry.m_rc.left));
                earlier = 0;
                continue;
            }
            ++earlier;
        }
    }

    LRect all = m_aEntries.empty() ? LRect{} : m_aEntries.front().m_rc;
    for (const AccidentalColumn& entry : m_aEntries) {
        all.left = std::min(all.left, entry.m_rc.left);
        all.top = std::min(all.top, entry.m_rc.top);
        all.right = std::max(all.right, entry.m_rc.right);
        all.bottom = std::max(all.bottom, entry.m_rc.bottom);
    }
    return all;
}
