// The voicing lines of a note written in a neighbouring staff: from its stem
// to the stems of the previous and the next chord of the same voice, so that
// the voice can be followed across the staves.

#include "geometry/staff_metrics.h"
#include "score_renderer.h"
#include "store/obj_cursor.h"
#include "store/records/chord_records.h"
#include "platform/vov_document_block.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <optional>

namespace
{

constexpr int kNoteSize = 18;
constexpr std::uint8_t kInNextStaff = 0x10;
constexpr std::uint8_t kInPreviousStaff = 0x20;
constexpr std::uint8_t kVoiceBits = 0x3F;

// A stem of the row: its offset, the chord it belongs to and its voice.
struct RowStem {
    int offset = -1;
    int chord = -1;
    int voice = -1;
};

} // namespace

// Walks the row twice: first to find the stem holding the note and the next stem of its voice,
// then to find the previous one, since the voice is known only once the note is reached. Returns 1
// when at least one line was drawn, else 0.
int CScoreRenderer::DrawCrossStaffVoicing(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    const std::uint8_t* note = recordAt(cursor, offset);
    if (note == nullptr || TagOfRecord(note) != ObjTag("not~") || note[4] != kNoteSize ||
        (note[10] & (kInNextStaff | kInPreviousStaff)) == 0)
        return 0;
    const int b = m->m_nZoomSpace / 2;
    // The sign gives the direction of the lines: -1 towards smaller y for a note in the next
    // staff, 1 towards larger y otherwise.
    const int d = (note[10] & kInNextStaff) != 0 ? -1 : 1;

    // The row's stems in order, and the stem that holds the note.
    std::optional<RowStem> own;
    std::optional<RowStem> previous;
    std::optional<RowStem> next;
    RowStem last;
    int chord = -1;
    for (int at = 0; at >= 0;) {
        m_Score.GoToObject(cursor, at);
        const int following = m_Score.NextObjectOffset(cursor);
        const std::uint8_t* record = recordAt(cursor, at);
        if (record == nullptr)
            break;
        const std::uint32_t tag = TagOfRecord(record);
        // Either tag opens a new chord, which is identified by the offset of its record.
        if (tag == ObjTag("vrte") || tag == ObjTag("grcn")) {
            chord = at;
        } else if (tag == ObjTag("stem")) {
            const RowStem stem{at, chord, record[19] & kVoiceBits};
            if (!own.has_value()) {
                // Until the note turns up this keeps the latest stem, which becomes the note's
                // own.
                last = stem;
            } else if (stem.chord != own->chord && stem.voice == own->voice) {
                // The first match after the note is the nearest one, so the walk can end. Other
                // stems of the note's own chord do not count.
                next = stem;
                break;
            }
        } else if (at == offset) {
            // A note with no stem before it has nothing to start a line from.
            if (last.offset < 0)
                return 0;
            own = last;
        }
        at = following;
    }
    if (!own.has_value())
        return 0;
    const std::uint8_t* stem = recordAt(cursor, own->offset);
    if ((stem[18] & kStemBeamed) != 0)
        return 0;
    // The last stem of the same voice in an earlier chord.
    chord = -1;
    for (int at = 0; at >= 0 && at < own->offset;) {
        m_Score.GoToObject(cursor, at);
        const int following = m_Score.NextObjectOffset(cursor);
        const std::uint8_t* record = recordAt(cursor, at);
        if (record == nullptr)
            break;
        if (TagOfRecord(record) == ObjTag("vrte") || TagOfRecord(record) == ObjTag("grcn"))
            chord = at;
        else if (TagOfRecord(record) == ObjTag("stem") && chord != own->chord &&
                 (record[19] & kVoiceBits) == own->voice)
            previous = RowStem{at, chord, own->voice};
        at = following;
    }

    const int style =
        (g_VovDocBlock.OptionWord1() & kDocOpt1SolidVoicingLines) != 0 ? PS_SOLID : PS_DOT;
    const CPen pen{style, 0, GetChordColor(cursor, own->offset, m)};
    const CSelectObject<CPen> selected(*dc, &pen);
    const auto boxOf = [&](int at) {
        LRect box;
        reinterpret_cast<const VovObject*>(recordAt(cursor, at))->GetDrawRect(box, m);
        return box;
    };
    const LRect s = boxOf(own->offset);
    // The line leaves from the end of the stem that faces the other staff, with a gap of b.
    const int y0 = d < 0 ? s.top - b : s.bottom + b;
    const auto thickLine = [&](int x0, int x1, int y1) {
        // Thickness comes from repeating the thin line: with m_nZoomUnit 3 and d -1 the strokes
        // start at y0, y0 - 1 and y0 - 2.
        for (int i = 0; i < m->m_nZoomUnit; ++i) {
            dc->MoveTo(x0, y0 + d * i);
            dc->LineTo(x1, y1 + d * i);
        }
    };
    bool drawn = false;
    if (previous.has_value()) {
        const LRect p = boxOf(previous->offset);
        const int y1 = d < 0 ? p.bottom + b : p.top - b;
        // A line is drawn only if the other stem lies clear in the direction of d. With b = 4 and
        // s.top = 200, y0 is 196: a p.bottom of 150 gives 154 and a line, 195 gives 199 and none.
        if (d < 0 ? y1 < y0 : y1 > y0) {
            thickLine(s.left - b, p.right + b, y1);
            drawn = true;
        }
    }
    if (next.has_value()) {
        const LRect n = boxOf(next->offset);
        const int y1 = d < 0 ? n.bottom + b : n.top - b;
        if (d < 0 ? y1 < y0 : y1 > y0) {
            // Mirrors the previous side: from the right edge of the note's stem to the left edge
            // of the next one.
            thickLine(s.right + b, n.left - b, y1);
            drawn = true;
        }
    }
    return drawn ? 1 : 0;
}
