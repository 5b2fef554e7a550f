/*
 * Steps through the tagged records of one stave's stream in stored order, to follow the members of
 * a beam or tuplet group or to visit rests and notes with their page points. Both walkers remember
 * the latest chord and stem they pass and report them when the wanted record turns up, so they
 * rely on chord, stem and note records following one another in that order. BeamWalk needs Init
 * for the group id, Next to reach the group's start, then NextPart for further members; its
 * cross-staff queries read the stem left by those calls. StemWalk needs Init or InitAt, then
 * Advance until it returns 0.
 */
#include "stem_walks.h"

#include "object_stream.h"
#include "records/chord_records.h"
#include "records/staff_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_host.h"
#include "staff_row.h"
#include "stave_scans.h"
#include "stem_cursor.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Bits of a note's m_bPlacement: the note is drawn in the stave above or below. With both clear it
// is drawn in its own stave, which HasOwnStaffNote tests.
constexpr std::uint8_t kDrawnAbove = 0x20;
constexpr std::uint8_t kDrawnBelow = 0x10;

// Whether the record is the group's start ("beam", "tupl") or part ("bea~",
// "tup~") of the walk's kind.
bool isGroupStart(const std::uint8_t* record, bool tuplet)
{
    return HasTag(record, tuplet ? "tupl" : "beam");
}
bool isGroupPart(const std::uint8_t* record, bool tuplet)
{
    return HasTag(record, tuplet ? "tup~" : "bea~");
}

} // namespace

// ---- BeamWalk ----------------------------------------------------------------------

ScoreContext* BeamWalk::context() const
{
    return m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
}

BeamWalk::Stave BeamWalk::stave() const
{
    // Without a stave header the result is an empty Stave; its null stream makes At return null
    // and scanFrom return -1.
    ScoreContext* version = context();
    const StaveHeader* header = GetStaveHeader(version, m_nCursor);
    if (header == nullptr)
        return {};
    return {GetObjectStream(version, m_nCursor), header->m_nUsed, header->m_nLastObject};
}

const std::uint8_t* BeamWalk::Stave::At(int offset) const
{
    // With 100 bytes in use, offset 92 is the last one accepted and 93 gives null. The -1 that
    // marks a missing record gives null too, so fields can be passed in unchecked.
    if (m_pStream == nullptr || offset < 0 || offset + 8 > m_nUsed)
        return nullptr;
    return m_pStream + offset;
}

const std::uint8_t* BeamWalk::record(int offset) const
{
    return stave().At(offset);
}

void BeamWalk::Init(IScoreHost* score, int cursor, int offset, int tupletRecord)
{
    m_pScore = score;
    m_nCursor = cursor;
    m_nChord = m_nStem = m_nFirstPos = m_nLastPos = m_nId = -1;
    m_bTuplet = tupletRecord >= 0 ? 1 : 0;
    if (m_bTuplet != 0) {
        m_nRecord = tupletRecord;
    } else {
        const std::uint8_t* at = record(offset);
        // Three letters match both "beam" and "bea~", so the walk can begin on a start or a part.
        // If the search below finds nothing either, record() returns null and m_nId keeps its -1.
        if (at != nullptr && std::memcmp(at, "bea", 3) == 0) {
            m_nRecord = offset;
        } else {
            ObjScan scan(score, cursor);
            m_nRecord = scan.FindNext3(offset, "beam");
        }
    }
    if (const std::uint8_t* group = record(m_nRecord))
        m_nId = GetObjectGroupId(group);
}

template <typename Visit> void BeamWalk::forEachNote(const Stave& records, Visit&& visit) const
{
    const std::uint8_t* stem = records.At(m_nStem);
    if (stem == nullptr || m_nRecord < 0)
        return;
    int left = StemNoteCount(StemView(stem));
    for (int at = m_nRecord; left > 0;) {
        const std::uint8_t* next = records.At(at);
        if (next == nullptr)
            return;
        // The stem's note count may be higher than the number of notes behind the group record;
        // stopping at the next stem, chord or stave end keeps another stem's notes out.
        if (at != m_nRecord && (HasTag(next, "stem") || IsChordRecord(next) || HasTag(next, "send")))
            return;
        if (HasTag(next, "not~")) {
            visit(next);
            --left;
        }
        // A size of 0 still moves on by one byte, so the loop ends at the latest when At runs out
        // of used bytes.
        at += std::max<int>(RecordSizeOf(next), 1);
    }
}

void BeamWalk::takeNotePositions(const Stave& records)
{
    // Cleared first, so a stem of a shape below 16 reports no positions instead of those of the
    // stem before it.
    m_nFirstPos = m_nLastPos = -1;
    const std::uint8_t* stem = records.At(m_nStem);
    if (stem == nullptr || StemView(stem).m_bShape < 16)
        return;
    forEachNote(records, [&](const std::uint8_t* note) {
        // Notes at positions 3, 5 and 8 give first 3 and last 8; a single note gives the same
        // value twice.
        if (m_nFirstPos < 0)
            m_nFirstPos = NoteView(note).m_bPosition;
        m_nLastPos = NoteView(note).m_bPosition;
    });
}

template <typename Visit> int BeamWalk::scanFrom(const Stave& records, int from, Visit&& visit) const
{
    if (records.m_pStream == nullptr)
        return -1;
    const std::uint8_t* stream = records.m_pStream;
    const int used = records.m_nUsed;
    const int last = records.m_nLast;
    // The bounds are tested before GetObjectType reads the record, so the order of these
    // conditions matters.
    const auto known = [&](int at) {
        return at >= 0 && at <= last && at + 5 <= used && GetObjectType(stream + at) >= 0;
    };
    // The iteration restarts from the stave's first record when asked to
    // step from anything but a record, and steps only from a known one.
    if (!known(from))
        from = 0;
    int found = -1;
    if (known(from)) {
        // The first step already leaves `from`, so that record is not visited. NextPart depends on
        // this: its current part would otherwise match its own id again.
        for (int at = NextRecordOffset(stream, used, last, from); at >= 0;
             at = NextRecordOffset(stream, used, last, at)) {
            if (visit(at, stream + at)) {
                found = at;
                break;
            }
        }
    }
    GoToObject(context(), m_nCursor, found);
    return found;
}

int BeamWalk::Next(const char* chordTag)
{
    FirstObject(context(), m_nCursor);
    bool started = false;
    const Stave records = stave();
    // The scan begins at the stave's first record in each call, so a second call with the same tag
    // reaches the same group start. Once a chord of the tag has been seen, any chord record
    // counts.
    const int found = scanFrom(records, 0, [&](int at, const std::uint8_t* next) {
        started = started || HasTag(next, chordTag);
        if (!started)
            return false;
        if (IsChordRecord(next)) {
            m_nChord = at;
            // A new chord drops the former stem, so a group record is not paired with a stem of an
            // earlier chord.
            m_nStem = m_nRecord = m_nFirstPos = m_nLastPos = -1;
        } else if (HasTag(next, "stem")) {
            m_nStem = at;
        } else if (isGroupStart(next, m_bTuplet != 0) && GetObjectGroupId(next) == m_nId) {
            m_nRecord = at;
            return true;
        }
        return false;
    });
    // The fields keep what the scan last passed here, whereas NextPart clears them when its scan
    // fails.
    if (found < 0)
        return -1;
    takeNotePositions(records);
    return m_nStem;
}

int BeamWalk::NextPart()
{
    const Stave records = stave();
    const std::uint8_t* current = records.At(m_nRecord);
    if (current == nullptr)
        return -1;
    const bool start = TagSuffixOf(current) != '~';
    // Tuplets and their parts count and index their stems where beams do.
    const int count = start ? BeamView(current).m_bStems : BeamPartView(current).m_bStems;
    // The start counts as index 0. With 3 stems, a part of index 1 searches on (2 < 3), while
    // index 2 returns -1 and leaves the fields on the last member.
    const int index = start ? 0 : BeamPartView(current).m_bPart;
    if (index + 1 >= count)
        return -1;
    // The next part is chosen by stream order and id alone; its index is not compared.
    const int found = scanFrom(records, m_nRecord, [&](int at, const std::uint8_t* next) {
        if (IsChordRecord(next)) {
            m_nChord = at;
            m_nStem = -1;
        } else if (HasTag(next, "stem")) {
            m_nStem = at;
        } else if (isGroupPart(next, m_bTuplet != 0) && GetObjectGroupId(next) == m_nId) {
            m_nRecord = at;
            return true;
        }
        return false;
    });
    if (found < 0) {
        m_nChord = m_nStem = m_nRecord = m_nFirstPos = m_nLastPos = -1;
        return -1;
    }
    takeNotePositions(records);
    return m_nStem;
}

int BeamWalk::crossStaff(int bit, int step)
{
    bool crosses = false;
    forEachNote(stave(), [&](const std::uint8_t* note) {
        crosses = crosses || (NoteView(note).m_bPlacement & bit) != 0;
    });
    if (!crosses)
        return 0;
    ScoreContext* version = context();
    const SRect* own = GetStaveRect(version, m_nCursor);
    const int stave = GetStaveIndex(version, m_nCursor);
    // The neighbour is looked up through the work cursor, so the walk's own cursor stays where it
    // is. A failed copy or selection gives the same 0 as a stem without crossing notes.
    if (own == nullptr || m_pScore->CopyCursorPosition(kWorkCursor, m_nCursor, SL_SYSTEM) == 0 ||
        SelectStave(version, kWorkCursor, stave + step) == 0)
        return 0;
    const int ownTop = own->top;
    // The sign depends on the direction, hence the absolute value: tops of 400 and 250 give 150
    // either way.
    return std::abs(GetStaveRect(version, kWorkCursor)->top - ownTop);
}

int BeamWalk::GetCrossStaffUp()
{
    return crossStaff(kDrawnAbove, -1);
}

int BeamWalk::GetCrossStaffDown()
{
    return crossStaff(kDrawnBelow, 1);
}

int BeamWalk::HasOwnStaffNote()
{
    // A stem whose notes are split between staves gives 1 here and can also give a cross-staff
    // distance.
    bool own = false;
    forEachNote(stave(), [&](const std::uint8_t* note) {
        own = own || (NoteView(note).m_bPlacement & (kDrawnAbove | kDrawnBelow)) == 0;
    });
    return own ? 1 : 0;
}

// ---- StemWalk ----------------------------------------------------------------------

void StemWalk::Reset()
{
    // The bar is left out because it outlasts a chord: walk resets at each "vrte", and the number
    // from the last barline must survive that.
    m_nChord = m_nStem = m_nVoice = m_nNote = m_nNotePos = m_nX = m_nY = -1;
}

int StemWalk::Init(IScoreHost* score, int cursor, int offset)
{
    m_pScore = score;
    m_nCursor = cursor;
    Reset();
    m_nBar = -1;
    return Next(offset);
}

int StemWalk::InitAt(IScoreHost* score, int cursor, int x, int y)
{
    m_pScore = score;
    m_nCursor = cursor;
    Reset();
    m_nBar = -1;
    CStemCursor stems(score, cursor, -1);
    // The stem search takes stave coordinates, while HitTestNoteAt gets the page point
    // unconverted.
    const SPoint inStave = stems.PageToStave(x, y);
    if (stems.FindAt(inStave.x, inStave.y, ObjTag("stem")) < 0)
        return 0;
    const int note = stems.HitTestNoteAt(x, y);
    // Next walks from the stave's beginning up to the note, which also fills in its chord, stem,
    // voice and bar.
    return note > 0 ? Next(note) : 0;
}

int StemWalk::walk(int from, int limit)
{
    ScoreContext* version = m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
    const StaveHeader* header = GetStaveHeader(version, m_nCursor);
    if (header == nullptr)
        return 0;
    const std::uint8_t* stream = GetObjectStream(version, m_nCursor);
    const CStaffMetrics metrics = StaffMetricsOf(version, m_nCursor, nullptr);
    ObjScan scan(m_pScore, m_nCursor);
    int at = from;
    // From 0 the walk begins at the first "vrte" with the bar the scan has reached. From any other
    // offset it steps past that record and builds on the chord, stem and bar of the call before.
    if (from == 0) {
        at = scan.FindNext(0, "vrte");
        m_nBar = scan.m_nBar;
    } else {
        at = scan.FindNext(from, nullptr);
    }
    for (; at >= 0; at = scan.FindNext(at, nullptr)) {
        const std::uint8_t* next = stream + at;
        if (HasTag(next, "vrte")) {
            Reset();
            m_nChord = at;
        } else if (HasTag(next, "barl")) {
            // The sign is dropped: a stored -12 gives bar 12.
            m_nBar = std::abs(reinterpret_cast<const BarlineRecord*>(next)->m_nMeasure);
        } else if (HasTag(next, "stem")) {
            m_nStem = at;
            m_nVoice = StemView(next).m_bVoice & 0x3F;
            m_nNote = m_nNotePos = -1;
            // A stem of shape 0 is a rest and is reported itself; other stems are only remembered
            // for their notes. Records before the limit still update the fields: with limit 300, a
            // chord at 200 and a stem at 210 are in place when the note at 300 is reported.
            if (StemView(next).m_bShape == 0 && at >= limit) {
                const SRect& box = reinterpret_cast<const VovObject*>(next)->m_rcBox;
                m_nX = (box.left + box.right) / 2 + metrics.m_nOrgX;
                m_nY = (box.top + box.bottom) / 2 + metrics.m_nOrgY;
                return 1;
            }
        } else if (HasTag(next, "not~") && at >= limit && m_nStem >= 0) {
            // The anchor is computed from the stem's record, so a note with no stem since its
            // chord is passed over.
            m_nNote = at;
            m_nNotePos = NoteView(next).m_bPosition;
            const SPoint anchor = reinterpret_cast<const VovObject*>(next)->GetNoteAnchor(
                *reinterpret_cast<const VovObject*>(stream + m_nStem), metrics);
            m_nX = anchor.x + metrics.m_nOrgX;
            m_nY = anchor.y + metrics.m_nOrgY;
            return 1;
        }
    }
    return 0;
}

int StemWalk::Next(int offset)
{
    return walk(0, offset);
}

int StemWalk::Advance()
{
    // A rest has no note, so the walk resumes from its stem. Limit 0 accepts whatever comes next:
    // three notes on one stem take three steps with the same m_nStem. After the end both offsets
    // are -1 and further calls return 0 at once.
    const int from = m_nNote >= 0 ? m_nNote : m_nStem;
    if (from < 0 || walk(from, 0) == 0) {
        Reset();
        return 0;
    }
    return 1;
}
