// The strokes written into the page: every top-level object of every stave
// in stream order is matched against the strokes; a chord whose stems a
// stroke passes gets an "arpg" record before its first stem and its stems
// marked. A stroke through two staves that found a chord in only one of
// them is narrowed to that stave at the end.

#include "recognition/localizers/arpeggio_table.h"

#include "recognition/localizers/localizer.h"
#include "store/backward_steps.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <cstdlib>

namespace
{

// A stroke stands at most one and a half times the tolerance (three mean
// stroke widths) left of its chord.
constexpr double kChordReach = 1.5;
// Byte 27 of a stem passed by the chord's arpeggio.
constexpr std::uint8_t kStemArpeggiated = 0x80;

} // namespace

// Returns the index of the first unused stroke that fits a chord, or -1. The chord's box is
// relative to its stave and the strokes are in page coordinates, so m_rcOrigin must already hold
// the current stave's corner.
int CLocArpeggioTable::FindForChord(int stave, const SRect& box) const
{
    for (int k = 0; k < m_nCount; ++k) {
        const LRect& r = m_Rects[static_cast<std::size_t>(k)];
        // A stroke serves one chord per stave; WriteToScore clears the marks after each stave.
        if (m_Used[static_cast<std::size_t>(k)] != 0)
            continue;
        // Only the two end staves of a stroke are matched, not one lying between them.
        if (stave != m_FirstStave[static_cast<std::size_t>(k)] && stave != m_LastStave[static_cast<std::size_t>(k)])
            continue;
        // Measured from the stroke's right edge to the chord's left, either way: with a tolerance
        // of 20 the gap must stay under 30.
        if (!(std::abs(box.left + m_rcOrigin.left - r.right) < kChordReach * m_dHorzTolerance))
            continue;
        // The chord may overlap the stroke but must reach beyond its right edge.
        if (box.right + m_rcOrigin.left <= r.right)
            continue;
        // Vertical overlap; boxes that merely touch count.
        if (box.top <= r.bottom - m_rcOrigin.top && box.bottom >= r.top - m_rcOrigin.top)
            return k;
    }
    return -1;
}

// Marks the stems of the current chord that stroke k passes and inserts the stroke's record.
// Returns 0 when no stem is passed or no record can be made; the cursor then stands on the chord,
// as the caller's walk needs.
int CLocArpeggioTable::InsertArpeggio(ScoreContext* context, int cursor, int k, int staveBase, int stave, int system)
{
    const LRect& r = m_Rects[static_cast<std::size_t>(k)];
    std::uint8_t* chord = GetCurrentObject(context, cursor);
    const int chordOffset = GetObjectOffset(context, cursor);
    if (chord == nullptr || chordOffset < 0)
        return 0;
    // The length spans the chord's whole group, while GetObjectSize steps over one record at a
    // time.
    const int length = GetObjectLength(chord);
    bool stemFound = false;
    for (int sum = 0; sum < length;) {
        std::uint8_t* object = chord + sum;
        const int size = GetObjectSize(object);
        // A size of 0 would keep the loop from ever ending.
        if (size <= 0)
            break;
        if (GetObjectType(object) == OT_STEM) {
            StemRecord& stem = RecordView<StemRecord>(object);
            // Stricter than the test on the chord: the stem must overlap the stroke in height and
            // start wholly to the right of it.
            if (stem.m_Header.m_rcBox.top <= r.bottom - m_rcOrigin.top &&
                stem.m_Header.m_rcBox.bottom >= r.top - m_rcOrigin.top &&
                stem.m_Header.m_rcBox.left > r.right - m_rcOrigin.left) {
                stem.m_bArpeggio = kStemArpeggiated;
                stemFound = true;
            }
        }
        sum += size;
    }
    if (!stemFound)
        return 0;
    // The record goes between the chord and its first stem.
    GoToObject(context, cursor, chordOffset + GetObjectSize(chord));
    std::uint8_t* record = NewObject(context, cursor, sizeof(ArpeggioRecord), OT_ARPG);
    if (record == nullptr) {
        GoToObject(context, cursor, chordOffset);
        return 0;
    }
    const int recordOffset = GetObjectOffset(context, cursor);
    ArpeggioRecord& arpeggio = RecordView<ArpeggioRecord>(record);
    SetSRect(arpeggio.m_Header.m_rcBox, r.left - m_rcOrigin.left, r.top - m_rcOrigin.top, r.right - m_rcOrigin.left,
             r.bottom - m_rcOrigin.top);
    // The records of one stroke in two staves share this id, which ties them together.
    arpeggio.m_wId = m_ObjectIds[static_cast<std::size_t>(k)];
    // Staves are counted over the page in the table but within the system in the record: page
    // stave 5 with staveBase 4 becomes 1.
    arpeggio.m_bFirstStave = static_cast<std::uint8_t>(m_FirstStave[static_cast<std::size_t>(k)] - staveBase);
    arpeggio.m_bLastStave = static_cast<std::uint8_t>(m_LastStave[static_cast<std::size_t>(k)] - staveBase);
    arpeggio.m_bDefault = m_pLocalizer->Settings().m_nArpeggioSpread;
    // Set only once the record stands, so a stroke that passed no stem here stays open to later
    // chords of the stave.
    m_Used[static_cast<std::size_t>(k)] = 1;
    // For a stroke through several staves, counts the records made and keeps the place of the
    // first, which NarrowSingleRecords needs.
    if (m_LastStave[static_cast<std::size_t>(k)] > m_FirstStave[static_cast<std::size_t>(k)]) {
        int u = 0;
        while (u < m_nIdUses && m_IdUses[static_cast<std::size_t>(u)].id != arpeggio.m_wId)
            ++u;
        if (u < m_nIdUses) {
            ++m_IdUses[static_cast<std::size_t>(u)].records;
        } else if (m_nIdUses < kMaxArpeggios) {
            m_IdUses[static_cast<std::size_t>(m_nIdUses++)] =
                IdUse{arpeggio.m_wId, 1, static_cast<std::int16_t>(stave - staveBase),
                      static_cast<std::int16_t>(system), recordOffset};
        }
    }
    // Back to the chord, so that the walk steps over its whole group.
    std::uint8_t* back = PrevObject(context, cursor);
    if (back != nullptr) {
        ArpeggioRecord& placed = RecordView<ArpeggioRecord>(GetObjectStream(context, cursor) + recordOffset);
        // The distance from the record's left to the chord's anchor: chord left 200, its offset 5
        // and record left 180 give 25.
        placed.m_Header.m_nAnchorDx = static_cast<std::int16_t>(RecordView<VovObject>(back).m_rcBox.left +
                                                                RecordView<VovObject>(back).m_nAnchorDx -
                                                                placed.m_Header.m_rcBox.left);
    }
    return 1;
}

// Runs after all staves are written, when the counts are final. Each place is checked again by
// offset, type and id before the record is changed, and an entry that no longer matches is
// skipped.
void CLocArpeggioTable::NarrowSingleRecords(ScoreContext* context, int cursor)
{
    for (int u = 0; u < m_nIdUses; ++u) {
        const IdUse& use = m_IdUses[static_cast<std::size_t>(u)];
        if (use.records != 1)
            continue;
        if (SelectSystem(context, cursor, use.system) == 0 || SelectStave(context, cursor, use.stave) == 0)
            continue;
        std::uint8_t* stream = GetObjectStream(context, cursor);
        if (stream == nullptr || GoToObject(context, cursor, use.offset) != use.offset)
            continue;
        std::uint8_t* record = GetCurrentObject(context, cursor);
        if (record == nullptr || GetObjectType(record) != OT_ARPG)
            continue;
        ArpeggioRecord& arpeggio = RecordView<ArpeggioRecord>(record);
        if (arpeggio.m_wId != use.id)
            continue;
        // The end without a chord is pulled in: staves 0 to 1 with the record in stave 0 become 0
        // to 0, with it in stave 1 they become 1 to 1.
        if (arpeggio.m_bFirstStave == use.stave)
            arpeggio.m_bLastStave = static_cast<std::uint8_t>(use.stave);
        else
            arpeggio.m_bFirstStave = static_cast<std::uint8_t>(use.stave);
    }
}

// Works on the page selected at the cursor and uses up the strokes: after a full pass the table is
// empty. Returns 0 when there is no system, or a system or stave cannot be selected.
int CLocArpeggioTable::WriteToScore(ScoreContext* context, int cursor)
{
    if (GetCursorLevel(context, cursor) >= SL_SYSTEM)
        UnselectSystem(context, cursor);
    const int systems = GetSystemCount(context, cursor);
    if (systems <= 0)
        return 0;
    // pageStave runs on over the whole page, staveBase is the number of staves in the systems
    // above: with two staves per system, the second system has base 2 and page staves 2 and 3.
    int pageStave = 0;
    int staveBase = 0;
    for (int y = 0; y < systems; ++y) {
        if (SelectSystem(context, cursor, y) == 0)
            return 0;
        const int staves = GetStaveCount(context, cursor);
        if (staves <= 0)
            return 0;
        for (int t = 0; t < staves; ++t) {
            if (SelectStave(context, cursor, t) == 0)
                return 0;
            const SRect* origin = GetStaveRect(context, cursor);
            m_rcOrigin = origin != nullptr ? LRect{origin->left, origin->top, origin->right, origin->bottom} : LRect{};
            FirstObject(context, cursor);
            for (std::uint8_t* object = NextChord(context, cursor); object != nullptr;
                 object = NextChord(context, cursor)) {
                const int k = FindForChord(pageStave, RecordView<VovObject>(object).m_rcBox);
                if (k < 0)
                    continue;
                // The id is drawn at the first match and kept for the stroke's other stave; 0
                // means none yet.
                if (m_ObjectIds[static_cast<std::size_t>(k)] == 0)
                    m_ObjectIds[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(NewObjectId());
                InsertArpeggio(context, cursor, k, staveBase, pageStave, y);
            }
            // Lets a stroke through two staves be matched again in its other one.
            m_Used.fill(0);
            ++pageStave;
        }
        staveBase += staves;
    }
    NarrowSingleRecords(context, cursor);
    m_nCount = 0;
    m_nIdUses = 0;
    return 1;
}
