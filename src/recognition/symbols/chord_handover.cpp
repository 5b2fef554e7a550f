// A localized chord written into the stave of the new score page: the
// chord goes in through the note insertion at its first head, the other
// heads are added to it, and the records take what the insertion cannot
// know: the box, the offset of a stem between heads, the marks, the
// accidentals and the cross-staff bits.

#include "recognition/symbols/loc_stem.h"

#include "editops/chord_stepping.h"
#include "editops/note_insertion.h"
#include "platform/vov_document_tables.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_stave_params.h"
#include "store/chord_group.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/vov_object.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{

// Value codes of the stored stem: heads without a stem, hollow heads, and
// the base to which flags or beam lines add.
constexpr int kHeadOnlyValue = 2;
constexpr int kHollowValue = 3;
constexpr int kFilledValue = 4;
// The beam byte holds the left stub count in its high nibble.
constexpr int kLeftStubShift = 4;
// The insertion places the stem among the chord's stems by the point.
constexpr std::uint8_t kPlaceByPoint = 0xFF;
// Byte 29 of the stem: its beam is split between its two ends.
constexpr std::uint8_t kBeamSplitBit = 0x08;
// Byte 10 of a head drawn in the stave above (cross -1) or below (+1).
constexpr std::uint8_t kCrossAbove = 0x20;
constexpr std::uint8_t kCrossBelow = 0x10;
// The stem's x minus the accidental's left is kept in 0..255.
constexpr int kMostAccidentalOffset = 255;
// Byte 19 of a "beam": recognised, and rising or falling to its end.
constexpr std::uint8_t kBeamRecognised = 0x80;
constexpr std::uint8_t kBeamFalling = 0x10;
constexpr std::uint8_t kBeamRising = 0x20;

// A pair of mark bits and what they set in one articulation byte: the low
// mark alone, and the high one (alone or with the low one) — except for
// the bowing pair, where the low bit wins.
struct MarkBits {
    std::uint32_t low;
    std::uint32_t high;
    bool fermataByte; // byte 25, else byte 21
    std::uint8_t lowOnly;
    std::uint8_t highOnly;
    std::uint8_t both;
};
constexpr std::array<MarkBits, 6> kMarkBits{{
    {0x4, 0x8, true, 0x02, 0x03, 0x03},        // fermatas
    {0x1, 0x2, true, 0x40, 0x80, 0x40},        // bowings
    {0x10, 0x20, false, 0x08, 0x0C, 0x0C},     // accents of the first kind
    {0x40, 0x80, false, 0x02, 0x03, 0x03},     // accents of the second kind
    {0x100, 0x200, false, 0x20, 0x30, 0x30},   // tenutos
    {0x400, 0x800, false, 0x80, 0xC0, 0xC0},   // staccatos
}};

std::int16_t Low16(int v)
{
    return static_cast<std::int16_t>(v);
}

// The record at `offset` of cursor `cursor`'s stave when it carries `type`.
std::uint8_t* RecordOf(ScoreContext* context, int cursor, int offset, int type)
{
    std::uint8_t* stream = GetObjectStream(context, cursor);
    if (stream == nullptr || offset <= 0)
        return nullptr;
    std::uint8_t* record = stream + offset;
    return GetObjectType(record) == type ? record : nullptr;
}

// The head of the cursor's current stem on position `pos`: a "not~" of the
// stem's group, whose heads follow its beam, tuplet and tie records.
std::uint8_t* StemHeadAt(ScoreContext* context, int cursor, int pos)
{
    const int stem = GetCurrentStem(context, cursor);
    std::uint8_t* record = RecordOf(context, cursor, stem, OT_STEM);
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    if (record == nullptr || stave == nullptr)
        return nullptr;
    const int size = StemGroupSize(record, stave->m_nUsed - stem);
    for (int at = RecordSizeOf(record); at < size; at += RecordSizeOf(record + at))
        if (GetObjectType(record + at) == OT_NOTE &&
            NoteView(record + at).m_bPosition == static_cast<std::uint8_t>(pos))
            return record + at;
    return nullptr;
}

} // namespace

int CLocStem::StoreChordToVov(ScoreContext* context, int cursor, const CLocStaveParams& params, int cross,
                              int beamId, int refEnd, int end, const CLocBeam* group)
{
    const SRect* staveRect = GetStaveRect(context, cursor);
    if (staveRect == nullptr || m_nNotes <= 0)
        return 0;
    const SRect stave = *staveRect;
    const CLocStemEnd& stemEnd = m_End[static_cast<std::size_t>(end)];
    const int value = WrittenValue(end);
    NoteEntry entry;
    entry.m_bValue = static_cast<std::uint8_t>(value);
    entry.m_bDots = static_cast<std::uint8_t>(m_nDots);
    entry.m_bFlags = static_cast<std::uint8_t>((m_bDown != 0 ? kStemDown : kStemUp) | (group != nullptr ? kStemBeamed : 0));
    const int beamByte = group != nullptr ? (stemEnd.m_nLeft << kLeftStubShift) + stemEnd.m_nRight : 0;
    entry.m_bBeams = static_cast<std::uint8_t>(beamByte);
    entry.m_bNote = true;
    entry.m_bPlacement = kPlaceByPoint;
    // Stems up and down at one place are the two voices of a staff; a stem
    // going the way of one already there is no second voice.
    entry.m_bOtherVoiceOnly = true;

    OrderNoteHeads();
    const int firstIndex = m_bDown != 0 ? 0 : m_nNotes - 1;
    const CLocNote& first = *m_pOrder[static_cast<std::size_t>(firstIndex)];
    const SPoint point{Low16((first.m_rcHead.left + first.m_rcHead.right) / 2),
                       Low16(YOfPosition(first.m_nPos, stave.top, stave.bottom))};
    int result = InsertNoteAt(context, point, entry);
    if (result < 0) {
        m_bStored = 1;
        return result;
    }

    // The chord's box on the stave, from the staff lines at the stem.
    const int stemX = (m_rcStem.left + m_rcStem.right) / 2;
    StaffBreakpoint lines{};
    lines.x = stemX;
    if (params.m_pStaff != nullptr)
        GetStaffLinesAt(lines, *params.m_pStaff);
    const int t = (stave.top + stave.bottom - lines.y[0] - lines.y[kStaffLineCount - 1] + 1) / 2;
    LRect chord = m_rcHeads;
    chord.left = std::min(chord.left, m_rcStem.left);
    chord.top = std::min(chord.top, m_rcStem.top);
    chord.right = std::max(chord.right, m_rcStem.right);
    chord.bottom = std::max(chord.bottom, m_rcStem.bottom);
    if (m_nFlags > 0)
        chord.right = std::max(chord.right, m_rcFlag.right);
    const SPoint origin{stave.left, stave.top};
    const SRect box = params.ToStaveCoordinates(SRect{Low16(chord.left), Low16(chord.top), Low16(chord.right),
                                                      Low16(chord.bottom)},
                                                &origin, t);

    if (beamByte != 0 && group != nullptr)
        WriteBeamRecord(context, cursor, beamId, *group, params, t);
    const bool between = m_rcHeads.left < m_rcStem.left && m_rcHeads.right > m_rcStem.right;
    const int stemOffset = between ? (m_rcStem.left + m_rcStem.right) / 2 - m_rcHeads.left : 0;
    const bool split = beamByte != 0 && refEnd != end;
    WriteStemRecord(context, cursor, box, stemOffset, split);
    WriteNoteRecord(context, cursor, cross != 0 ? cross : first.m_nCross, stemX, first);

    // The other heads, away from the first, at the first one's x.
    const int step = m_bDown != 0 ? 1 : -1;
    for (int k = firstIndex + step; k >= 0 && k < m_nNotes; k += step) {
        const CLocNote& note = *m_pOrder[static_cast<std::size_t>(k)];
        const SPoint at{point.x, Low16(YOfPosition(note.m_nPos, stave.top, stave.bottom))};
        const int added = AddNoteToChordAt(context, at, 0);
        if (added < 0)
            continue;
        result = added;
        const int noteCross = cross != 0 ? cross : note.m_nCross;
        WriteNoteRecord(context, cursor, noteCross, stemX, note);
        if (noteCross != 0)
            WriteStemRecord(context, cursor, box, stemOffset, split);
    }
    m_bStored = 1;
    return result;
}

int CLocStem::WrittenValue(int end) const
{
    const CLocStemEnd& stemEnd = m_End[static_cast<std::size_t>(end)];
    if (m_bHeadOnly != 0)
        return kHeadOnlyValue;
    // A beamed stem is as short as its beam lines say, even at a hollow
    // head: no half note is beamed, so the head is one it shares with
    // another voice's half note (that stem, unbeamed, stays a half).
    if (stemEnd.HasStubs())
        return kFilledValue + std::max(stemEnd.m_nLeft, stemEnd.m_nRight);
    if (m_bFilled == 0)
        return kHollowValue;
    return kFilledValue + m_nFlags;
}

void CLocStem::WriteStemRecord(ScoreContext* context, int cursor, const SRect& box, int stemOffset,
                               bool splitBit) const
{
    std::uint8_t* stemBytes = RecordOf(context, cursor, GetCurrentStem(context, cursor), OT_STEM);
    std::uint8_t* chordBytes = RecordOf(context, cursor, GetCurrentChord(context, cursor), OT_VRTE);
    if (stemBytes == nullptr || chordBytes == nullptr)
        return;
    StemRecord& stem = StemView(stemBytes);
    stem.m_Header.m_rcBox = box;
    stem.m_Header.m_nAnchorDx = Low16(stemOffset);
    if (splitBit)
        stem.m_bBeamSide |= kBeamSplitBit;
    for (const MarkBits& bits : kMarkBits) {
        const bool low = (m_dwMarks & bits.low) != 0;
        const bool high = (m_dwMarks & bits.high) != 0;
        const std::uint8_t value = low && high ? bits.both : low ? bits.lowOnly : high ? bits.highOnly : 0;
        (bits.fermataByte ? stem.m_bFermataBowing : stem.m_bArticulations) |= value;
    }
    // The performance amounts, in the order of the note properties' tabs.
    const std::array<std::uint8_t, 4> amounts{GetDefaultStaccato(), GetDefaultTenuto(), GetDefaultFermata(),
                                              GetDefaultAccent()};
    std::copy(amounts.begin(), amounts.end(), stem.m_abPlayback);
    ChordView(chordBytes).m_Header.m_rcBox = box;
}

void CLocStem::WriteNoteRecord(ScoreContext* context, int cursor, int cross, int stemX, const CLocNote& head) const
{
    std::uint8_t* bytes = StemHeadAt(context, cursor, head.m_nPos);
    if (bytes == nullptr)
        return;
    NoteRecord& note = NoteView(bytes);
    if (cross < 0)
        note.m_bPlacement |= kCrossAbove;
    else if (cross > 0)
        note.m_bPlacement |= kCrossBelow;
    note.m_bPosition = static_cast<std::uint8_t>(head.m_nPos);
    if (head.m_nAcc != kNoAccidental) {
        note.m_bAccidental = static_cast<std::uint8_t>(head.m_nAcc);
        note.m_wKept = static_cast<std::uint16_t>(std::clamp(stemX - head.m_rcAcc.left, 0, kMostAccidentalOffset));
    }
}

void CLocStem::WriteBeamRecord(ScoreContext* context, int cursor, int beamId, const CLocBeam& group,
                               const CLocStaveParams& params, int t) const
{
    GoToObject(context, cursor, GetCurrentChord(context, cursor));
    std::uint8_t* bytes = RecordOf(context, cursor, FindStemBeam(context, cursor), OT_BEAM);
    const SRect* stave = GetStaveRect(context, cursor);
    if (bytes == nullptr || stave == nullptr)
        return;
    BeamRecord& beam = BeamView(bytes);
    beam.m_nId = Low16(beamId);
    beam.m_bLines |= kBeamRecognised | (group.m_y0 <= group.m_y1 ? kBeamFalling : kBeamRising);
    const SPoint origin{stave->left, stave->top};
    beam.m_Header.m_rcBox = params.ToStaveCoordinates(
        SRect{Low16(group.m_x0), Low16(std::min(group.m_y0, group.m_y1)), Low16(group.m_x1),
              Low16(std::max(group.m_y0, group.m_y1) + group.m_nStep)},
        &origin, t);
}
