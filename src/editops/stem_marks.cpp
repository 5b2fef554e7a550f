// Stem marks: where each kind lives in the stem record and how the three
// operations change it.

#include "editops/stem_marks.h"

#include "editops/chord_lookup.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <cstddef>

namespace
{

// Adds, replaces or removes one mark on the stem under a page point, all through changeStemMark.
// It finds the stem, decides between above and below, and uses the kind as an index into one table
// that tells which byte and bits of the record to change. Several kinds share a byte, so setting
// or removing one has to leave its neighbours' bits alone. The MIDI refresh comes last, once the
// record holds its new value.
enum class MarkOp { Add, Replace, Remove };

// Where a kind lives: the byte, the bits it owns, the bits it sets when
// placed above and below, and the playback byte it brings (null for none).
struct StemMarkSlot {
    std::size_t m_nByte;
    std::uint8_t m_bMask;
    std::uint8_t m_bAbove;
    std::uint8_t m_bBelow;
    int m_nPlayback; // index into the stem's playback bytes, -1 none
    // Add tests only this pointer before indexing the playback bytes, so a kind with index -1 must
    // have null here.
    std::uint8_t (*m_pDefault)();
};

constexpr std::size_t kArticulations = offsetof(StemRecord, m_bArticulations);
constexpr std::size_t kFermataBowing = offsetof(StemRecord, m_bFermataBowing);

// Kinds 1..12; tremolo, dots and turn are changed by their own rules.
const StemMarkSlot kStemMarkSlots[] = {
    {kArticulations, 0x30, 0x20, 0x30, 1, GetTenutoDefault},
    {kArticulations, 0xC0, 0x80, 0xC0, 0, GetStaccatoDefault},
    {kArticulations, 0x0C, 0x08, 0x0C, 3, GetAccentDefault},
    {kArticulations, 0x03, 0x02, 0x03, 3, GetAccentDefault},
    {offsetof(StemRecord, m_bMordent), 0xC0, 0x80, 0xC0, -1, nullptr},
    {offsetof(StemRecord, m_bInvertedMordent), 0xC0, 0x80, 0xC0, -1, nullptr},
    {offsetof(StemRecord, m_bTremolo), 0x0F, 0, 0, -1, nullptr},
    {offsetof(StemRecord, m_bDots), 0xFF, 0, 0, -1, nullptr},
    {kFermataBowing, 0x03, 0x02, 0x03, 2, GetFermataDefault},
    {offsetof(StemRecord, m_bTurn), 0xFF, 0x80, 0xC0, -1, nullptr},
    {kFermataBowing, 0x80, 0x80, 0x80, -1, nullptr},
    {kFermataBowing, 0x40, 0x40, 0x40, -1, nullptr},
};

std::uint8_t addedDots(std::uint8_t dots, int value)
{
    // A double dot turns 0 or 1 into 2, and 2 into 4; any other value counts as a single dot,
    // which stops at 6.
    if (value == 2)
        return dots == 1 ? 2 : static_cast<std::uint8_t>(dots + 2);
    return dots <= 5 ? static_cast<std::uint8_t>(dots + 1) : dots;
}

// Every mark but the dots goes before a Replace.
void clearMarks(StemRecord& stem)
{
    stem.m_bArticulations = 0;
    stem.m_bMordent = 0;
    stem.m_bInvertedMordent = 0;
    stem.m_bTurn = 0;
    stem.m_bFermataBowing = 0;
    stem.m_bTremolo &= 0xC0;
}

void setMark(StemRecord& stem, const StemMarkSlot& slot, int kind, int value, bool below)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(&stem);
    std::uint8_t& byte = bytes[slot.m_nByte];
    switch (kind) {
    case SMK_TREMOLO:
        byte = static_cast<std::uint8_t>((byte & 0xC0) | (value & 0x0F));
        return;
    case SMK_DOTS:
        byte = addedDots(byte, value);
        return;
    case SMK_TURN:
        byte = below || value != 0 ? 0xC0 : 0x80;
        return;
    case SMK_DOWN_BOW:
    case SMK_UP_BOW:
        // Clears both bow bits, not just the kind's own, and keeps the fermata: 0x82 becomes 0x42
        // for an up bow.
        byte = static_cast<std::uint8_t>((byte & ~0xC0) | slot.m_bAbove);
        return;
    default:
        // Clearing comes first because the below pattern contains the above one: a tenuto going
        // from 0x30 to 0x20 must lose a bit.
        byte = static_cast<std::uint8_t>((byte & ~slot.m_bMask) |
                                         (below ? slot.m_bBelow : slot.m_bAbove));
        return;
    }
}

void removeMark(StemRecord& stem, const StemMarkSlot& slot, int kind)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(&stem);
    std::uint8_t& byte = bytes[slot.m_nByte];
    // A shared byte keeps its other marks: taking the fermata out of 0x82 leaves 0x80.
    byte =
        kind == SMK_DOTS || kind == SMK_TURN ? 0 : static_cast<std::uint8_t>(byte & ~slot.m_bMask);
}

int changeStemMark(ScoreContext* context, SPoint page, int kind, int value, MarkOp op)
{
    if (kind < SMK_TENUTO || kind > SMK_UP_BOW)
        return 0;
    const SRect* staveRect = GetStaveRect(context, 0);
    if (GetCursorLevel(context, 0) < SL_STAVE || staveRect == nullptr ||
        FindChordAtPoint(context, 0, page) < 0)
        return -1;
    // GetCurrentStem is given no point, so it depends on the successful FindChordAtPoint just
    // above.
    const int stemOffset = GetCurrentStem(context, 0);
    if (stemOffset <= 0)
        return -1;
    auto* stem = reinterpret_cast<StemRecord*>(GetObjectStream(context, 0) + stemOffset);
    if ((stem->m_bValue & 0x80) != 0)
        return -1;
    const SRect& box = stem->m_Header.m_rcBox;
    // The box is relative to the stave: with the stave's top at 300, page y 340 becomes 40, below
    // the middle of a box from 10 to 50. A point exactly on the middle counts as above.
    const bool below = page.y - staveRect->top > (box.top + box.bottom) / 2;
    const StemMarkSlot& slot = kStemMarkSlots[kind - 1];
    switch (op) {
    case MarkOp::Add:
        setMark(*stem, slot, kind, value, below);
        if (slot.m_pDefault != nullptr)
            stem->m_abPlayback[slot.m_nPlayback] = slot.m_pDefault();
        break;
    case MarkOp::Replace:
        // With dots nothing is cleared, so replacing by dots does just what adding them does.
        if (kind != SMK_DOTS)
            clearMarks(*stem);
        setMark(*stem, slot, kind, value, below);
        break;
    case MarkOp::Remove:
        removeMark(*stem, slot, kind);
        break;
    }
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, stemOffset);
    return 1;
}

} // namespace

int AddStemMark(ScoreContext* context, SPoint page, int kind, int value)
{
    return changeStemMark(context, page, kind, value, MarkOp::Add);
}

int ReplaceStemMark(ScoreContext* context, SPoint page, int kind, int value)
{
    return changeStemMark(context, page, kind, value, MarkOp::Replace);
}

// The value has no effect here, and the stem's playback amount stays as it was.
int RemoveStemMark(ScoreContext* context, SPoint page, int kind, int value)
{
    return changeStemMark(context, page, kind, value, MarkOp::Remove);
}
