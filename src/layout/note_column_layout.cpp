/*
 * Lays out a chord column: its stems, the beams and tuplets they belong to, its accidentals, its
 * box and its arpeggio. The stem offsets are collected first and each stem is laid out at its
 * present x. A second pass over them grows the column's box, queues the accidentals and counts
 * what the arpeggio decision needs. Then the accidentals are arranged together, the box is stored,
 * and the arpeggio is relinked, split or deleted last. Beam, tuplet and arpeggio work may move
 * records, so offsets are carried along and pointers looked up afresh.
 */
#include "layout/note_column_layout.h"

#include "geometry/glyph_painter.h"
#include "geometry/note_glyphs.h"
#include "layout/accidental_columns.h"
#include "layout/beam_group_layout.h"
#include "layout/beam_lines.h"
#include "layout/symbol_placement.h"
#include "platform/vov_document_block.h"
#include "store/chord_cursor.h"
#include "store/cursor_stream.h"
#include "store/note_heads.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"
#include "store/tagged_cursors.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// A tuplet record this close after a stem belongs to it.
constexpr int kTupletReach = 60;

// The cursor's stave, looked up again at every use: laying out beams,
// tuplets and arpeggios may move its records. A walk that moves none takes
// Records() once.
struct ColumnStream {
    ScoreContext* context;
    int cursor;

    CursorStream Records() const { return CursorStreamOf(context, cursor); }
    std::uint8_t* At(int offset) const { return Records().At(offset); }
};

// A null record counts as an end too, so a walk that runs off the stream stops without a test of
// its own.
bool EndsStem(const std::uint8_t* record)
{
    return record == nullptr || HasTag(record, "stem") || HasTag(record, "vrte") ||
           HasTag(record, "grcn") || HasTag(record, "barl") || HasTag(record, "send");
}

// The offsets of the heads of the stem at `stem`, into `heads`, whose room
// a caller reading stem after stem keeps.
void ReadHeadsOf(const CursorStream& stream, int stem, std::vector<int>& heads)
{
    heads.clear();
    const std::uint8_t* record = stream.At(stem);
    const int count = StemNoteCount(StemView(record));
    // The stem's own count bounds the search, but the next stem, chord or barline ends it sooner,
    // so a neighbour's heads are not taken. A record of size 0 would never advance the walk.
    for (int at = stem + RecordSizeOf(record); static_cast<int>(heads.size()) < count;) {
        const std::uint8_t* next = stream.At(at);
        if (EndsStem(next) || RecordSizeOf(next) == 0)
            break;
        if (HasTag(next, "not~"))
            heads.push_back(at);
        at += RecordSizeOf(next);
    }
}

// A box without width and height stands for "nothing yet". It is replaced rather than joined, so
// growing {0, 0, 0, 0} by {40, 10, 52, 20} gives the second box and not one stretched back to the
// origin.
void Grow(LRect& all, const LRect& rect)
{
    if (rect.IsEmpty() && rect.left == rect.right && rect.top == rect.bottom)
        return;
    if (all.left == all.right && all.top == all.bottom) {
        all = rect;
        return;
    }
    all.left = std::min(all.left, rect.left);
    all.top = std::min(all.top, rect.top);
    all.right = std::max(all.right, rect.right);
    all.bottom = std::max(all.bottom, rect.bottom);
}

LRect StemBox(const std::uint8_t* record)
{
    const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
    return {box.left, box.top, box.right, box.bottom};
}

int StemX(const std::uint8_t* stem)
{
    const auto* object = reinterpret_cast<const VovObject*>(stem);
    return object->m_rcBox.left + object->m_nAnchorDx;
}

// What the stems of the column told about its arpeggio.
struct ArpeggioCount {
    int stems = 0;
    int covered = 0;
    int coveredHeads = 0; // the heads of the last covered stem
    int singleHeads = 0;
    int withHeads = 0;
    bool LoneNote() const { return stems == 1 && singleHeads == 1; }
};

// The first "tupl" or "tup~" within reach after the stem; its group's
// "tupl" offset, -1 when none.
int TupletOfStem(const CursorStream& stream, int stem)
{
    const std::uint8_t* record = stream.At(stem);
    int at = stem + RecordSizeOf(record);
    // The distance counts from the start of the stem record: for a stem at 200 a record at 260 is
    // still examined, one at 261 is not.
    for (const std::uint8_t* next = stream.At(at);
         next != nullptr && RecordSizeOf(next) != 0 && at - stem <= kTupletReach &&
         !HasTag(next, "send");
         at += RecordSizeOf(next), next = stream.At(at)) {
        if (HasTag(next, "tupl"))
            return at;
        if (!HasTag(next, "tup~"))
            continue;
        // A "tup~" leads to its tuplet by the group id alone. The "tupl" may stand before this
        // stem, so the search starts at the beginning of the stave.
        const int id = GetObjectGroupId(next);
        for (int from = 0; const std::uint8_t* start = stream.At(from);
             from += RecordSizeOf(start)) {
            if (RecordSizeOf(start) == 0 || HasTag(start, "send"))
                break;
            if (HasTag(start, "tupl") && GetObjectGroupId(start) == id)
                return from;
        }
        return -1;
    }
    return -1;
}

// The first "arpg" after the chord within the stave, -1 when none.
int NextArpeggio(const CursorStream& stream, int chord)
{
    for (int at = chord; const std::uint8_t* record = stream.At(at); at += RecordSizeOf(record)) {
        if (RecordSizeOf(record) == 0 || HasTag(record, "send"))
            return -1;
        if (HasTag(record, "arpg"))
            return at;
    }
    return -1;
}

// KeepArpeggio leaves an arpeggio with this bit as it is, on both of its paths.
bool HeldByClipboard(const CArpeggioCursor& arpeggio)
{
    return (arpeggio.GetObject()[21] & 0x01) != 0;
}

void KeepArpeggio(IScoreHost& score, const ColumnStream& stream, int cursor, int chord,
                  const ArpeggioCount& count)
{
    // Covered stems of a chord that is more than one lone note keep their arpeggio, which is
    // linked anew. The path further down handles a lone note or a chord with no covered stem.
    if (count.covered > 0 && !count.LoneNote()) {
        const int at = NextArpeggio(stream.Records(), chord);
        if (at < 0)
            return;
        CArpeggioCursor arpeggio(&score, cursor, at);
        if (HeldByClipboard(arpeggio))
            return;
        // One covered head in one staff leaves nothing to roll, so the arpeggio goes. coveredHeads
        // holds the last covered stem's heads, which is the right stem here because covered is 1.
        if (!arpeggio.SpansTwoStaves() && count.covered == 1 && count.coveredHeads == 1) {
            arpeggio.ClearStemMarks();
            arpeggio.Delete();
            return;
        }
        arpeggio.LinkArpeggio(-1);
        return;
    }
    // No stem has a head, so the column gives no ground to change an arpeggio.
    if (count.withHeads == 0 && !count.LoneNote())
        return;
    CArpeggioCursor arpeggio;
    if (!CChordCursor(&score, cursor, chord).GetArpeggio(&arpeggio) || HeldByClipboard(arpeggio))
        return;
    // Across two staves a lone note can still be rolled with the partner's notes and is linked
    // again. Otherwise the halves are split first, and a failed split leaves the arpeggio in
    // place.
    if (arpeggio.SpansTwoStaves()) {
        if (count.LoneNote()) {
            arpeggio.LinkArpeggio(-1);
            return;
        }
        if (!arpeggio.SplitArpeggio())
            return;
    }
    // Just the lone note can still carry a mark here; any other chord reaches this point with no
    // covered stem.
    if (count.LoneNote())
        arpeggio.ClearStemMarks();
    arpeggio.Delete();
}

} // namespace

int LayoutNoteColumn(IScoreHost& score, int chord, int mode, int cursor, int flagPosition)
{
    if (chord < 0)
        return -1;
    const ColumnStream stream{score.GetContext(), cursor};
    std::uint8_t* chordRecord = stream.At(chord);
    if (chordRecord == nullptr || !(HasTag(chordRecord, "vrte") || HasTag(chordRecord, "grcn")))
        return -1;
    const bool grace = HasTag(chordRecord, "grcn");
    CChordCursor chordCursor(&score, cursor, chord);
    // Room for the stems the chord record counts, so that reading them
    // allocates once.
    std::vector<int> stems;
    stems.reserve(ChordView(chordRecord).m_bStems & 0x0F);
    for (int stem = chordCursor.NextStem(0); stem >= 0; stem = chordCursor.NextStem(0x7FFF))
        stems.push_back(stem);
    // This exit comes before the chord's box is cleared, so a chord without stems keeps its old
    // one.
    if (stems.empty())
        return -1;
    {
        auto* object = reinterpret_cast<VovObject*>(chordRecord);
        object->m_rcBox = {};
        object->m_nAnchorDx = 0;
    }

    // Laying stems out changes no stave's place: the heads and metrics of
    // the stave are read once for every stem and the chord.
    const CNoteHeads stave(stream.context, cursor);
    for (int stem : stems) {
        CStemCursor stemCursor(&score, cursor, stem);
        stemCursor.LayoutStemIn(stave, grace, StemX(stream.At(stem)), mode, flagPosition);
    }
    // This step sets the chord's stems against each other, so a single stem has no need of it.
    if (mode != kColumnRecognised && stems.size() > 1)
        chordCursor.LayoutStems(stave, mode, flagPosition);

    const CStaffMetrics& m = stave.Metrics();
    const CGlyphPainter painter(&m);
    const int space = m.m_nSpace;
    // Sixteen hundredths of the staff height, rounded: a height of 200 gives 3250 / 100 = 32.
    const int dotGap = (16 * m.m_nHeight + 50) / 100;
    AccidentalColumnList accidentals;
    LRect heads{};
    LRect column{};
    ArpeggioCount count;
    std::vector<int> notes;

    for (int stem : stems) {
        // Up to the stem's beam group nothing is added or removed.
        const CursorStream records = stream.Records();
        const std::uint8_t* record = records.At(stem);
        const auto& stemRecord = *reinterpret_cast<const StemRecord*>(record);
        ReadHeadsOf(records, stem, notes);
        ++count.stems;
        if ((stemRecord.m_bArpeggio & 0x80) != 0) {
            ++count.covered;
            count.coveredHeads = static_cast<int>(notes.size());
        }
        if (notes.size() == 1)
            ++count.singleHeads;
        if (!notes.empty())
            ++count.withHeads;

        LRect room = StemBox(record);
        // The stem's box before any widening; the room for dots above and below is measured from
        // it and not from the articulation margin.
        const LRect box = room;
        if (stemRecord.m_Header.HasArticulation()) {
            room.left -= space;
            room.right += space;
            room.top -= 4 * space;
            room.bottom += 4 * space;
            // Staff y runs from 0 at the top to m_nHeight, so this reserves two spaces outside the
            // staff on both sides, even for a stem that lies well inside it.
            if ((stemRecord.m_bFermataBowing & 0x03) != 0) {
                room.top = std::min(room.top, -2 * space);
                room.bottom = std::max(room.bottom, m.m_nHeight + 2 * space);
            }
        }
        const int dots = stemRecord.m_bDots & 0x0F;
        // With a height of 200 and two dots this is 20 + 2 * 32 = 84.
        const int dotRoom = dots > 0 ? (10 * m.m_nHeight + 50) / 100 + dots * dotGap : 0;
        if (dots > 0) {
            room.top = std::min(room.top, box.top - dotGap);
            room.bottom = std::max(room.bottom, box.bottom + dotGap);
        }

        if (!notes.empty()) {
            const int head = NoteGlyphsOf(stemRecord.m_bValue, grace).m_nHead;
            const LSize size = painter.GlyphSize(head);
            const int x = stemRecord.m_Header.GetX(size.cx, nullptr);
            // The heads are measured in a loop of their own because the accidentals below need the
            // final left edge of this stem's heads, whichever note comes first.
            for (int note : notes) {
                LRect rect{x, 0, x, 0};
                reinterpret_cast<const VovObject*>(records.At(note))->PlaceTextItem(head, rect, m);
                Grow(heads, rect);
            }
            // heads also holds the stems read before this one, so the dots are given room to the
            // right of their heads as well.
            if (dots > 0)
                room.right = std::max(room.right, heads.right + dotRoom);
            for (int note : notes) {
                const auto& noteRecord = *reinterpret_cast<const NoteRecord*>(records.At(note));
                if (noteRecord.m_bAccidental == 0)
                    continue;
                LRect rect{x, 0, x, 0};
                reinterpret_cast<const VovObject*>(&noteRecord)->PlaceTextItem(head, rect, m);
                const int glyph = AccidentalGlyphOf(noteRecord.m_bAccidental, grace);
                const LSize accidental = painter.GlyphSize(glyph);
                // Centred on the head: for a head from 100 to 120 and a glyph 40 high the top is
                // 90. A flat-like glyph is raised by a quarter of its height, to 80.
                int top = (rect.top + rect.bottom - accidental.cy) / 2;
                if (IsFlatLikeAccidental(glyph))
                    top -= accidental.cy / 4;
                const int right = heads.left - m.m_nUnit;
                accidentals.Append({note, noteRecord.m_bPosition, noteRecord.m_bAccidental,
                                    {right - accidental.cx - space / 6, top, right,
                                     top + accidental.cy},
                                    StemX(record)});
            }
        } else if (dots > 0) {
            room.right += dotRoom;
        }
        Grow(column, room);

        // In this mode beams and tuplets stay as they are, while the box, the accidentals and the
        // arpeggio are still worked out.
        if (mode == kColumnRecognised)
            continue;
        if ((stemRecord.m_bShape & kStemBeamed) != 0)
            LayoutBeamGroupOfChord(score, chord, stem, mode, cursor);
        // The stream is fetched again because the beam layout may have moved it; records, record
        // and stemRecord must not be used from here on.
        const int tuplet = TupletOfStem(stream.Records(), stem);
        if (tuplet >= 0) {
            LayoutTuplet(score, tuplet, cursor);
            RelayoutTuplets(score, cursor);
        }
    }

    // Arranged once for the whole chord, since accidentals of different stems share the same
    // columns. The chord's box has to take in their final places.
    if (!accidentals.Empty()) {
        Grow(column, accidentals.Arrange(g_VovDocBlock.Byte(36),
                                         (g_VovDocBlock.OptionWord2() &
                                          kDocOpt2OverlapAccidentals) != 0));
        for (const AccidentalColumn& entry : accidentals.Entries()) {
            // Stored as the distance from the accidental's left edge to the stem: a stem at 310
            // and an edge at 274 give 36.
            const auto offset = static_cast<std::int16_t>(entry.m_nStemX - entry.m_rc.left);
            std::memcpy(stream.At(entry.m_nNote) + 16, &offset, 2);
        }
    }
    // Looked up by offset again, as chordRecord was taken before the beams and tuplets were laid
    // out.
    reinterpret_cast<VovObject*>(stream.At(chord))->SetBounds(column);

    // Comes last because deleting an arpeggio takes a record out of the stream, after which the
    // offsets gathered above may no longer fit.
    KeepArpeggio(score, stream, cursor, chord, count);
    return chord;
}
