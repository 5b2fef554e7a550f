// The events of an imported staff: stems, notes and rests become chords of
// the stave, with the marks that hang on them (beams, flags, dots,
// accidentals, tremolos, articulations, ornaments, tuplets, arpeggios,
// glissandos); slurs, trills and ties are gathered to be made later.

#include "editops/chord_lookup.h"
#include "editops/grace_notes.h"
#include "editops/note_insertion.h"
#include "editops/note_voices.h"
#include "editops/stem_group_records.h"
#include "geometry/glyph_tables.h"
#include "geometry/note_glyphs.h"
#include "layout/note_column_layout.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "platform/vov_document_tables.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stem_walks.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// "tmsl" type of a measure start.
constexpr int kSliceMeasureStart = 1;
// Note shapes the score knows (1 breve .. 4 quarter); any other is a quarter.
constexpr int kLongestShape = 1;
constexpr int kShortestShape = 4;
// The score's shortest value code (1/128).
constexpr int kShortestValue = 9;
// Value codes above this take a stem.
constexpr int kStemlessValue = 2;
// Stem kinds: beamed up / down, flagged up / down.
constexpr std::uint8_t kBeamedUp = 0x0A;
constexpr std::uint8_t kBeamedDown = 0x06;
constexpr std::uint8_t kFlaggedUp = 0x09;
constexpr std::uint8_t kFlaggedDown = 0x05;
// "rest" shapes: a rest over several measures; the longest ordinary rest.
constexpr int kMultiMeasureShape = 12;
constexpr int kLongestRestShape = 9;
// A multi-measure rest's value bit, and the counts its numeral may give.
constexpr std::uint8_t kMultiMeasureBit = 0x80;
constexpr int kFewestMeasures = 1;
constexpr int kMostMeasures = 127;
// The glyph of a multi-measure rest.
constexpr int kMeasureRestGlyph = 128;
// Logical placement (tag 22) vertical bytes: above, below.
constexpr int kPlacedAbove = 1;
constexpr int kPlacedBelow = 2;
// The fermata's "artc" shape; the ornaments that mark a stem byte.
constexpr int kFermata = 8;
constexpr int kMordent = 1;
constexpr int kInvertedMordent = 2;
constexpr int kTurn = 5;
// The parentheses' "pren" shape.
constexpr int kParentheses = 7;
// The note accidental bit of parentheses; bits 0..1 the accidental keeps.
constexpr std::uint8_t kAccidentalInParentheses = 0x04;
constexpr std::uint8_t kAccidentalKeptBits = 0x03;
// Stem bytes.
constexpr std::uint8_t kArpeggiated = 0x80;
constexpr std::uint8_t kGlissandoStart = 0x80;
constexpr std::uint8_t kGlissandoEnd = 0xC0;
constexpr std::uint8_t kOrnamentAbove = 0x80;
constexpr std::uint8_t kOrnamentBelow = 0xC0;
// A tuplet's bracket lies on the far side of a down stem.
constexpr std::uint8_t kTupletBracketBelow = 0x80;
// The note-column layout an inserted chord takes.
constexpr int kRelayout = kColumnRelayout;

// The score's accidental byte of an "acdl" shape (double flat .. double
// sharp); 0 for any other shape.
std::uint8_t accidentalBits(int shape)
{
    // None of these values touches bits 0..2 of the accidental byte, so they can be joined with
    // the kept bits 0..1 and the parentheses bit 0x04 without disturbing them.
    switch (shape) {
    case 1:
        return 0x30;
    case 2:
        return 0x20;
    case 3:
        return 0x08;
    case 4:
        return 0x80;
    case 5:
        return 0xC0;
    default:
        return 0;
    }
}

// The ornament byte's accidental bits of an "acdl" shape anchored to it.
std::uint8_t ornamentAccidentalBits(int shape)
{
    // Only shapes 2, 3 and 4 have a bit here; any other shape, and the 0 that stands for no
    // accidental, leaves the ornament byte without one.
    switch (shape) {
    case 2:
        return 0x04;
    case 3:
        return 0x08;
    case 4:
        return 0x02;
    default:
        return 0;
    }
}

int glyphWidth(int glyph, int staveHeight)
{
    // Adding 50 before the division rounds to the nearest unit: 33 percent of a height of 40 is
    // 1320, and 1370 / 100 gives 13.
    return (GlyphWidthPercent(glyph) * staveHeight + 50) / 100;
}

int glyphHeight(int glyph, int staveHeight)
{
    return (GlyphHeightPercent(glyph) * staveHeight + 50) / 100;
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b)
{
    // C++ division cuts toward zero, so a negative result with a remainder is lowered by one: -36
    // / 8 gives -4 with remainder -4, and the answer is -5. Without this, steps below the stave
    // would round the other way from those above.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

StemRecord* stemAt(ScoreContext* context, int offset)
{
    // The stream is fetched anew on each call, and callers keep offsets rather than pointers,
    // because inserting records shifts what follows. An offset of 0 or -1 means there is no stem.
    // The pointer addresses the stream itself, so writing through it changes the score.
    std::uint8_t* stream = GetObjectStream(context, 0);
    return offset > 0 && stream != nullptr ? &StemView(stream + offset) : nullptr;
}

// The head at staff position `position` among the heads right after the
// stem; -1 when none.
int noteOfStem(ScoreContext* context, int stem, int position)
{
    std::uint8_t* stream = GetObjectStream(context, 0);
    if (stream == nullptr || stem <= 0)
        return -1;
    // A negative position asks for the first head, whatever its place on the stave; a position
    // that matches no head gives -1, not a neighbouring head.
    int first = -1;
    int at = stem + RecordSizeOf(stream + stem);
    // A stem's group: its own records, then its heads each with its ties.
    for (int guard = 0; guard < 64; ++guard) {
        const std::uint8_t* record = stream + at;
        // The next stem, chord or grace chord ends the group, and a record of size 0 ends the
        // stream. Without the size check the walk would stay on that record until the guard ran
        // out.
        if (std::memcmp(record, "stem", 4) == 0 || std::memcmp(record, "vrte", 4) == 0 ||
            std::memcmp(record, "grcn", 4) == 0 || RecordSizeOf(record) == 0)
            break;
        if (std::memcmp(record, "not~", 4) == 0) {
            if (first < 0)
                first = at;
            if (position < 0 || NoteView(record).m_bPosition == position)
                return at;
        }
        at += RecordSizeOf(record);
    }
    return position < 0 ? first : -1;
}

// The box left of the stave's chord (not a grace chord) nearest to `x`,
// both stave coordinates; `x` itself when the stave has no chord.
int nearestChordLeft(ScoreContext* context, int x)
{
    const std::uint8_t* stream = GetObjectStream(context, 0);
    int best = x;
    std::int64_t distance = -1;
    for (std::int32_t at = 0; stream != nullptr && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        if (std::memcmp(stream + at, "vrte", 4) != 0)
            continue;
        // The box is stave-relative, so the caller must take the stave's left edge off its page
        // coordinate first and add it back to the result.
        const int left = ChordView(stream + at).m_Header.m_rcBox.left;
        const std::int64_t d = std::abs(std::int64_t{left} - x);
        // The strict comparison keeps the earlier chord in the stream when two are equally far
        // away; the -1 start lets the first chord in whatever its distance.
        if (distance < 0 || d < distance) {
            distance = d;
            best = left;
        }
    }
    return best;
}

} // namespace

int NiffVoiceOf(int tagValue)
{
    // The remainder keeps the sign of a negative id: bring it into 0..3.
    return ((tagValue % 4) + 4) % 4;
}

// Measure starts add up, while other slices are offsets from the current measure. With a base of
// 0, a measure start at 100 gives 100, slices at 40 and 80 give 140 and 180, and a next measure
// start at 200 moves the base to 300. The vertical offset is replaced each time and does not add
// up.
void CNiffImport::MoveToSlice(NiffChunk slice, NiffSlicePosition& position) const
{
    const CNiffImage& image = m_File.Image();
    const NiffTag placement = m_File.FindTag(slice, niff_tag::kPlacement);
    const std::int64_t x = placement.IsNone() ? 0 : image.TagShort(placement, 0);
    const std::int64_t y = placement.IsNone() ? 0 : image.TagShort(placement, 2);
    position.nY = y;
    if (image.DataByte(slice, 0) == kSliceMeasureStart) {
        // Only a measure start may move the base; if the other slices did, each would be measured
        // from the one before it instead of from the measure.
        position.nBase += x;
        position.nX = position.nBase;
    } else {
        position.nX = position.nBase + x;
    }
}

bool CNiffImport::HasTag(NiffChunk chunk, int tag) const
{
    return !m_File.FindTag(chunk, tag).IsNone();
}

int CNiffImport::VerticalPlacement(NiffChunk chunk) const
{
    // The 0 for a missing tag differs from both placement codes, so callers can fall back on a
    // default side.
    const NiffTag tag = m_File.FindTag(chunk, niff_tag::kLogicalPlacement);
    return tag.IsNone() ? 0 : m_File.Image().TagByte(tag, 1);
}

int CNiffImport::StepY(int step) const
{
    // Steps count upward from the bottom of the stave, eight to its height, and y grows downward.
    // With bottom 140 and height 40, step 4 lies at 120 and step -1 at 145. The product is taken
    // in 64 bits.
    const std::int64_t height = std::int64_t(m_Stave.bottom) - m_Stave.top;
    return int(m_Stave.bottom - floorDivide(height * step, 8));
}

// Pass 0 makes the ordinary chords and the rests, pass 1 the grace chords, both over the same
// chunks. The result tells whether a grace stem was met, in either pass, so the caller can know if
// pass 1 has work to do.
bool CNiffImport::ConvertStaffEvents(int cursor, int pass)
{
    const CNiffImage& image = m_File.Image();
    // Each pass starts with a fresh walk, since stream offsets, waiting marks and the slice base
    // of an earlier pass do not hold for this one.
    m_Walk = NiffEventWalk{};
    bool hasGrace = false;
    for (NiffChunk c = m_File.NextStaffChunk(cursor, 0); !c.IsNone();
         c = m_File.NextStaffChunk(cursor, 1)) {
        const std::uint32_t id = image.Id(c);
        if (id == NiffFourCC("tmsl")) {
            MoveToSlice(c, m_Walk.position);
            m_Walk.bNewSlice = true;
        } else if (id == NiffFourCC("stem")) {
            // StartStem stands on the left of the || so that it runs for each stem; the other way
            // round it would be skipped once a grace stem had been found.
            hasGrace = StartStem(c, pass) || hasGrace;
        } else if (id == NiffFourCC("note")) {
            if (!m_Walk.bSkip)
                ConvertNote(c, pass);
        } else if (id == NiffFourCC("rest")) {
            // In pass 1 the rest already exists. Setting the skip flag drops the marks that follow
            // it, which would otherwise land on the last grace chord.
            if (pass == 0)
                ConvertRest(c);
            else
                m_Walk.bSkip = true;
        } else if (!m_Walk.bSkip) {
            ConvertEventMark(c, pass);
        }
        // The kind is kept for skipped chunks too, so that a mark which depends on its direct
        // predecessor, as the parentheses do, sees the real file order.
        m_Walk.nPreviousKind = id;
    }
    return hasGrace;
}

bool CNiffImport::StartStem(NiffChunk stem, int pass)
{
    const CNiffImage& image = m_File.Image();
    const bool grace = HasTag(stem, niff_tag::kGraceNote);
    // Each pass skips the stems that belong to the other one, together with their notes and marks,
    // until the next stem or, in pass 0, the next rest. The walk's other stem fields stay as they
    // were for a skipped stem.
    m_Walk.bSkip = pass == 0 ? grace : !grace;
    m_Walk.bFirstNotePending = false;
    if (m_Walk.bSkip)
        return grace;
    // Beam and tremolo belong to one stem and are cleared here. The stem offset is left alone,
    // because a second stem in the same slice takes its horizontal place from the stem before it.
    m_Walk.beam = {};
    m_Walk.tremolo = {};
    m_Walk.bFirstNotePending = true;
    // With no head yet, a tie or accidental that comes before the stem's first note finds nothing
    // to act on.
    m_Walk.nNote = -1;
    m_Walk.bInvisible = HasTag(stem, niff_tag::kInvisible);
    const int vertical = VerticalPlacement(stem);
    // Without a placement tag the first stem of a slice points up and later ones point down, since
    // the new-slice flag is cleared once a chord has been made in the slice.
    m_Walk.bUp =
        HasTag(stem, niff_tag::kLogicalPlacement) ? vertical == kPlacedAbove : m_Walk.bNewSlice;
    const NiffTag flags = m_File.FindTag(stem, niff_tag::kNumberOfFlags);
    m_Walk.nFlags = flags.IsNone() ? 0 : image.TagByte(flags, 0);
    const NiffTag voice = m_File.FindTag(stem, niff_tag::kVoiceId);
    m_Walk.nVoice = voice.IsNone() ? kNiffScoreVoice : NiffVoiceOf(image.TagShort(voice, 0));
    const NiffTag placement = m_File.FindTag(stem, niff_tag::kPlacement);
    m_Walk.bPlacement = !placement.IsNone();
    m_Walk.nEventX = m_Walk.position.nX;
    m_Walk.nEventY = m_Walk.position.nY;
    // The stem's own placement is relative to its slice, so it is added to the slice position.
    if (m_Walk.bPlacement) {
        m_Walk.nEventX += image.TagShort(placement, 0);
        m_Walk.nEventY += image.TagShort(placement, 2);
    }
    return grace;
}

void CNiffImport::ConvertNote(NiffChunk note, int pass)
{
    const CNiffImage& image = m_File.Image();
    ScoreContext* context = m_pScore->GetContext();
    const int shape = image.DataByte(note, 0);
    // The value code is the shape plus its beams or flags. A quarter (4) with two flags becomes 6;
    // a quarter with beam counts 2 on the left and 1 on the right also becomes 6, with a beam byte
    // of 0x21.
    int value = shape >= kLongestShape && shape <= kShortestShape ? shape : kShortestShape;
    std::uint8_t kind = 0;
    std::uint8_t beams = 0;
    const int left = m_Walk.beam.IsNone() ? 0 : image.DataByte(m_Walk.beam, 0);
    const int right = m_Walk.beam.IsNone() ? 0 : image.DataByte(m_Walk.beam, 1);
    // Beams win over flags: when the beam chunk has a count on either side, the number of flags is
    // not looked at. The beam must therefore have been read before the note.
    if (left != 0 || right != 0) {
        beams = std::uint8_t((std::min(left, 15) << 4) | std::min(right, 15));
        value += std::max(left, right);
        kind = m_Walk.bUp ? kBeamedUp : kBeamedDown;
    } else {
        value += m_Walk.nFlags;
        if (value > kStemlessValue)
            kind = m_Walk.bUp ? kFlaggedUp : kFlaggedDown;
    }
    // The kind is settled before this limit; only the value code is capped, so a quarter with
    // seven flags is written as 9 and not as 11.
    value = std::min(value, kShortestValue);
    // The step is a signed byte: 0xFF means one step below the bottom line, not step 255.
    const int y = StepY(static_cast<std::int8_t>(image.DataByte(note, 1)));

    // Later heads join the chord that the stem's first note made. The beam, flags, voice and
    // waiting marks were dealt with then, and only the head itself is added here.
    if (!m_Walk.bFirstNotePending) {
        const StemRecord* stem = stemAt(context, m_Walk.nStem);
        if (stem == nullptr)
            return;
        // The point lies just inside the right edge of the stem's box, in page coordinates, so
        // that the horizontal position picks this stem's chord and y picks the head's step.
        const SPoint page{ScoreCoordinate(stem->m_Header.m_rcBox.right + m_Stave.left - 1),
                          ScoreCoordinate(y)};
        if (AddNoteToChordAt(context, page, 0) < 0) {
            ++m_Report.nEventsLeftOut;
            return;
        }
        // The head just added is found again by its staff position, worked out from the same point
        // in stave coordinates. Marks that follow, such as ties and accidentals, then go to this
        // head and not to the first one.
        const int position = StaffPositionAt(
            context, 0,
            SPoint{ScoreCoordinate(page.x - m_Stave.left), ScoreCoordinate(y - m_Stave.top)});
        m_Walk.nNote = noteOfStem(context, m_Walk.nStem, position);
        if (m_Walk.nNote > 0 && m_Walk.bInvisible)
            NoteView(GetObjectStream(context, 0) + m_Walk.nNote).m_bFlags |= kObjHidden;
        LayoutNoteColumn(*m_pScore, m_Walk.nChord, kRelayout, 0, 0);
        return;
    }

    int centre = 0;
    int edge = 0;
    // A chord that opens its slice, and a grace chord, takes its place from the file. A further
    // stem in the same slice takes the left edge of the stem before it, so that the two voices
    // stand together.
    const bool ownX = m_Walk.bNewSlice || pass == 1;
    const StemRecord* previous = stemAt(context, m_Walk.nStem);
    if (ownX || previous == nullptr) {
        const NoteGlyphs glyphs = NoteGlyphsOf(value, pass == 1);
        const int width = glyphWidth(glyphs.m_nHead, m_Stave.bottom - m_Stave.top);
        const int x0 =
            MapStaffPoint(m_NiffStaff, m_Stave, int(m_Walk.nEventX), int(m_Walk.nEventY)).x;
        // For a placed up stem the file's x is the right edge of the head, otherwise the left
        // edge. With x0 100 and width 12 the first case gives centre 94 and edge 88, the second
        // centre 106 and edge 100.
        if (m_Walk.bPlacement && m_Walk.bUp) {
            centre = x0 - width / 2;
            edge = x0 - width;
        } else {
            centre = x0 + width / 2;
            edge = x0;
        }
        if (pass == 1) {
            // A grace group shares its main chord's slice and lies left of
            // it, but the first pass laid that chord out anew: a grace that
            // would land on or right of the chord nearest its slice keeps
            // its distance from that chord as it now lies, and goes left of
            // it in any case.
            const int slice = MapStaffPoint(m_NiffStaff, m_Stave, int(m_Walk.position.nX),
                                            int(m_Walk.position.nY))
                                  .x;
            const int main = nearestChordLeft(context, slice - m_Stave.left) + m_Stave.left;
            if (centre >= main) {
                // The first term keeps the distance, the second forces the centre left of the
                // chord. Slice 200, chord 180, centre 190: min(-20, -11) moves it to 170, still 10
                // before the chord. Slice 200, chord 230, centre 235: min(30, -6) moves it to 229.
                const int shift = std::min(main - slice, main - 1 - centre);
                centre += shift;
                edge += shift;
            }
        }
    } else {
        centre = previous->m_Header.m_rcBox.left + m_Stave.left;
    }
    const SPoint page{ScoreCoordinate(centre), ScoreCoordinate(y)};
    int chord = -1;
    if (pass == 0) {
        NoteEntry entry;
        entry.m_bValue = std::uint8_t(value);
        entry.m_bFlags = kind;
        entry.m_bBeams = beams;
        entry.m_bBeamLink = beams != 0;
        chord = InsertNoteAt(context, page, entry);
    } else {
        chord =
            InsertGraceNoteAt(context, page, GraceStem{std::uint8_t(value), 0, kind, beams}, true);
    }
    // On failure the first-note flag stays set, so the next note of this stem is tried as its
    // first, and the marks already waiting stay in their lists.
    if (chord < 0) {
        ++m_Report.nEventsLeftOut;
        return;
    }
    // Chord, stem and head offsets must be set before anything below runs, as the tuplets, marks
    // and layout all use them to find their records.
    m_Walk.nChord = chord;
    m_Walk.nStem = GetCurrentStem(context, 0);
    StemRecord* stem = stemAt(context, m_Walk.nStem);
    if (stem == nullptr)
        return;
    m_Walk.nNote = noteOfStem(context, m_Walk.nStem, -1);
    // An open arpeggio's record lies just behind its chord record, so a chord offset below it
    // means that this stem went into the chord that carries the arpeggio, and it gets the mark
    // too.
    if (m_Walk.nArpeggio >= 0 && chord < m_Walk.nArpeggio)
        stem->m_bArpeggio = kArpeggiated;
    if (ownX) {
        // The stem goes to the edge given by the file, in stave coordinates. The right side is
        // raised when needed so that the box cannot end left of its start.
        stem->m_Header.m_rcBox.left = ScoreCoordinate(edge - m_Stave.left);
        stem->m_Header.m_rcBox.right =
            std::max(stem->m_Header.m_rcBox.right, stem->m_Header.m_rcBox.left);
    }
    if (m_Walk.bInvisible) {
        stem->m_Header.m_bFlags |= kObjHidden;
        if (m_Walk.nNote > 0)
            NoteView(GetObjectStream(context, 0) + m_Walk.nNote).m_bFlags |= kObjHidden;
    }
    // New notes are expected in the default voice, so a change is made only for another one; grace
    // chords are left in the voice they were inserted with.
    if (pass == 0 && m_Walk.nVoice != kNiffScoreVoice)
        ChangeNoteVoice(GetStaveHeader(context, 0), stem, m_Walk.nVoice);
    // Marks that came before the first note had no stem to go to and were kept in the walk. They
    // are applied now, and each list is cleared so that the next stem does not get them again.
    FlushTuplets(m_Walk.nStem);
    for (const NiffChunk articulation : m_Walk.aArticulations)
        ApplyArticulation(articulation, m_Walk.nStem);
    m_Walk.aArticulations.clear();
    for (const NiffChunk ornament : m_Walk.aOrnaments)
        ApplyOrnament(ornament, m_Walk.nChord, m_Walk.nStem);
    m_Walk.aOrnaments.clear();
    if (!m_Walk.tremolo.IsNone())
        if (StemRecord* tremolo = stemAt(context, m_Walk.nStem))
            tremolo->m_bTremolo |= m_File.Image().DataByte(m_Walk.tremolo, 0);
    // The layout runs after the stem's marks are in place, and before the waiting slurs are added.
    LayoutNoteColumn(*m_pScore, m_Walk.nChord, kRelayout, 0, 0);
    for (const NiffChunk slur : m_Walk.aSlurs)
        AddSlurNode(slur, pass);
    m_Walk.aSlurs.clear();
    // Clearing these two flags sends further notes of the stem down the branch for added heads,
    // and lets the next stem of the slice share this one's place.
    m_Walk.bFirstNotePending = false;
    m_Walk.bNewSlice = false;
}

void CNiffImport::ConvertRest(NiffChunk rest)
{
    const CNiffImage& image = m_File.Image();
    ScoreContext* context = m_pScore->GetContext();
    const int shape = image.DataByte(rest, 0);
    // A rest ends the skipping begun by a grace stem before it, so that the marks after the rest
    // are applied.
    m_Walk.bSkip = false;
    m_Walk.bFirstNotePending = false;
    int value = 0;
    const bool multiMeasure = shape == kMultiMeasureShape;
    if (multiMeasure) {
        const NiffTag numeral = m_File.FindTag(rest, niff_tag::kRestNumeral);
        // A numeral outside the counts the value's low bits hold would set
        // or clear the multi-measure bit itself.
        const int count = numeral.IsNone() ? kFewestMeasures
                                           : std::clamp<int>(image.TagShort(numeral, 0),
                                                             kFewestMeasures, kMostMeasures);
        // The count sits in the low seven bits: 5 measures give 0x85, a numeral of 0 is raised to
        // 1 and gives 0x81, and 200 is cut to 127 and gives 0xFF.
        value = kMultiMeasureBit | count;
    } else if (shape >= 1 && shape <= kLongestRestShape) {
        value = shape;
    } else {
        // A rest of an unknown shape is passed over along with its marks, and it is not counted
        // among the events left out.
        m_Walk.bSkip = true;
        return;
    }
    std::int64_t x = m_Walk.position.nX;
    std::int64_t niffY = m_Walk.position.nY;
    const NiffTag placement = m_File.FindTag(rest, niff_tag::kPlacement);
    if (!placement.IsNone()) {
        x += image.TagShort(placement, 0);
        niffY += image.TagShort(placement, 2);
    }
    const int y = StepY(static_cast<std::int8_t>(image.DataByte(rest, 1)));
    const NiffTag voiceTag = m_File.FindTag(rest, niff_tag::kVoiceId);
    const int voice =
        voiceTag.IsNone() ? kNiffScoreVoice : NiffVoiceOf(image.TagShort(voiceTag, 0));
    const int height = m_Stave.bottom - m_Stave.top;
    const int glyph = multiMeasure ? kMeasureRestGlyph : RestGlyphOf(value);
    const int width = glyphWidth(glyph, height);
    const int glyphH = glyphHeight(glyph, height);
    int centre = 0;
    int left = 0;
    const StemRecord* previous = stemAt(context, m_Walk.nStem);
    if (m_Walk.bNewSlice || previous == nullptr) {
        const int x0 = MapStaffPoint(m_NiffStaff, m_Stave, int(x), int(niffY)).x;
        // A placed rest gives its centre, an unplaced one its left edge. With x0 50 and width 10,
        // the first has centre 50 and left 45, the second centre 55 and left 50.
        centre = placement.IsNone() ? x0 + width / 2 : x0;
        left = placement.IsNone() ? x0 : x0 - width / 2;
    } else {
        centre = left = previous->m_Header.m_rcBox.left + m_Stave.left;
    }
    NoteEntry entry;
    entry.m_bValue = std::uint8_t(value);
    // A multi-measure rest carries half its glyph's width in the dots field; an ordinary rest
    // starts at 0, and its dots are added as their chunks follow.
    entry.m_bDots = std::uint8_t(multiMeasure ? width / 2 : 0);
    entry.m_bNote = false;
    int chord = -1;
    if (multiMeasure) {
        CCursorGuard guard(m_pScore, 0, false);
        chord = InsertNoteAt(context, SPoint{ScoreCoordinate(centre), ScoreCoordinate(y)}, entry);
    } else {
        chord = InsertNoteAt(context, SPoint{ScoreCoordinate(centre), ScoreCoordinate(y)}, entry);
    }
    if (chord < 0) {
        ++m_Report.nEventsLeftOut;
        return;
    }
    m_Walk.nChord = chord;
    // The multi-measure rest is inserted under a cursor guard that has ended by now, so its stem
    // is looked up from the chord record instead of being taken from the current stem.
    m_Walk.nStem = multiMeasure ? FirstStemOf(chord) : GetCurrentStem(context, 0);
    // A rest has no head, so a tie, accidental or parentheses chunk that follows finds nothing to
    // change.
    m_Walk.nNote = -1;
    StemRecord* stem = stemAt(context, m_Walk.nStem);
    if (stem == nullptr)
        return;
    if (m_Walk.bNewSlice && !multiMeasure) {
        // The box is moved but keeps its size. Its top is set half a glyph above the rest's step:
        // y 120, glyph height 20 and stave top 100 give a top of 10.
        SRect& box = stem->m_Header.m_rcBox;
        const int boxWidth = box.right - box.left;
        const int boxHeight = box.bottom - box.top;
        box.left = ScoreCoordinate(left - m_Stave.left);
        box.top = ScoreCoordinate(y - glyphH / 2 - m_Stave.top);
        box.right = ScoreCoordinate(box.left + boxWidth);
        box.bottom = ScoreCoordinate(box.top + boxHeight);
    }
    if (HasTag(rest, niff_tag::kInvisible))
        stem->m_Header.m_bFlags |= kObjHidden;
    if (voice != kNiffScoreVoice && !multiMeasure)
        ChangeNoteVoice(GetStaveHeader(context, 0), stem, voice);
    LayoutNoteColumn(*m_pScore, m_Walk.nChord, kRelayout, 0, 0);
    m_Walk.bNewSlice = false;
}

int CNiffImport::FirstStemOf(int chord) const
{
    std::uint8_t* stream = GetObjectStream(m_pScore->GetContext(), 0);
    if (stream == nullptr || chord < 0)
        return -1;
    // Other records, such as an arpeggio, may lie between the chord and its first stem, so the
    // walk steps over up to eight of them before giving up with -1.
    int at = chord + RecordSizeOf(stream + chord);
    for (int guard = 0; guard < 8; ++guard) {
        if (std::memcmp(stream + at, "stem", 4) == 0)
            return at;
        if (RecordSizeOf(stream + at) == 0)
            break;
        at += RecordSizeOf(stream + at);
    }
    return -1;
}

// Marks act on the chord, stem or head that the walk last made. Those which can come before the
// first note are either remembered for ConvertNote or put in a waiting list.
void CNiffImport::ConvertEventMark(NiffChunk c, int pass)
{
    const CNiffImage& image = m_File.Image();
    ScoreContext* context = m_pScore->GetContext();
    const std::uint32_t id = image.Id(c);
    const bool invisible = HasTag(c, niff_tag::kInvisible);
    if (id == NiffFourCC("beam")) {
        // Nothing is drawn yet: the chunk is remembered, and ConvertNote reads its counts when it
        // makes the stem's first note.
        if (!invisible)
            m_Walk.beam = c;
    } else if (id == NiffFourCC("tmlo")) {
        if (!invisible)
            m_Walk.tremolo = c;
    } else if (id == NiffFourCC("slur")) {
        if (m_Walk.bFirstNotePending)
            m_Walk.aSlurs.push_back(c);
        else
            AddSlurNode(c, pass);
    } else if (id == NiffFourCC("tie ")) {
        // Only the chunk with a node count makes a tie, so the chunk at the tie's other end adds
        // no second one. The direction passed on is -1 for tag value 1, 1 for other values and 0
        // without the tag.
        if (HasTag(c, niff_tag::kNumberOfNodes) && m_Walk.nStem > 0 && m_Walk.nNote > 0) {
            const NiffTag direction = m_File.FindTag(c, niff_tag::kTieDirection);
            AddTie(m_Walk.nStem, m_Walk.nNote,
                   direction.IsNone()                 ? 0
                   : image.TagByte(direction, 0) == 1 ? -1
                                                      : 1,
                   invisible);
        }
    } else if (id == NiffFourCC("acdl")) {
        // An accidental anchored elsewhere (an ornament's) is not the note's.
        // The chord is laid out again, as the accidental tool does, so that
        // the accidental gets its room before the head.
        if (!invisible && m_Walk.nNote > 0 && !HasTag(c, niff_tag::kAnchorOverride)) {
            ApplyAccidental(c, m_Walk.nNote);
            LayoutNoteColumn(*m_pScore, m_Walk.nChord, kRelayout, 0, 0);
        }
    } else if (id == NiffFourCC("pren")) {
        // The parentheses must directly follow their accidental. Setting an accidental rewrites
        // the byte and clears this bit, so the bit has to be added afterwards.
        if (image.DataByte(c, 0) == kParentheses && m_Walk.nPreviousKind == NiffFourCC("acdl") &&
            m_Walk.nNote > 0 && !invisible) {
            NoteView(GetObjectStream(context, 0) + m_Walk.nNote).m_bAccidental |=
                kAccidentalInParentheses;
            LayoutNoteColumn(*m_pScore, m_Walk.nChord, kRelayout, 0, 0);
        }
    } else if (id == NiffFourCC("augd")) {
        StemRecord* stem = stemAt(context, m_Walk.nStem);
        // Each chunk adds one dot, and dots belong to the whole stem. Once the stem has two heads,
        // further chunks are taken as repeats: a two-head chord with one dot at each head ends
        // with 1, not 2.
        if (!invisible && stem != nullptr && StemNoteCount(*stem) < 2)
            stem->m_bDots = std::uint8_t(((stem->m_bDots & 0x0F) + 1) & 0x0F);
    } else if (id == NiffFourCC("artc")) {
        if (invisible)
            return;
        if (m_Walk.bFirstNotePending)
            m_Walk.aArticulations.push_back(c);
        else
            ApplyArticulation(c, m_Walk.nStem);
    } else if (id == NiffFourCC("ornm")) {
        if (m_Walk.bFirstNotePending)
            m_Walk.aOrnaments.push_back(c);
        else
            ApplyOrnament(c, m_Walk.nChord, m_Walk.nStem);
    } else if (id == NiffFourCC("tupl")) {
        ConvertTupletNode(c);
    } else if (id == NiffFourCC("arpg")) {
        ConvertArpeggio(c);
    } else if (id == NiffFourCC("glis")) {
        // A glissando is written once for each head of its stem: the heads
        // after the first leave the stem's mark as it is.
        StemRecord* stem = stemAt(context, m_Walk.nStem);
        // Stems with a glissando chunk take turns as start and end, which is why the flag flips
        // once per stem. If it flipped for each head, a two-head chord would undo its own turn.
        if (stem != nullptr && m_Walk.nStem != m_Walk.nGlissandoStem) {
            stem->m_bGlissando = m_Walk.bGlissandoStarts ? kGlissandoStart : kGlissandoEnd;
            m_Walk.bGlissandoStarts = !m_Walk.bGlissandoStarts;
            m_Walk.nGlissandoStem = m_Walk.nStem;
        }
    }
}

void CNiffImport::ApplyAccidental(NiffChunk accidental, int note)
{
    std::uint8_t* stream = GetObjectStream(m_pScore->GetContext(), 0);
    if (stream == nullptr || note <= 0)
        return;
    NoteRecord& record = NoteView(stream + note);
    // Bits 0..1 survive and everything else is replaced, so a new accidental removes the old one
    // and its parentheses, and an unknown shape leaves none.
    record.m_bAccidental = std::uint8_t((record.m_bAccidental & kAccidentalKeptBits) |
                                        accidentalBits(m_File.Image().DataByte(accidental, 0)));
}

void CNiffImport::ApplyArticulation(NiffChunk articulation, int stemOffset)
{
    StemRecord* stem = stemAt(m_pScore->GetContext(), stemOffset);
    if (stem == nullptr)
        return;
    const int shape = m_File.Image().DataShort(articulation, 0);
    const int vertical = VerticalPlacement(articulation);
    bool above = false;
    // An explicit side wins. Without one a fermata goes above, and the other marks go above a down
    // stem and below an up stem, which is the side of the heads.
    if (vertical == kPlacedAbove || vertical == kPlacedBelow)
        above = vertical == kPlacedAbove;
    else
        above = shape == kFermata || (stem->m_bShape & kStemDown) != 0;
    const std::uint8_t pair = above ? 2 : 3;
    if (shape >= 1 && shape <= 4) {
        // Shapes 1..4 hold the bit pairs 0-1, 2-3, 4-5, 6-7.
        const int shift = 2 * (shape - 1);
        // The pair is cleared first so that a repeated mark replaces the old side. Shape 3 above
        // has shift 4: mask 0x30 is cleared and 0x20 is set; below it would be 0x30.
        stem->m_bArticulations =
            std::uint8_t((stem->m_bArticulations & ~(0x03 << shift)) | (pair << shift));
    } else if (shape == kFermata) {
        stem->m_bFermataBowing = std::uint8_t((stem->m_bFermataBowing & ~0x03) | pair);
    } else {
        return;
    }
    // All four playback values are filled whichever mark was set; an unknown shape has returned
    // before this and leaves them alone.
    stem->m_abPlayback[0] = GetDefaultStaccato();
    stem->m_abPlayback[1] = GetDefaultTenuto();
    stem->m_abPlayback[2] = GetDefaultFermata();
    stem->m_abPlayback[3] = GetDefaultAccent();
}

void CNiffImport::ApplyOrnament(NiffChunk ornament, int chord, int stemOffset)
{
    const CNiffImage& image = m_File.Image();
    StemRecord* stem = stemAt(m_pScore->GetContext(), stemOffset);
    if (stem == nullptr)
        return;
    const int shape = image.DataShort(ornament, 0);
    // The accidental of an ornament follows it, anchored to it.
    const NiffChunk next = m_File.NextChunk(ornament);
    int accidental = 0;
    // The next chunk counts only if its anchor tag names the ornament. A plain accidental there
    // belongs to a note and is left to ConvertEventMark.
    if (!next.IsNone() && image.Id(next) == NiffFourCC("acdl")) {
        const NiffTag anchor = m_File.FindTag(next, niff_tag::kAnchorOverride);
        if (!anchor.IsNone() && image.TagLong(anchor, 0) == NiffFourCC("ornm"))
            accidental = image.DataByte(next, 0);
    }
    if (shape == kMordent || shape == kInvertedMordent || shape == kTurn) {
        if (HasTag(ornament, niff_tag::kInvisible))
            return;
        // The side and the accidental share one byte: an ornament below with an accidental of
        // shape 2 gives 0xC0 | 0x04, or 0xC4.
        const std::uint8_t byte = std::uint8_t(
            (VerticalPlacement(ornament) == kPlacedBelow ? kOrnamentBelow : kOrnamentAbove) |
            ornamentAccidentalBits(accidental));
        if (shape == kMordent)
            stem->m_bMordent = byte;
        else if (shape == kInvertedMordent)
            stem->m_bInvertedMordent = byte;
        else
            stem->m_bTurn = byte;
        return;
    }
    // Any other shape is handed on as a trill node, invisible ones included, with the accidental
    // as its raw shape and not as ornament bits.
    AddTrillNode(ornament, chord, accidental);
}

// A chunk with an id and a node count opens a tuplet, one with just an id continues it, and one
// without an id but with a ratio makes a tuplet of a single chord. Nodes only wait here;
// FlushTuplets writes them once the stem exists.
void CNiffImport::ConvertTupletNode(NiffChunk tuplet)
{
    const CNiffImage& image = m_File.Image();
    const NiffTag idTag = m_File.FindTag(tuplet, niff_tag::kId);
    const NiffTag ratio = m_File.FindTag(tuplet, niff_tag::kTupletDescription);
    const NiffTag nodes = m_File.FindTag(tuplet, niff_tag::kNumberOfNodes);
    const bool invisible = HasTag(tuplet, niff_tag::kInvisible);
    const auto open = [&](int key, int count) {
        NiffTupletState state;
        state.nGroup = NewObjectId();
        state.nCount = count;
        state.nSeen = 1;
        state.nRatioA = ratio.IsNone() ? 0 : image.TagByte(ratio, 1);
        state.nRatioB = ratio.IsNone() ? 0 : image.TagByte(ratio, 5);
        state.bInvisible = invisible;
        // A ratio with a zero number divides the tuplet's durations by 0.
        if (state.nRatioA == 0 || state.nRatioB == 0)
            return;
        m_Walk.tuplets[key] = state;
        m_Walk.aWaitingTuplets.push_back({key, 0});
    };
    if (!idTag.IsNone()) {
        const int key = image.TagShort(idTag, 0);
        if (!nodes.IsNone()) {
            if (!ratio.IsNone())
                open(key, std::max<int>(1, image.TagShort(nodes, 0)));
            return;
        }
        const auto found = m_Walk.tuplets.find(key);
        if (found == m_Walk.tuplets.end())
            return;
        // Nodes beyond the announced count are not written. For a count of 3 the nodes are
        // numbered 0, 1 and 2, and a fourth chunk just closes the tuplet.
        if (found->second.nSeen >= found->second.nCount) {
            m_Walk.tuplets.erase(found);
            return;
        }
        // The number seen so far is the new node's index, so it must be stored before it is
        // raised.
        m_Walk.aWaitingTuplets.push_back({key, found->second.nSeen});
        ++found->second.nSeen;
        return;
    }
    if (!ratio.IsNone())
        open(m_Walk.nNextOwnTuplet--, 1);
}

void CNiffImport::FlushTuplets(int stemOffset)
{
    ScoreContext* context = m_pScore->GetContext();
    while (!m_Walk.aWaitingTuplets.empty()) {
        // Nodes are taken from the back, so when several tuplets begin on one stem, the one
        // announced last is inserted first.
        const NiffTupletNode node = m_Walk.aWaitingTuplets.back();
        m_Walk.aWaitingTuplets.pop_back();
        const auto found = m_Walk.tuplets.find(node.nKey);
        if (found == m_Walk.tuplets.end())
            continue;
        const NiffTupletState& state = found->second;
        const StemRecord* stem = stemAt(context, stemOffset);
        if (stem == nullptr)
            return;
        const bool down = (stem->m_bShape & kStemDown) != 0;
        StemGroupFields fields;
        fields.m_nId = state.nGroup;
        fields.m_bA = std::uint8_t(state.nCount);
        fields.m_bB = std::uint8_t(node.nNode);
        // Node 0 makes the tuplet's main record, and the later nodes make part records. The shared
        // group id ties them together.
        const int type = node.nNode == 0 ? OT_TUPL : OT_TUPL_PART;
        const int offset = InsertStemGroupObject(context, 0, stemOffset, type, fields);
        if (offset < 0)
            continue;
        // The record is addressed through a stream fetched after the insertion, not through one
        // fetched before it.
        std::uint8_t* record = GetObjectStream(context, 0) + offset;
        if (type == OT_TUPL) {
            TupletRecord& tuplet = TupletView(record);
            tuplet.m_bMembers = std::uint8_t(state.nCount);
            tuplet.m_abRatio[0] = std::uint8_t(state.nRatioA);
            tuplet.m_abRatio[1] = std::uint8_t(state.nRatioB);
            if (down)
                tuplet.m_bLevel |= kTupletBracketBelow;
        } else {
            TupletPartRecord& part = TupletPartView(record);
            part.m_bMembers = std::uint8_t(state.nCount);
            part.m_bPart = std::uint8_t(node.nNode);
            part.m_abRatio[0] = std::uint8_t(state.nRatioA);
            part.m_abRatio[1] = std::uint8_t(state.nRatioB);
        }
        if (state.bInvisible)
            RecordHeaderOf(record).m_bFlags |= kObjHidden;
        // The entry goes once its last node is written, which frees the key for a later tuplet.
        // This must stay the last step, because state refers into the map entry that is erased.
        if (node.nNode + 1 >= state.nCount)
            m_Walk.tuplets.erase(found);
    }
}

void CNiffImport::ConvertArpeggio(NiffChunk arpeggio)
{
    const CNiffImage& image = m_File.Image();
    ScoreContext* context = m_pScore->GetContext();
    const NiffTag idTag = m_File.FindTag(arpeggio, niff_tag::kId);
    // Without its id an arpeggio cannot be joined to its other staves.
    if (idTag.IsNone() || m_Walk.nChord < 0)
        return;
    // An arpeggio chunk met while the current chord's own arpeggio is open is its end node. On
    // another chord the offsets differ, and a new arpeggio is begun.
    if (m_Walk.nArpeggio >= 0 && m_Walk.nArpeggio == m_Walk.nChord + ChordRecordSize()) {
        // The end node of the chord's arpeggio.
        m_Walk.nArpeggio = -1;
        return;
    }
    const int at = m_Walk.nChord + ChordRecordSize();
    GoToObject(context, 0, at);
    std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[OT_ARPG].m_bSize, OT_ARPG);
    if (record == nullptr)
        return;
    ArpeggioRecord& made = ArpeggioView(record);
    made.m_wId = std::uint16_t(image.TagShort(idTag, 0));
    // The arpeggio starts out covering this stave alone; its id is what joins it to other staves.
    made.m_bFirstStave = made.m_bLastStave = std::uint8_t(m_pScore->GetStaveIndex(0));
    made.m_bStyle = 0;
    const int size = g_VovObjTypes[OT_ARPG].m_bSize;
    // The new record pushes back everything from its place on. With a place of 500 and a size of
    // 20, a stem at 530 is now at 550. The chord's own offset lies before the place and stays
    // valid.
    if (m_Walk.nStem >= at)
        m_Walk.nStem += size;
    if (m_Walk.nNote >= at)
        m_Walk.nNote += size;
    if (m_Walk.nGlissandoStem >= at)
        m_Walk.nGlissandoStem += size;
    // This marks the stem already made; further stems added to the same chord get the mark in
    // ConvertNote through the offset stored below.
    if (StemRecord* stem = stemAt(context, m_Walk.nStem))
        stem->m_bArpeggio |= kArpeggiated;
    m_Walk.nArpeggio = at;
}

int CNiffImport::ChordRecordSize() const
{
    return g_VovObjTypes[OT_VRTE].m_bSize;
}
