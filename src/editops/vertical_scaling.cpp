/*
 * Rescales the records of cursor 0's stave in one pass over its object stream, once the staff box
 * already holds the new height. The pass remembers the latest chord, stem and note offsets,
 * mirrors them in the cursor's iteration slot and scales each record according to its kind. Tie
 * starts and ends then go to the tie relayout with the latest stem and note. A stem is fitted to
 * its chord's box, so the chord has to come earlier in the stream.
 */
#include "editops/vertical_scaling.h"

#include "editops/stave_remap.h"
#include "editops/tie_relayout.h"
#include "store/native_bytes.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>

namespace
{

// The highest record kind the vertical scaling touches.
constexpr int kLastScaledKind = 30;

int Scaled(int value, double ratio)
{
    return TruncToInt(value * ratio);
}

void ScaleTopBottom(SRect& box, double ratio)
{
    box.top = Word16(Scaled(box.top, ratio));
    box.bottom = Word16(Scaled(box.bottom, ratio));
}

// Top and bottom scaled, and the width grown by the same ratio.
void ScaleGlyphBox(SRect& box, double ratio)
{
    ScaleTopBottom(box, ratio);
    box.right = Word16(box.right + TruncToInt((ratio - 1.0) * (box.right - box.left)));
}

void ScaleBarline(int width, VovObject* object, double ratio)
{
    SRect& box = object->m_rcBox;
    ScaleTopBottom(box, ratio);
    const int anchor = object->m_nAnchorDx;
    // Moving the left edge by the anchor's growth keeps the anchor point still: left 100, anchor 4
    // and ratio 1.5 give left 98 and anchor 6, so the point stays at 104.
    const int left = box.left + TruncToInt(anchor * (1.0 - ratio));
    const int right = left + TruncToInt(ratio * (box.right - left - anchor)) + anchor;
    box.left = Word16(left);
    box.right = Word16(right);
    object->m_nAnchorDx = static_cast<std::int16_t>(TruncToInt(ratio * anchor) & 0xFF);
    const int point = box.left + object->m_nAnchorDx;
    // The box moves as a whole, so its width and anchor distance survive when the point is brought
    // back into 0..width.
    int shift = 0;
    if (point < 0)
        shift = -point;
    else if (point > width)
        shift = width - point;
    box.left = Word16(box.left + shift);
    box.right = Word16(box.right + shift);
}

void ScaleStem(VovObject* object, const std::uint8_t* chord, double ratio)
{
    if (chord == nullptr)
        return;
    SRect& box = object->m_rcBox;
    ScaleGlyphBox(box, ratio);
    // In a stave pass this box is already scaled: its left edge is unchanged and its right edge
    // has moved out.
    const SRect& chordBox = reinterpret_cast<const VovObject*>(chord)->m_rcBox;
    // The gap to the chord's left edge grows with the ratio: chord left 100, stem left 110 and
    // ratio 1.5 give 115.
    if (box.left != chordBox.left) {
        const int by = TruncToInt((ratio - 1.0) * (box.left - chordBox.left));
        box.left = Word16(box.left + by);
        box.right = Word16(box.right + by);
    }
    // A stem box that now sticks out is pushed back until its right edge meets the chord's.
    if (box.right > chordBox.right) {
        const int by = box.right - chordBox.right;
        box.left = Word16(box.left - by);
        box.right = Word16(box.right - by);
    }
}

} // namespace

void ScaleRecord(int staveWidth, std::uint8_t* record, const std::uint8_t* chord, double ratio)
{
    const int type = GetObjectType(record);
    if (type < 1 || type > kLastScaledKind)
        return;
    auto* object = reinterpret_cast<VovObject*>(record);
    switch (type) {
    case OT_BARL:
        ScaleBarline(staveWidth, object, ratio);
        return;
    case OT_BEAM_PART:
    case OT_SBEG:
    case OT_SEND:
    case OT_STDR:
    case OT_TUPL_PART:
    case OT_ALL8:
    case OT_ALL8_PART:
        return;
    case OT_CLEF:
    case OT_KYSG:
    case OT_TMSG:
    case OT_DYNS:
    case OT_TEMP:
    case OT_REPE:
    case OT_GRCN:
    case OT_VRTE:
        ScaleGlyphBox(object->m_rcBox, ratio);
        return;
    case OT_NOTE:
        if (NoteRecord& note = NoteView(record); note.m_bAccidental != 0) {
            // Only the low byte of the product is kept, so the stored value is 0 to 255.
            const int scaled = Scaled(static_cast<std::int16_t>(note.m_wKept), ratio) & 0xFF;
            note.m_wKept = static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled));
        }
        return;
    case OT_STEM:
        ScaleStem(object, chord, ratio);
        return;
    case OT_TIEB:
    case OT_TIE_END:
    case OT_SLUR:
    case OT_SLUR_END:
        ScaleTopBottom(object->m_rcBox, ratio);
        // Four 16-bit words, four bytes apart, are scaled; the two bytes after each are left as
        // they are.
        for (int word : {24, 28, 32, 36})
            WriteNative<std::int16_t>(
                record + word, Word16(Scaled(ReadNative<std::int16_t>(record + word), ratio)));
        return;
    default:
        ScaleTopBottom(object->m_rcBox, ratio);
        return;
    }
}

void ScaleStaveVertically(ScoreContext* context, int n)
{
    StaveHeader* stave = GetStaveHeader(context, 0);
    std::uint8_t* stream = GetObjectStream(context, 0);
    if (stave == nullptr || stream == nullptr)
        return;
    const SRect& staff = stave->m_rcStaff;
    const int height = staff.bottom - staff.top;
    // A former height of zero or less would give a division by zero or a negative ratio.
    if (height - n <= 0)
        return;
    // Height 120 with n = 20 gives 120 / 100 = 1.2; a negative n gives a ratio below 1.
    const double ratio = static_cast<double>(height) / (height - n);
    const int width = staff.right - staff.left;
    StaveIterSlot* slot = GetCurrentIterSlot(context, 0);
    CTieRelayout ties(context);
    int chord = -1;
    int stem = -1;
    int note = -1;
    const int last = stave->m_nLastObject;
    // The last object's offset is itself a record start, hence the inclusive bound.
    for (int offset = 0; offset <= last;) {
        std::uint8_t* record = stream + offset;
        const int size = RecordSizeOf(record);
        // A zero size would never advance the offset, so the pass ends and later records stay
        // unscaled.
        if (size == 0)
            break;
        const int type = GetObjectType(record);
        if (type == OT_VRTE || type == OT_GRCN)
            chord = offset;
        else if (type == OT_STEM)
            stem = offset;
        else if (type == OT_NOTE)
            note = offset;
        // Written before the record is handled, so the slot already counts the record itself; -1
        // means none met so far.
        if (slot != nullptr) {
            slot->m_nChord = static_cast<std::int16_t>(chord);
            slot->m_nStem = static_cast<std::int16_t>(stem);
            slot->m_nNote = static_cast<std::int16_t>(note);
        }
        ScaleRecord(width, record, chord >= 0 ? stream + chord : nullptr, ratio);
        // The record is scaled first, so the relayout receives its scaled box and words.
        if (type == OT_TIEB)
            ties.Start(offset, record, stem, note);
        else if (type == OT_TIE_END)
            ties.End(offset, record, stem, note);
        offset += size;
    }
}
