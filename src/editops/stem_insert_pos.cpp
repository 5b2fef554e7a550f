// The place of a new stem in its chord.

#include "editops/stem_insert_pos.h"

#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "editops/stem_heads.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"

#include <algorithm>
#include <vector>

namespace
{

// Picks the offset for a new stem by walking the chord's stems from the first and asking judge
// about each one. Pass moves on, Stop makes the stem just judged the one to insert before, and
// Refuse ends the search with -1. The cursor's slot carries the walk's position, so the answer is
// read from the slot after the loop.
enum class Verdict { Pass, Stop, Refuse };

// What the new stem makes of one stem of the chord.
struct NewStem {
    int m_nFlags; // low nibble of its flag byte
    bool m_bNote; // a head, not a rest
    int m_nPosition;
    int m_nY; // stave-relative y of the point
};

Verdict judge(const NewStem& added, const SelectedStave& s, int stem)
{
    const std::uint8_t* record = s.RecordAt(stem);
    const auto& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
    // Strict and in whole units: a box from 10 to 51 has its middle at 30, so it is not below a
    // point at y 30.
    const bool below = (box.top + box.bottom) / 2 > added.m_nY;
    const std::uint8_t shape = StemView(record).m_bShape;
    const bool up = (shape & kStemUp) != 0;
    const bool down = (shape & kStemDown) != 0;
    if (!added.m_bNote)
        return below || ((added.m_nFlags & kStemUp) != 0 && down) ? Verdict::Stop : Verdict::Pass;
    if (added.m_nFlags == 0)
        return below ? Verdict::Stop : Verdict::Pass;
    std::vector<int> positions;
    for (const int head : StemHeadOffsets(s, stem))
        positions.push_back(EffectiveNotePosition(s.RecordAt(head)));
    const bool holds =
        std::find(positions.begin(), positions.end(), added.m_nPosition) != positions.end();
    // A shape with an empty high nibble counts as a rest even with a direction bit set: 0x08
    // qualifies, 0x18 does not.
    const bool bareOrRest = (shape & 0x0F) == 0 || shape < 16;
    if ((added.m_nFlags & kStemUp) != 0) {
        if (up && holds)
            return Verdict::Refuse;
        if (down || (bareOrRest && below))
            return Verdict::Stop;
        // Positions grow upwards. With heads at 3 and 5, a new head at 4 stops here, since 3 is
        // lower; the down-stem test further on would compare 5 and pass. The empty test keeps the
        // end iterator of min_element from being dereferenced.
        const bool lower =
            !positions.empty() &&
            *std::min_element(positions.begin(), positions.end()) < added.m_nPosition;
        return up && lower ? Verdict::Stop : Verdict::Pass;
    }
    if (up)
        return Verdict::Pass;
    if (down && holds)
        return Verdict::Refuse;
    if (bareOrRest && below)
        return Verdict::Stop;
    const bool lower = !positions.empty() &&
                       *std::max_element(positions.begin(), positions.end()) < added.m_nPosition;
    return down && lower ? Verdict::Stop : Verdict::Pass;
}

} // namespace

int SeekStemInsertPos(ScoreContext* context, int cursor, SPoint point, int stemFlags, int noteFlag)
{
    SelectedStave s;
    if (!s.Open(context, cursor))
        return -1;
    StaveIterSlot& slot = s.Slot();
    const int chord = slot.m_nChord;
    if (!s.IsChord(chord))
        return -1;
    const NewStem added{stemFlags & 0x0F, noteFlag != 0,
                        noteFlag != 0 ? StaffPositionAt(context, cursor, point) : 0, point.y};
    // Only heads are checked; a rest with such flags goes on. judge relies on this, taking a
    // flagged head that is not up as down.
    if (added.m_bNote && added.m_nFlags != 0 && (added.m_nFlags & (kStemUp | kStemDown)) == 0)
        return -1;
    if ((s.RecordAt(chord)[16] & 0x0F) == 0) {
        slot.m_nStem = static_cast<std::int16_t>(chord + s.RecordAt(chord)[4]);
        s.SetCurrent(slot.m_nStem);
        return slot.m_nStem;
    }
    // On running past the last stem the slot's stem is left just after it.
    for (int stem = EnterChord(context, cursor, kStepFirst); stem >= 0;
         stem = EnterChord(context, cursor, kStepNext)) {
        const Verdict verdict = judge(added, s, stem);
        if (verdict == Verdict::Refuse)
            return -1;
        if (verdict == Verdict::Stop)
            break;
    }
    s.SetCurrent(slot.m_nStem);
    return slot.m_nStem;
}
