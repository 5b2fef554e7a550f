/*
 * Edits or counts stems directly in the stave streams. The three editing functions share one
 * pattern: ForEachSelectedStave puts cursor 0 on a stave, an inner walk visits its records, and
 * isSelected decides which of them count. The visits themselves never stop the walk, so a -1 comes
 * only from a failed page, system or stave selection; edits made before that stay in the streams.
 */
#include "layout/selection_stems.h"

#include "editops/note_voices.h"
#include "layout/row_kinds.h"
#include "layout/selected_staves.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

#include <array>

namespace
{

// Byte 19 of a stem: the voice was given by the user, not by default.
constexpr std::uint8_t kUserVoice = 0x40;
// Byte 19's bit that belongs to no voice number and stays as it is.
constexpr std::uint8_t kOtherVoiceBits = 0x80;
// How far apart two stems' heights must reach into each other before the
// swapped left one is put after the right one instead of in its place, in
// document units at either end.
constexpr int kOverlapMargin = 4;

bool isSelected(const std::uint8_t* record, bool systemSelected)
{
    return systemSelected || (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}

// The reference points into the stream, so writing through it changes the record itself.
SRect& stemBox(std::uint8_t* record)
{
    return reinterpret_cast<VovObject*>(record)->m_rcBox;
}

void moveToLeft(SRect& box, int left)
{
    const int width = box.right - box.left;
    box.left = static_cast<std::int16_t>(left);
    box.right = static_cast<std::int16_t>(left + width);
}

// Whether y lies strictly inside the box's height, kept clear of its ends.
bool insideHeight(int y, const SRect& box)
{
    return y > box.top + kOverlapMargin && y < box.bottom - kOverlapMargin;
}

// Only x changes; heights and widths stay. With a left stem at x 100 to 110, height 20 to 60, and
// a right one at x 112 to 120, height 80 to 120, the right goes to 100 to 108 and the left to 112
// to 122. Were the right one's height 40 to 120, the left one's bottom at 60 would lie inside it,
// and the left would go to 108 to 118.
void swapStems(std::uint8_t* first, std::uint8_t* second)
{
    const bool firstLeft = stemBox(first).left <= stemBox(second).left;
    SRect& left = stemBox(firstLeft ? first : second);
    SRect& right = stemBox(firstLeft ? second : first);
    // Kept before the right stem moves, since that move overwrites the edge the left stem needs.
    const int oldRightLeft = right.left;
    moveToLeft(right, left.left);
    const bool overlap = insideHeight(left.top, right) || insideHeight(left.bottom, right);
    moveToLeft(left, overlap ? right.right : oldRightLeft);
}

// The first two stems after the chord at `chord`, before the next chord.
std::array<std::uint8_t*, 2> twoStemsOf(const StaveSpan& span, int chord)
{
    std::array<std::uint8_t*, 2> stems{};
    std::size_t found = 0;
    for (int at = chord + span.m_pStream[chord + 4]; at + 8 <= span.m_nUsed && found < 2;
         at += span.m_pStream[at + 4]) {
        std::uint8_t* record = span.m_pStream + at;
        // A size under 8 ends the walk too; a size of 0 would otherwise keep it on the same
        // record.
        if (RecordSizeOf(record) < 8 || IsChordTag(record) || IsTag(record, "send"))
            break;
        if (IsTag(record, "stem"))
            stems[found++] = record;
    }
    // Both entries are set or both are null, so callers need to test only the first.
    return found == 2 ? stems : std::array<std::uint8_t*, 2>{};
}

void refreshStave(IScoreHost& score)
{
    IMidiLink* link = GetMidiLink();
    ScoreContext* context = score.GetContext();
    if (link != nullptr)
        link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0), GetSystemIndex(context, 0),
                              GetPageIndex(context, 0), GetScorePartIndex(context, 0));
}

} // namespace

int SwapStemsInSelection(IScoreHost& score)
{
    int changed = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        // One span serves the whole stave because the swaps change box fields only, not record
        // sizes or offsets.
        const StaveSpan span = StaveSpanOf(score, 0);
        int inStave = 0;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            // The low four bits of the chord's stem byte must say two; twoStemsOf then has to find
            // both records as well.
            if (IsTag(record, "vrte") && isSelected(record, systemSelected) &&
                (ChordView(record).m_bStems & 0x0F) == 2) {
                const std::array<std::uint8_t*, 2> stems = twoStemsOf(span, at);
                if (stems[0] != nullptr) {
                    swapStems(stems[0], stems[1]);
                    ++inStave;
                }
            }
            return true;
        });
        // One refresh after all swaps of the stave, while cursor 0 still stands on it.
        if (inStave > 0)
            refreshStave(score);
        changed += inStave;
        return true;
    });
    return whole ? changed : -1;
}

int ResetVoicesInSelection(IScoreHost& score)
{
    int measures = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        // The measure last refreshed, counted by the barlines passed.
        int measure = 0;
        // No measure has the number -1, so the stems before the first barline, measure 0, are
        // counted as well. Both counters start anew in each stave, so the same measure in two
        // staves counts twice.
        int refreshed = -1;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            if (IsTag(record, "barl"))
                ++measure;
            if (!IsTag(record, "stem") || !isSelected(record, systemSelected) ||
                (StemView(record).m_bVoice & kUserVoice) == 0)
                return true;
            StemView(record).m_bVoice =
                static_cast<std::uint8_t>(StemView(record).m_bVoice & ~kUserVoice);
            if (refreshed != measure) {
                refreshed = measure;
                ++measures;
                if (IMidiLink* link = GetMidiLink())
                    link->RefreshMidiMeasure(score.GetContext(), 0, at);
            }
            return true;
        });
        return true;
    });
    return whole ? measures : -1;
}

int SetVoiceInSelection(IScoreHost& score, int voice)
{
    int changed = 0;
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        StaveHeader* stave = GetStaveHeader(score.GetContext(), 0);
        ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
            // The mask keeps the voice number out of the two high bits. Voice 2 on a byte of 0x81
            // gives 0x80, 0x40 and 2 together, 0xC2; a stem that already holds that value is
            // neither changed nor counted.
            const auto value = static_cast<std::uint8_t>(
                (StemView(record).m_bVoice & kOtherVoiceBits) | kUserVoice | (voice & 0x3F));
            if (IsTag(record, "stem") && isSelected(record, systemSelected) &&
                StemView(record).m_bVoice != value) {
                ChangeNoteVoice(stave, reinterpret_cast<StemRecord*>(record), value);
                ++changed;
            }
            return true;
        });
        return true;
    });
    return whole ? changed : -1;
}

int CountMarkedStems(IScoreHost& score, int cursor)
{
    int count = 0;
    // Only the stem's own mark counts here: a selected system around the stave adds nothing,
    // unlike in the functions above.
    ForEachStaveRecord(score, cursor, [&](int, const std::uint8_t* record) {
        if (IsTag(record, "stem") && (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0)
            ++count;
        return true;
    });
    return count;
}
