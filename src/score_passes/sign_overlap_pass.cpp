/*
 * Gathers the boxes of a stave's clefs, key and time signatures into zones, then repeatedly looks
 * for a stem that meets a zone and deletes its chord. The zones are made once, before the first
 * deletion, while the stem search starts again from the stave's beginning each time because a
 * deletion moves the records behind it.
 */
#include "score_passes/sign_overlap_pass.h"

#include "store/chord_cursor.h"
#include "store/midi_link.h"
#include "store/records/record_view.h"
#include "store/staff_row.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <utility>

namespace
{

// Puts the edges in order, so that the comparisons of left and top and the meeting tests also work
// for a box stored with its edges swapped.
SRect normalised(SRect box)
{
    if (box.left > box.right)
        std::swap(box.left, box.right);
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    return box;
}

} // namespace

void CSignOverlapPass::collectZones(int h)
{
    m_aZones.clear();
    for (int at = m_Scan.FindNext(0, nullptr); at >= 0; at = m_Scan.FindNext(at, nullptr)) {
        const std::uint8_t* record = At(at);
        if (!HasTag(record, "clef") && !HasTag(record, "tmsg") && !HasTag(record, "kysg"))
            continue;
        // With a staff height of 32, a sign at 40 to 60 across and 4 to 28 down starts left of 64,
        // so its zone becomes 0 to 60 across and -32 to 64 down.
        SRect box = normalised(RecordView<VovObject>(record).m_rcBox);
        // A sign at the stave's start guards the whole height round the
        // staff, where the recognition mistakes its parts for notes.
        if (box.left < 2 * h) {
            box.left = static_cast<std::int16_t>(std::min<int>(box.left, 0));
            box.top = static_cast<std::int16_t>(std::min(box.top, static_cast<std::int16_t>(-h)));
            box.bottom =
                static_cast<std::int16_t>(std::max(box.bottom, static_cast<std::int16_t>(2 * h)));
        }
        const auto joined = std::find_if(m_aZones.begin(), m_aZones.end(),
                                         [&](const SRect& zone) { return BoxesMeet(zone, box); });
        // A box that meets a zone enlarges it even when the list is full; a box standing alone is
        // then dropped.
        if (joined != m_aZones.end())
            UnionSRect(*joined, *joined, box);
        else if (static_cast<int>(m_aZones.size()) < kMostSignZones)
            m_aZones.push_back(box);
    }
}

// Answers the offset of the chord the scan is in when it reaches the stem, since the whole chord
// is what gets deleted.
int CSignOverlapPass::firstStemInZone()
{
    for (int stem = m_Scan.FindNext(0, "stem"); stem >= 0; stem = m_Scan.FindNext(stem, "stem")) {
        const SRect box = normalised(RecordView<VovObject>(At(stem)).m_rcBox);
        for (const SRect& zone : m_aZones)
            if (BoxesMeet(zone, box))
                return m_Scan.m_nChord;
    }
    return -1;
}

int CSignOverlapPass::Process()
{
    collectZones(StaffMetricsOf(Context(), m_nCursor, nullptr).m_nHeight);
    if (m_aZones.empty())
        return 1;
    for (int n = 0; n < kMostOverlapDeletions; ++n) {
        const int chord = firstStemInZone();
        if (chord < 0)
            break;
        CChordCursor cursor(&m_Score, m_nCursor, chord);
        if (cursor.DeleteChord() == 0)
            break;
        // The MIDI image was made before the clean-up: the chords after the
        // deleted one keep times that counted it until its measure is
        // converted again.
        if (IMidiLink* link = GetMidiLink())
            link->RefreshMidiMeasure(Context(), m_nCursor, -chord);
    }
    return 1;
}
