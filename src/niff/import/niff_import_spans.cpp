// Ties, slurs and trills of an imported staff: gathered while its events
// are read, made once both ends are known (slurs and trills at the end of
// the staff, ties at the end of the import, when every note is in place).

#include "editops/span_markings.h"
#include "geometry/glyph_tables.h"
#include "geometry/note_glyphs.h"
#include "layout/record_locators.h"
#include "layout/slur_layout.h"
#include "layout/symbol_placement.h"
#include "layout/tie_notes.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/stave_walk.h"
#include "store/stem_walks.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// A chord marked for a slur over it (chord flag bit 0).
constexpr std::uint8_t kChordMarked = 0x01;
// Trill glyphs by the ornament's accidental: none, sharp, flat, natural.
constexpr int kTrillPlain = 1;
constexpr int kTrillSharp = 2;
constexpr int kTrillFlat = 4;
constexpr int kTrillNatural = 6;
// "ornm" shapes of a trill.
constexpr int kTrillShape = 7;
constexpr int kTrillShapeOther = 10;
// Logical placement vertical byte below.
constexpr int kTrillBelow = 2;
// The stem's up bit: slurs curve on the head side of its notes.
constexpr std::uint8_t kUp = 0x08;

// Record boxes are relative to their stave, so its corner is added to get a page point: a box from
// 10 to 30 on a stave starting at 100 has its centre at 120.
SPoint centreOf(const SRect& box, const SRect& stave)
{
    return {ScoreCoordinate((box.left + box.right) / 2 + stave.left),
            ScoreCoordinate((box.top + box.bottom) / 2 + stave.top)};
}

// The points may come in either order; two equal points give a box of zero size.
SRect boxAround(SPoint a, SPoint b)
{
    SRect box{};
    box.left = std::min(a.x, b.x);
    box.top = std::min(a.y, b.y);
    box.right = std::max(a.x, b.x);
    box.bottom = std::max(a.y, b.y);
    return box;
}

int trillGlyph(int accidental)
{
    switch (accidental) {
    case 2:
        return kTrillFlat;
    case 3:
        return kTrillNatural;
    case 4:
        return kTrillSharp;
    default:
        return kTrillPlain;
    }
}

// Edges count as inside, so the centre of a box of zero width or height is still found in it.
bool contains(const SRect& box, SPoint point)
{
    return point.x >= box.left && point.x <= box.right && point.y >= box.top &&
           point.y <= box.bottom;
}

// Marks (or unmarks) the chords of cursor 0's stave whose boxes hold either
// page point: AddMarking lays a slur over the marked chords.
void markChords(ScoreContext* context, const SRect& stave, SPoint a, SPoint b, bool on)
{
    std::uint8_t* block = context->m_aCursors[0].m_pStave;
    if (block == nullptr)
        return;
    // The page points are brought into the stave's coordinates, in which the chord boxes are kept.
    const SPoint relA{ScoreCoordinate(a.x - stave.left), ScoreCoordinate(a.y - stave.top)};
    const SPoint relB{ScoreCoordinate(b.x - stave.left), ScoreCoordinate(b.y - stave.top)};
    ForEachRecordInBlock(block, [&](std::uint8_t* record) {
        if (std::memcmp(record, "vrte", 4) != 0 && std::memcmp(record, "grcn", 4) != 0)
            return;
        ChordRecord& chord = ChordView(record);
        if (!contains(chord.m_Header.m_rcBox, relA) && !contains(chord.m_Header.m_rcBox, relB))
            return;
        // Unmarking finds its chords by the same box test, so it must be given the same two points
        // as the marking call.
        if (on)
            chord.m_Header.m_bFlags |= kChordMarked;
        else
            chord.m_Header.m_bFlags &= std::uint8_t(~kChordMarked);
    });
}

} // namespace

// Stores where a tie starts as counts (page, system, stave, chord, stem) and the note's position
// instead of a stream offset, so that FindTieStart can find the note again after more records have
// gone into the stave. m_Walk.nChord must already be the chord that holds the stem.
void CNiffImport::AddTie(int stem, int note, int direction, bool invisible)
{
    StemWalk walk;
    std::uint8_t* block = m_pScore->GetContext()->m_aCursors[0].m_pStave;
    // The note must belong to the stem the caller named; otherwise the tie is not recorded.
    if (walk.Init(m_pScore, 0, note) == 0 || walk.m_nStem != stem || block == nullptr)
        return;
    const std::uint8_t* stream = StaveStreamOf(block);
    const std::uint8_t* first = stream + m_Walk.nChord;
    NiffTieStart tie;
    tie.nPage = m_pScore->GetPageIndex(0);
    tie.nSystem = m_pScore->GetSystemIndex(0);
    tie.nStave = m_pScore->GetStaveIndex(0);
    tie.bGrace = std::memcmp(first, "grcn", 4) == 0;
    tie.nPosition = NoteView(stream + note).m_bPosition;
    // Both counts start at -1, so the first chord and the first stem of a chord get index 0. Only
    // chords of the tie's own kind are counted: in "vrte", "grcn", "vrte" the second "vrte" is
    // chord 1.
    int chords = -1;
    bool inChord = false;
    bool found = false;
    ForEachRecordInBlock(block, [&](std::uint8_t* record) {
        // The walk goes on after a match, so this keeps the counts as they were when the stem was
        // found.
        if (found)
            return;
        if (std::memcmp(record, tie.bGrace ? "grcn" : "vrte", 4) == 0) {
            ++chords;
            inChord = record == first;
            if (inChord) {
                tie.nChord = chords;
                tie.nStem = -1;
            }
        } else if (inChord && std::memcmp(record, "stem", 4) == 0) {
            ++tie.nStem;
            found = record == stream + stem;
        }
    });
    // A stem that does not turn up inside the walked chord leaves the counts incomplete, and the
    // tie is dropped.
    if (!found)
        return;
    tie.nDirection = direction;
    tie.bInvisible = invisible;
    m_aTies.push_back(tie);
}

// Repeats AddTie's count on the stave cursor 0 now stands on, and returns the note's stream offset
// or -1. The counting rules of the two must stay alike, or ties would start from other notes.
int CNiffImport::FindTieStart(const NiffTieStart& tie) const
{
    std::uint8_t* block = m_pScore->GetContext()->m_aCursors[0].m_pStave;
    if (block == nullptr)
        return -1;
    const std::uint8_t* stream = StaveStreamOf(block);
    int chord = -1;
    bool ofKind = false;
    int stem = -1;
    bool inStem = false;
    int found = -1;
    ForEachRecordInBlock(block, [&](std::uint8_t* record) {
        if (found >= 0)
            return;
        // A chord of either kind ends the stem before it and restarts the stem count, but only one
        // of the tie's kind raises the chord count.
        if (std::memcmp(record, "vrte", 4) == 0 || std::memcmp(record, "grcn", 4) == 0) {
            ofKind = std::memcmp(record, tie.bGrace ? "grcn" : "vrte", 4) == 0;
            if (ofKind)
                ++chord;
            stem = -1;
            inStem = false;
        } else if (std::memcmp(record, "stem", 4) == 0) {
            ++stem;
            // The notes that follow this stem are compared by position; the first equal one is
            // taken.
            inStem = ofKind && chord == tie.nChord && stem == tie.nStem;
        } else if (inStem && std::memcmp(record, "not~", 4) == 0 &&
                   NoteView(record).m_bPosition == tie.nPosition) {
            found = int(record - stream);
        }
    });
    return found;
}

// Moves cursor 0 to each recorded stave, finds the first note again and lets TieNotes look for its
// partner. A tie whose place, note or partner cannot be found is skipped and the others go on.
void CNiffImport::CreateTies()
{
    CScore& score = *m_pScore;
    CCursorGuard guard(m_pScore, 0, false);
    for (const NiffTieStart& tie : m_aTies) {
        // The selections run from part down to stave, each within the one before, so the order
        // matters.
        if (score.SelectScorePart(0, 0) == 0 || score.SelectPage(0, tie.nPage) == 0 ||
            score.SelectSystem(0, tie.nSystem) == 0 || score.SelectStave(0, tie.nStave) == 0)
            continue;
        const int start = FindTieStart(tie);
        StemWalk first;
        if (start < 0 || first.Init(m_pScore, 0, start) == 0 || first.m_nNote != start)
            continue;
        const int note = first.m_nNote;
        StemWalk partner;
        if (TieNotes(score, first, partner, tie.nDirection, nullptr, false) == 0)
            continue;
        // The tie's own record exists only after TieNotes has succeeded, so it is looked up from
        // the first note at this point and hidden then.
        if (tie.bInvisible) {
            const int start = FindTieOfNote(score, 0, note, true);
            if (start >= 0)
                SetObjectHidden(score, 0, start, 1);
        }
    }
    m_aTies.clear();
}

// Called for each end of a slur, filling one side of the entry that shares its id; CreateSlurs
// joins the sides later. It needs the id tag and a current stem in m_Walk.
void CNiffImport::AddSlurNode(NiffChunk slur, int pass)
{
    const CNiffImage& image = m_File.Image();
    ScoreContext* context = m_pScore->GetContext();
    const NiffTag idTag = m_File.FindTag(slur, niff_tag::kId);
    std::uint8_t* stream = GetObjectStream(context, 0);
    if (idTag.IsNone() || m_Walk.nStem <= 0 || stream == nullptr)
        return;
    const StemRecord& stem = StemView(stream + m_Walk.nStem);
    const bool up = (stem.m_bShape & kUp) != 0;
    const NiffTag directionTag = m_File.FindTag(slur, niff_tag::kTieDirection);
    // Without a direction tag the stem decides: up gives 1 and down gives -1. With the tag, value
    // 1 gives -1 and other values give 1.
    int direction = up ? 1 : -1;
    if (!directionTag.IsNone())
        direction = image.TagByte(directionTag, 0) == 1 ? -1 : 1;
    // Taking the stave's corner off the mapped point gives stave coordinates, and lets the same
    // conversion serve for offsets and curve vectors.
    const auto scaled = [&](std::int64_t x, std::int64_t y) {
        const SPoint mapped = MapStaffPoint(m_NiffStaff, m_Stave, int(x), int(y));
        return SPoint{ScoreCoordinate(mapped.x - m_Stave.left),
                      ScoreCoordinate(mapped.y - m_Stave.top)};
    };
    // The slur's placement is an offset from the event's own point. If the event had no placement,
    // a corner of the stem's box stands in: the top for an up stem, the bottom for a down stem.
    SPoint base{};
    if (m_Walk.bPlacement) {
        base = scaled(m_Walk.nEventX, m_Walk.nEventY);
    } else {
        const SRect& box = stem.m_Header.m_rcBox;
        int x = box.left + stem.m_Header.m_nAnchorDx;
        // For an up stem the base moves right by the width of the note head, worked out from its
        // percentage of the stave height and rounded to the nearest unit.
        if (up)
            x += (GlyphWidthPercent(NoteGlyphsOf(stem.m_bValue & 0x0F, pass == 1).m_nHead) *
                      (m_Stave.bottom - m_Stave.top) +
                  50) /
                 100;
        base = SPoint{ScoreCoordinate(x), up ? box.top : box.bottom};
    }
    // The first side to arrive creates the entry, so the two ends may come in either order.
    NiffSlurSides& sides = m_Slurs[image.TagShort(idTag, 0)];
    const NiffTag placement = m_File.FindTag(slur, niff_tag::kPlacement);
    const bool hasPoint = !placement.IsNone();
    SPoint point{};
    if (hasPoint) {
        const SPoint offset = scaled(image.TagShort(placement, 0), image.TagShort(placement, 2));
        // With the base at (120, 40) and a scaled offset of (5, -8), the slur's end lies at (125,
        // 32) on the stave.
        point = SPoint{ScoreCoordinate(base.x + offset.x), ScoreCoordinate(base.y + offset.y)};
    }
    // This centre is a page point, used later to find the chord again; the slur's points and
    // controls stay relative to the stave.
    const SPoint chord = centreOf(stem.m_Header.m_rcBox, m_Stave);
    const auto control = [&](int tag, bool& known, SPoint& out) {
        const NiffTag vector = m_File.FindTag(slur, tag);
        // A control vector is measured from the slur's end point, so it means nothing without a
        // placement and is then ignored.
        known = hasPoint && !vector.IsNone();
        if (known) {
            const SPoint d = scaled(image.TagShort(vector, 0), image.TagShort(vector, 2));
            out = SPoint{ScoreCoordinate(point.x + d.x), ScoreCoordinate(point.y + d.y)};
        }
    };
    // The node count marks the starting side. Direction and visibility are taken from this side
    // alone; those of the ending node are not used.
    if (HasTag(slur, niff_tag::kNumberOfNodes)) {
        sides.bStart = true;
        sides.startChord = chord;
        sides.bStartPoint = hasPoint;
        sides.startPoint = point;
        control(niff_tag::kBezierOutgoing, sides.bStartControl, sides.startControl);
        sides.nDirection = direction;
        sides.bInvisible = HasTag(slur, niff_tag::kInvisible);
    } else {
        sides.bEnd = true;
        sides.endChord = chord;
        sides.bEndPoint = hasPoint;
        sides.endPoint = point;
        control(niff_tag::kBezierIncoming, sides.bEndControl, sides.endControl);
    }
}

// Makes the slurs that have both sides, in three steps: mark the two chords, let AddMarking lay
// the slur over them, then shape it with the points from the file. Entries with one side are
// dropped when the map is emptied.
void CNiffImport::CreateSlurs()
{
    ScoreContext* context = m_pScore->GetContext();
    for (const auto& [id, sides] : m_Slurs) {
        if (!sides.bStart || !sides.bEnd)
            continue;
        const SRect span = boxAround(sides.startChord, sides.endChord);
        markChords(context, m_Stave, sides.startChord, sides.endChord, true);
        const int result = AddMarking(context, span, OT_SLUR, 0, false, false, false);
        // The marks come off before the result is looked at, so that a failed slur does not leave
        // its chords marked for the next one.
        markChords(context, m_Stave, sides.startChord, sides.endChord, false);
        if (result < 0)
            continue;
        // Two stream offsets share the result, the start in the low 16 bits and the end in the
        // high 16: 0x01200080 gives a start of 128 and an end of 288.
        const int start = result & 0xFFFF;
        const int end = (result >> 16) & 0xFFFF;
        std::uint8_t* stream = GetObjectStream(context, 0);
        RecordHeaderOf(stream + start).m_nAnchorDx = 0;
        if (sides.bInvisible)
            SetObjectHidden(*m_pScore, 0, start, 1);
        // Here a rectangle serves as a pair of points, left and top for the start, right and
        // bottom for the end, so its sides need not be in order.
        SRect ends{};
        ends.left = sides.startPoint.x;
        ends.top = sides.startPoint.y;
        ends.right = sides.endPoint.x;
        ends.bottom = sides.endPoint.y;
        SRect controls{};
        controls.left = sides.startControl.x;
        controls.top = sides.startControl.y;
        controls.right = sides.endControl.x;
        controls.bottom = sides.endControl.y;
        const bool points = sides.bStartPoint && sides.bEndPoint;
        // The curve controls are used only when both end points and both controls are known; a
        // null pointer tells LayoutSlur that it has none from the file.
        const bool handles = points && sides.bStartControl && sides.bEndControl;
        if (LayoutSlur(*m_pScore, start, end, sides.nDirection, points ? &ends : nullptr,
                       handles ? &controls : nullptr) < 0)
            RemoveMarking(context, SRect{-1, -1, -1, ScoreCoordinate(start)}, OT_SLUR, 0);
    }
    m_Slurs.clear();
}

// Three kinds of node come here. One with a node count opens a trill, complete if it has a width
// and otherwise waiting for its end; one with just an id closes a waiting trill; one with neither
// is a trill sign without length.
void CNiffImport::AddTrillNode(NiffChunk ornament, int chord, int accidental)
{
    const CNiffImage& image = m_File.Image();
    const int shape = image.DataShort(ornament, 0);
    std::uint8_t* stream = GetObjectStream(m_pScore->GetContext(), 0);
    if ((shape != kTrillShape && shape != kTrillShapeOther) || chord < 0 || stream == nullptr)
        return;
    const SRect& box = ChordView(stream + chord).m_Header.m_rcBox;
    const int glyph = trillGlyph(accidental);
    const int height = m_Stave.bottom - m_Stave.top;
    const int width = (GlyphWidthPercent(glyph) * height + 50) / 100;
    const int glyphHeight = (GlyphHeightPercent(glyph) * height + 50) / 100;
    // A quarter of the stave height is kept free between the chord's box and the glyph.
    const int space = height / 4;
    // The glyph is centred on the chord: a box from 40 to 60, a width of 16 and a stave starting
    // at 100 give 50 - 8 + 100 = 142.
    const int x = (box.left + box.right) / 2 - width / 2 + m_Stave.left;
    const bool below = VerticalPlacement(ornament) == kTrillBelow;
    // y is the top of the glyph, so its height is taken off as well when it stands above: with a
    // box top of 50, a space of 100 and a height of 80 it is -130 from the stave's top.
    const int y =
        below ? box.bottom + space + m_Stave.top : box.top - space - glyphHeight + m_Stave.top;
    const bool invisible = HasTag(ornament, niff_tag::kInvisible);
    const NiffTag idTag = m_File.FindTag(ornament, niff_tag::kId);
    const NiffTag widthTag = m_File.FindTag(ornament, niff_tag::kWidth);
    const int id = idTag.IsNone() ? -1 : image.TagShort(idTag, 0);
    NiffTrill trill;
    trill.start = SPoint{ScoreCoordinate(x), ScoreCoordinate(y)};
    trill.nGlyph = glyph;
    trill.nId = id;
    trill.bInvisible = invisible;
    if (HasTag(ornament, niff_tag::kNumberOfNodes)) {
        if (!widthTag.IsNone()) {
            trill.end =
                SPoint{ScoreCoordinate(x + image.TagShort(widthTag, 0)), ScoreCoordinate(y + 1)};
            trill.bEnd = true;
        } else if (idTag.IsNone()) {
            return;
        }
        m_Trills.push_back(trill);
        return;
    }
    if (!idTag.IsNone()) {
        for (const NiffTrill& open : m_Trills)
            if (open.nId == id && !open.bEnd) {
                // The closed trill is a new entry with the start and visibility of the open one
                // and the glyph of this node. Adding it may move the vector's storage and
                // invalidate the loop, hence the copy first and the return straight after. The
                // open entry stays behind and is passed over by CreateTrills.
                NiffTrill closed = open;
                closed.end = SPoint{ScoreCoordinate(x), ScoreCoordinate(open.start.y + 1)};
                closed.bEnd = true;
                closed.nGlyph = glyph;
                m_Trills.push_back(closed);
                return;
            }
        // An end whose id has no waiting start is dropped.
        return;
    }
    trill.end = trill.start;
    trill.bEnd = true;
    m_Trills.push_back(trill);
}

void CNiffImport::CreateTrills()
{
    ScoreContext* context = m_pScore->GetContext();
    for (const NiffTrill& trill : m_Trills) {
        // A trill still waiting for its end has no extent to draw and is left out.
        if (!trill.bEnd)
            continue;
        const int result = AddMarking(context, boxAround(trill.start, trill.end), OT_TRIL,
                                      trill.nGlyph, false, false, true);
        if (result < 0)
            continue;
        // PlaceTrill takes the whole packed result, while hiding needs just the start offset in
        // its low 16 bits.
        PlaceTrill(*m_pScore, result);
        if (trill.bInvisible)
            SetObjectHidden(*m_pScore, 0, result & 0xFFFF, 1);
    }
    // Emptying the list keeps an unclosed trill from being matched by a node that reuses its id
    // later.
    m_Trills.clear();
}
