// The clefs, key signatures and time signatures of an imported staff,
// converted before its events so that the notes find them in force.

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/time_signatures.h"
#include "layout/symbol_placement.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

namespace
{

// "clef" shapes: G, F, C and percussion clefs.
constexpr int kGClef = 1;
constexpr int kFClef = 2;
constexpr int kCClef = 3;
constexpr int kPercussionShape = 4;
// "keys" codes: 0..7 sharps, 8..14 flats (code - 7).
constexpr int kMostSharps = 7;
constexpr int kMostFlatsCode = 14;
// "time" top bytes of the two symbols.
constexpr int kCommonTimeTop = 255;
constexpr int kCutTimeTop = 254;
// The record flag that hides a time signature as it is inserted.
constexpr int kHiddenTimeSignature = kObjHidden;

} // namespace

// Step matters for C clefs alone, where 2 gives code 3, 4 gives code 4 and the rest code 5. Octave
// matters for G and F clefs, where 1 and 2 pick codes of their own and other values fall back to
// the plain clef.
int NiffClefCode(int shape, int step, int octave)
{
    switch (shape) {
    case kGClef:
        return octave == 1 ? 6 : octave == 2 ? 7 : 1;
    case kFClef:
        return octave == 1 ? 8 : octave == 2 ? 9 : 2;
    case kCClef:
        return step == 2 ? 3 : step == 4 ? 4 : 5;
    case kPercussionShape:
        return kPercussionClef;
    default:
        // The clef insertion knows only the codes above: an unknown shape
        // is dropped rather than guessed.
        return 0;
    }
}

// One pass in file order: a "tmsl" chunk moves position, and the signatures after it are placed
// from there until the next one.
void CNiffImport::ConvertSignatures(int cursor)
{
    const CNiffImage& image = m_File.Image();
    NiffSlicePosition position;
    // Time signatures are taken from the last stave of the system only, so one that the file
    // repeats on each staff is inserted once.
    const bool lastStave = m_pScore->GetStaveIndex(0) + 1 == m_pScore->GetStaveCount(0);
    for (NiffChunk c = m_File.NextStaffChunk(cursor, 0); !c.IsNone();
         c = m_File.NextStaffChunk(cursor, 1)) {
        const std::uint32_t id = image.Id(c);
        if (id == NiffFourCC("tmsl"))
            MoveToSlice(c, position);
        else if (id == NiffFourCC("clef"))
            ConvertClef(c, position);
        else if (id == NiffFourCC("keys"))
            ConvertKeySignature(c, position);
        else if (id == NiffFourCC("time") && lastStave)
            ConvertTimeSignature(c, position);
    }
}

// Without a placement the signature stands half a staff height after its slice: with a staff of 80
// and a slice at 200 that is 240, while a placement of 10 gives 210. The y passed on is 0 because
// only x of the mapped point is used.
int CNiffImport::SignatureX(NiffChunk chunk, const NiffSlicePosition& position) const
{
    const CNiffImage& image = m_File.Image();
    const NiffTag placement = m_File.FindTag(chunk, niff_tag::kPlacement);
    const std::int64_t half = (std::int64_t(m_NiffStaff.bottom) - m_NiffStaff.top) / 2;
    const std::int64_t x = position.nX + (placement.IsNone() ? half : image.TagShort(placement, 0));
    return MapStaffPoint(m_NiffStaff, m_Stave, int(x), 0).x;
}

int CNiffImport::ConvertClef(NiffChunk clef, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    // Step and octave are signed bytes, so a stored 255 is read as -1.
    const int code =
        NiffClefCode(image.DataByte(clef, 0), static_cast<std::int8_t>(image.DataByte(clef, 1)),
                     static_cast<std::int8_t>(image.DataByte(clef, 2)));
    if (code == 0)
        return -1;
    const NiffTag placement = m_File.FindTag(clef, niff_tag::kPlacement);
    const std::int64_t half = (std::int64_t(m_NiffStaff.bottom) - m_NiffStaff.top) / 2;
    std::int64_t x = position.nX;
    if (!placement.IsNone())
        x += image.TagShort(placement, 0);
    else
        x = position.nX == 0 ? half : position.nX - half;
    const int pageX = MapStaffPoint(m_NiffStaff, m_Stave, int(x), 0).x;
    ScoreContext* context = m_pScore->GetContext();
    const int offset = InsertClefAt(context, SPoint{ScoreCoordinate(pageX), m_Stave.top}, code);
    if (offset < 0)
        return -1;
    const int staveX = pageX - m_Stave.left;
    // The first placement gives the box its width; the second moves the glyph left by half of it
    // to centre it on x. At 50 with a width of 30 it lands on 35. The move is left out when it
    // would reach the stave's left edge or pass it.
    PlaceObjectGlyph(*m_pScore, offset, staveX, 0);
    // This refers into the object stream itself, so its width is read before the next placement
    // call can change the record.
    const SRect& box = ClefView(GetObjectStream(context, 0) + offset).m_Header.m_rcBox;
    const int centred = staveX - (box.right - box.left) / 2;
    if (centred > 0)
        PlaceObjectGlyph(*m_pScore, offset, centred, 0);
    if (HasTag(clef, niff_tag::kInvisible))
        RecordHeaderOf(GetObjectStream(context, 0) + offset).m_bFlags |= kObjHidden;
    return offset;
}

int CNiffImport::ConvertKeySignature(NiffChunk key, const NiffSlicePosition& position)
{
    const int code = static_cast<std::int8_t>(m_File.Image().DataByte(key, 0));
    if (code < 0 || code > kMostFlatsCode)
        return -1;
    const int kind = code <= kMostSharps ? kKeySharps : kKeyFlats;
    // Code 3 means three sharps and code 10 three flats. Code 0 goes on as a signature of zero
    // sharps.
    const int count = code <= kMostSharps ? code : code - kMostSharps;
    ScoreContext* context = m_pScore->GetContext();
    // The key insertion takes an x relative to the stave, whereas the clef and time insertions
    // take a page point.
    const int offset =
        InsertKeySignatureAt(context, SignatureX(key, position) - m_Stave.left, kind, count);
    if (offset >= 0 && HasTag(key, niff_tag::kInvisible))
        RecordHeaderOf(GetObjectStream(context, 0) + offset).m_bFlags |= kObjHidden;
    return offset;
}

int CNiffImport::ConvertTimeSignature(NiffChunk time, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    const int top = image.DataByte(time, 0);
    int numerator = top;
    int denominator = image.DataByte(time, 1);
    // Both symbols are passed on with a numerator of 0, the denominator telling them apart: 4 for
    // common time, 2 for cut time.
    if (top == kCommonTimeTop) {
        numerator = 0;
        denominator = 4;
    } else if (top == kCutTimeTop) {
        numerator = 0;
        denominator = 2;
    }
    const SPoint page{ScoreCoordinate(SignatureX(time, position)), m_Stave.top};
    // Hiding is asked for in the call itself, not set on the record afterwards as for clefs and
    // keys.
    return InsertTimeSignatureAt(m_pScore->GetContext(), page, numerator, denominator,
                                 HasTag(time, niff_tag::kInvisible) ? kHiddenTimeSignature : 0);
}
