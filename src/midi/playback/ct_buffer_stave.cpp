// The tempo buffer against one stave: binding for display, the derived
// points of the stave's tempo marks, the curve it shows and the edited curve
// taken back.

#include "ct_buffer.h"

#include "midi/playback/tempo_score.h"
#include "midi/playback/tempo_walk.h"
#include "store/note_values.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

// Points a ritardando or accelerando line becomes, and the share of the
// line's width (and time) between two of them.
constexpr int kRampPoints = 10;

// The part is cut to four bits before it is shifted into place, so it cannot spill into the kind
// or filter bits. Part 18 (0x12) is stored as 2.
std::uint8_t derivedFlags(int kind, int part, bool filterBit)
{
    return static_cast<std::uint8_t>(kind | ((part & 0x0F) << kPointPartShift) |
                                     (filterBit ? kPointFilterBit : 0));
}

// Where a ramp start lies in time, remembered until its end part comes.
struct RampStart {
    int measure;
    std::uint32_t offset;
    // Kept because AddRamp reads the line's starting percentage from this record, and buildCreate
    // takes the x of the line's end from its box.
    const std::uint8_t* record;
};

} // namespace

// ---- Binding --------------------------------------------------------------------

void CGrCtBuffer::BindStave(std::uint8_t* stave, ScorePos position)
{
    // Binding a stave that is already bound does nothing, not even a new curve; UnbindStave has to
    // come first to force one. A buffer with no context yet attaches to its score here, because
    // the curve is built from loaded points.
    if (m_pScore == nullptr || stave == nullptr)
        return;
    if (m_pContext == nullptr)
        AttachDocument(m_pScore, true);
    if (stave == m_lpStave)
        return;
    m_dwScorePos = position;
    m_lpStave = stave;
    GetStaveMeasureRange(stave, &m_nFirstBarLn, &m_nLastBarLn, nullptr);
    if (m_nFirstBarLn == -1) {
        // Neither barline nor chord: the stave carries on from the last
        // measure known on an earlier one.
        m_nCursor = kBufferCursor;
        // The search below moves the score cursor from stave to stave, so its state is saved here
        // and put back once the search is over.
        ScoreContext* context = m_pScore->Context();
        CursorMark saved{};
        SaveCursor(context, kBufferCursor, saved);
        ScorePos at = position;
        int steps = 0;
        int last = -1;
        ScorePos previous = 0;
        while (last == -1 && m_pScore->StepScorePosBack(at, &previous, kBufferCursor) != 0) {
            ++steps;
            at = previous;
            GetStaveMeasureRange(GetScoreCursor(context, kBufferCursor)->m_pStave, nullptr, &last,
                                 nullptr);
        }
        // Each stave stepped over counts as one measure: a last measure of 7 found two staves back
        // gives 7 + 2 = 9. When no earlier stave has a measure, the count starts at 1.
        m_nFirstBarLn = last != -1 ? last + steps : 1;
        m_nLastBarLn = last;
        m_pScore->CheckScorePos(position, kBufferCursor);
        RestoreCursor(context, kBufferCursor, saved);
    }
    if (m_nLastBarLn == -1)
        m_nLastBarLn = m_nFirstBarLn + 1;
    // The x range has to be set before Rebuild, since MakeCurve hands it to the curve as its
    // horizontal limits.
    m_nXMin = 0;
    m_nXMax = static_cast<std::int16_t>(StaveWidthOf(stave));
    Rebuild();
}

// The cursor is set first because Rebuild runs inside BindStave. It does not hold for a stave
// without measures, where BindStave goes back to kBufferCursor. If the stave is already bound, the
// cursor is the one thing that changes.
void CGrCtBuffer::BindStaveOnCursor(std::uint8_t* stave, int cursor, ScorePos position)
{
    m_nCursor = cursor;
    BindStave(stave, position);
}

// Empties the curve but keeps the object, and leaves the points alone. Clearing m_lpStave lets the
// next BindStave of the same stave get past its early return.
void CGrCtBuffer::UnbindStave()
{
    if (m_pCurve)
        m_pCurve->RemoveAll();
    m_nFirstBarLn = -1;
    m_nLastBarLn = -1;
    m_nStaveStart = -1;
    m_dwScorePos = static_cast<ScorePos>(-1);
    m_lpStave = nullptr;
    // One below the minimum, 29 by default, lies outside the tempo range and so stands for no
    // current value.
    m_nCurrent = static_cast<std::int16_t>(m_nMinimum - 1);
}

CGrCtBuffer& CGrCtBuffer::CopyFrom(const CGrCtBuffer& other)
{
    if (&other == this)
        return *this;
    m_nXMin = other.m_nXMin;
    m_nXMax = other.m_nXMax;
    m_nDefault = other.m_nDefault;
    m_nMinimum = other.m_nMinimum;
    m_nMaximum = other.m_nMaximum;
    m_nCurrent = other.m_nCurrent;
    if (other.m_lpStave != nullptr)
        BindStave(other.m_lpStave, other.m_dwScorePos);
    else
        UnbindStave();
    // Copied last because BindStave may attach the score and load points of its own, which would
    // otherwise replace the copied ones.
    m_aPoints = other.m_aPoints;
    return *this;
}

// Hands over the points and the start value but not the ranges. Without a curve the target stays
// as it was.
void CGrCtBuffer::CopyCurveTo(CGrCtCurve& curve) const
{
    if (!m_pCurve)
        return;
    curve.Points() = m_pCurve->Points();
    curve.m_nStartValue = m_pCurve->m_nStartValue;
}

// The first call creates the curve with the default tempo as its start value; later calls empty
// the existing one. The ranges are set again each time, since another stave may be bound by now.
int CGrCtBuffer::MakeCurve()
{
    if (!m_pCurve) {
        m_pCurve = std::make_unique<CGrCtCurve>();
        m_pCurve->m_nStartValue = m_nDefault;
        GetBlockPointer();
    } else {
        m_pCurve->RemoveAll();
    }
    m_pCurve->SetRanges(m_nXMin, m_nXMax, m_nMinimum, m_nMaximum);
    return 1;
}

// Finds the tempo in force where the stave begins, and the point from which buildDisplay starts.
// It does nothing once the curve holds points, so it has to run after MakeCurve and before the
// points are placed.
void CGrCtBuffer::StaveStart()
{
    if (m_lpStave == nullptr || (m_pCurve && m_pCurve->Count() > 0))
        return;
    const auto first = std::find_if(m_aPoints.begin(), m_aPoints.end(), [this](const auto& p) {
        return p.nMeasure >= m_nFirstBarLn;
    });
    // With points in measures 1, 3 and 5 and a stave starting at measure 4, the search stops at
    // index 2. The start value is then that of the measure 3 point, and m_nStaveStart becomes 1.
    // With no point ahead of the stave, the default applies.
    if (m_pCurve)
        m_pCurve->m_nStartValue = first == m_aPoints.begin() ? m_nDefault : std::prev(first)->nValue;
    // When no point lies at or after the stave's first measure, m_nStaveStart keeps its earlier
    // value.
    if (first != m_aPoints.end())
        m_nStaveStart = first == m_aPoints.begin()
                            ? 0
                            : static_cast<int>(first - m_aPoints.begin()) - 1;
}

int CGrCtTempoBuffer::Rebuild()
{
    // The curve is emptied before the stave is checked, so a call without a bound stave returns 0
    // and leaves an empty curve behind.
    if (MakeCurve() == 0)
        return 0;
    if (m_lpStave == nullptr || m_nFirstBarLn == -1 || m_nLastBarLn == -1)
        return 0;
    StaveStart();
    BuildFromStave(nullptr, -1, false, -1, -1);
    return 1;
}

std::uint32_t CGrCtBuffer::measureLength(int measure) const
{
    // Lengths come from the latest creation walk. 0 means the length is not known, and AddRamp
    // stops carrying an offset onward when it meets one.
    const auto entry = m_MeasureLengths.find(measure);
    return entry != m_MeasureLengths.end() ? entry->second : 0;
}

// ---- Creation -------------------------------------------------------------------

void CGrCtBuffer::BuildFromStave(std::uint8_t* stave, int cursor, bool create, int first, int end)
{
    // Creation falls back to the bound stave and the buffer's cursor. Display works on the bound
    // stave alone and ignores the other arguments.
    if (create)
        buildCreate(stave != nullptr ? stave : m_lpStave, cursor == -1 ? m_nCursor : cursor, first,
                    end);
    else
        buildDisplay();
}

// Walks the stave from left to right and turns its tempo marks into points. A mark's x is
// converted to a time between the anchors on either side of it. Points go in as the walk proceeds,
// so a ramp further right takes its base tempo from marks already handled.
void CGrCtBuffer::buildCreate(std::uint8_t* stave, int cursor, int first, int end)
{
    if (stave == nullptr || m_pScore == nullptr)
        return;
    ScoreContext* context = m_pScore->Context();
    const int staveIndex = GetStaveIndex(context, cursor);
    if (staveIndex < 0)
        return;
    const int part = m_pScore->GetStaffEntryPart(cursor, staveIndex);
    const int start = WalkStartMeasure(stave);
    if (start == -1)
        return;
    // The lengths belong to one stave's walk. Old entries would distort the ramp spans, so they go
    // before the walk reports new ones.
    m_MeasureLengths.clear();
    int lastMeasure = -1;
    GetStaveMeasureRange(stave, nullptr, &lastMeasure, nullptr);
    CStaveWalk walk(stave, start, 0, lastMeasure,
                    [this](int measure, std::uint32_t length) { m_MeasureLengths[measure] = length; });
    // Joins a ramp's start to its end by their shared id. The start cannot be turned into points
    // at once, because the closing percentage is in the end record.
    std::map<std::uint16_t, RampStart> ramps;
    const auto inFilter = [&](int measure) {
        // The range is half open and -1 leaves a side unbounded: 4 and 6 let measures 4 and 5
        // through.
        return (first == -1 || measure >= first) && (end == -1 || measure < end);
    };
    while (const std::uint8_t* record = walk.Next()) {
        const StaveItem item = StaveItemOf(record);
        if (item != StaveItem::TempoChange && item != StaveItem::Metronome &&
            item != StaveItem::RampStart && item != StaveItem::RampEnd)
            continue;
        // The test uses the measure of the anchor last passed, not the mark's own computed time. A
        // ramp end whose start was filtered out finds no entry in the map and is skipped.
        if (!inFilter(walk.Current().measure))
            continue;
        WalkAnchor next;
        // Without a following anchor there is nothing to interpolate towards, so marks behind the
        // last anchor yield no points.
        if (!walk.PeekNextAnchor(next))
            break;
        int x = 0;
        if (item == StaveItem::RampEnd) {
            const auto startOf = ramps.find(RecordView<ExtenderPartRecord>(record).m_wId);
            if (startOf == ramps.end())
                continue;
            // The line's end is taken from the right edge of the start record's box, not from the
            // end record.
            x = walk.ClampX(RecordView<VovObject>(startOf->second.record).m_rcBox.right);
        } else {
            x = walk.MarkingX(record);
        }
        const ScoreTime time = InterpolateScoreTime(walk.Current(), next, x);
        switch (item) {
        case StaveItem::TempoChange:
            PlaceMarkingPoint(part, time.measure, time.offset, x,
                              GetTempoRecordValue(record, m_nDefault), true, false, nullptr);
            break;
        case StaveItem::Metronome:
            PlaceMarkingPoint(part, time.measure, time.offset, x,
                              MetronomeQuarterTempo(RecordView<MetronomeRecord>(record)), true,
                              false, nullptr);
            break;
        case StaveItem::RampStart:
            ramps[RecordView<ExtenderLineRecord>(record).m_wId] = {time.measure, time.offset, record};
            break;
        default: {
            // The end's offset stands for its measure's length until the walk
            // leaves that measure.
            m_MeasureLengths[time.measure] = time.offset;
            const RampStart& from = ramps[RecordView<ExtenderPartRecord>(record).m_wId];
            AddRamp(part, from.measure, from.offset, from.record, time.measure, time.offset, record,
                    nullptr);
            break;
        }
        }
    }
}

// When creating, the time counts and x is ignored; for display, x counts and the time is ignored.
// On creation, index receives InsertPoint's result, which is -1 when a point at that time was
// overwritten.
int CGrCtBuffer::PlaceMarkingPoint(int part, int measure, std::uint32_t offset, int x, int value,
                                   bool create, bool filterBit, int* index)
{
    const std::uint8_t flags = derivedFlags(kPointKindMarking, part, filterBit);
    if (create) {
        ControllerPoint point;
        point.nMeasure = static_cast<std::int16_t>(measure);
        point.dX = offset;
        point.nValue = static_cast<std::int16_t>(value);
        point.bFlags = flags;
        const int at = InsertPoint(point, true);
        if (index != nullptr)
            *index = at;
        return value;
    }
    if (!m_pCurve)
        return -1;
    m_pCurve->AddPoint(x, value, flags);
    return value;
}

void CGrCtBuffer::AddRamp(int part, int startMeasure, std::uint32_t startOffset,
                          const std::uint8_t* start, int endMeasure, std::uint32_t endOffset,
                          const std::uint8_t* end, int* index)
{
    // Both percentages apply to the tempo in force at the line's start: at 120, 100 and 150
    // percent give 120 and 180. This must be read before the first insertion below, which lands at
    // that very time.
    const int inForce = ValueAt(startMeasure, startOffset);
    const int startPercent = static_cast<std::uint16_t>(RecordView<ExtenderLineRecord>(start).m_nTableValue);
    const int endPercent = static_cast<std::uint16_t>(RecordView<ExtenderPartRecord>(end).m_nTableValue);
    const int startValue = std::max<int>(inForce * startPercent / 100, m_nMinimum);
    const int endValue = std::min<int>(inForce * endPercent / 100, m_nMaximum);
    if (endMeasure < startMeasure)
        return;
    std::int64_t span = 0;
    if (startMeasure == endMeasure) {
        span = static_cast<std::int64_t>(endOffset) - startOffset;
    } else {
        // Adds the rest of the start measure, the measures between and the end offset. From offset
        // 300 in a measure of 400, across another of 400, to offset 200, the span is 100 + 400 +
        // 200 = 700.
        span = static_cast<std::int64_t>(measureLength(startMeasure)) - startOffset;
        for (int measure = startMeasure + 1; measure < endMeasure; ++measure)
            span += measureLength(measure);
        span += endOffset;
    }
    if (span <= 0)
        return;
    const std::uint8_t flags = derivedFlags(kPointKindRamp, part, false);
    // Time is split into ten steps, so the last ramp point lies one step before the end and leaves
    // the end itself to the returning tempo.
    const std::int64_t step = span / kRampPoints;
    ControllerPoint point;
    point.nMeasure = static_cast<std::int16_t>(startMeasure);
    point.dX = startOffset;
    int at = -1;
    for (int j = 0; j < kRampPoints; ++j) {
        if (j > 0) {
            std::int64_t offset = static_cast<std::int64_t>(point.dX) + step;
            // Carried into the next measures by their lengths, never past the
            // line's end measure.
            while (point.nMeasure < endMeasure) {
                // With a step of 70 and a length of 400, offset 370 becomes 440 and is carried to
                // offset 40 of the next measure. An unknown length ends the carrying, which would
                // otherwise run through measures without using up any time.
                const std::uint32_t length = measureLength(point.nMeasure);
                if (length == 0 || offset < length)
                    break;
                offset -= length;
                ++point.nMeasure;
            }
            point.dX = static_cast<std::uint32_t>(offset);
        }
        // Values are split into nine intervals, so that the tenth point reaches the end of the
        // line. A rise from 120 to 180 gives 127 for j = 1 and 180 for j = 9.
        point.nValue = static_cast<std::int16_t>(
            static_cast<int>(j * static_cast<double>(endValue - startValue) / (kRampPoints - 1) + 0.5) +
            startValue);
        point.bFlags = flags;
        at = InsertPoint(point, true);
    }
    // After the line the tempo returns to what it was before it.
    ControllerPoint back;
    back.nMeasure = static_cast<std::int16_t>(endMeasure);
    back.dX = endOffset;
    back.nValue = static_cast<std::int16_t>(inForce);
    // Flagged as a marking, so that buildDisplay does not count it among a line's ramp points.
    back.bFlags = derivedFlags(kPointKindMarking, part, false);
    at = InsertPoint(back, true);
    if (index != nullptr)
        *index = at;
}

// ---- Display --------------------------------------------------------------------

void CGrCtBuffer::buildDisplay()
{
    if (m_lpStave == nullptr || !m_pCurve)
        return;
    int start = WalkStartMeasure(m_lpStave);
    if (start == -1)
        start = m_nFirstBarLn;
    CStaveWalk walk(m_lpStave, start, measureLength(start), m_nLastBarLn, {});
    std::size_t next = static_cast<std::size_t>(std::max(m_nStaveStart, 0));
    const int width = walk.Width();
    // Ticks from the stave's start to a point, from the anchors around it.
    const auto timeOf = [&walk](const ControllerPoint& point) {
        const WalkAnchor& previous = walk.Previous();
        // A point in a later measure than the previous anchor is reached by that anchor's measure
        // length: one measure on, with length 400 and offset 40, lies 440 ticks after the anchor's
        // measure start.
        const std::int64_t start = previous.measureStart +
                                   static_cast<std::int64_t>(point.nMeasure - previous.measure) *
                                       previous.length;
        return start + point.dX;
    };
    const auto placeByTime = [&](const ControllerPoint& point) {
        const WalkAnchor& a = walk.Previous();
        const WalkAnchor& b = walk.Current();
        const std::int64_t t = point.nMeasure == b.measure ? b.measureStart + point.dX : timeOf(point);
        // Drops points outside the two anchors, such as the one ahead of the stave where the scan
        // begins. The caller still moves past them.
        if (t < a.Time() || t > b.Time())
            return;
        // Between x 100 at time 0 and x 180 at time 400, a point at time 100 lands on 100 + 100 *
        // 80 / 400 = 120. Two anchors at one time would divide by zero, so the left x is used.
        const std::int64_t x =
            b.Time() == a.Time() ? a.x : a.x + (t - a.Time()) * (b.x - a.x) / (b.Time() - a.Time());
        if (x >= 0 && x <= width)
            m_pCurve->AddPoint(static_cast<double>(x), point.nValue, point.bFlags);
    };
    // Ramp points placed in a row so far: a line's points go on counting.
    int rampCount = 0;
    // A user point at an anchor's time is placed there; a derived point
    // waits for the marking it came from, unless the walk is past its time.
    const auto passed = [&walk](const ControllerPoint& point) {
        const WalkAnchor& now = walk.Current();
        if (point.nMeasure != now.measure)
            return point.nMeasure < now.measure;
        return point.dX < now.offset || (point.dX == now.offset && PointKind(point) == 0);
    };
    while (const std::uint8_t* record = walk.Next()) {
        const StaveItem item = StaveItemOf(record);
        if (item == StaveItem::Barline || item == StaveItem::Chord || item == StaveItem::StaveEnd) {
            for (; next < m_aPoints.size() && passed(m_aPoints[next]); ++next) {
                placeByTime(m_aPoints[next]);
                rampCount = PointKind(m_aPoints[next]) == kPointKindRamp ? rampCount + 1 : 0;
            }
            continue;
        }
        if (next >= m_aPoints.size())
            continue;
        const ControllerPoint& point = m_aPoints[next];
        if ((item == StaveItem::TempoChange || item == StaveItem::Metronome) && PointKind(point) != 0) {
            m_pCurve->AddPoint(walk.MarkingX(record), point.nValue, point.bFlags);
            ++next;
            rampCount = 0;
        } else if (item == StaveItem::RampStart && PointKind(point) == kPointKindRamp) {
            const SRect& box = RecordView<VovObject>(record).m_rcBox;
            // If four points of the line were already placed by time, the fifth goes to the left
            // edge plus four shares: in a box 200 wide, 80 from the left.
            const int share = (box.right - box.left) / kRampPoints;
            for (; rampCount < kRampPoints && next < m_aPoints.size(); ++next) {
                if (PointKind(m_aPoints[next]) != kPointKindRamp)
                    continue;
                m_pCurve->AddPoint(walk.ClampX(box.left + rampCount * share),
                                   m_aPoints[next].nValue, m_aPoints[next].bFlags);
                ++rampCount;
            }
        }
    }
}

// ---- Return ---------------------------------------------------------------------

void CGrCtBuffer::ApplyCurve(const CGrCtCurve& edited)
{
    if (m_pScore == nullptr || m_lpStave == nullptr)
        return;
    if (!m_pCurve)
        MakeCurve();
    m_pCurve->CopyFrom(edited);
    const auto ofStave = [this](const ControllerPoint& p) {
        return p.nMeasure >= m_nFirstBarLn && p.nMeasure < m_nLastBarLn;
    };
    const auto removedAt = std::find_if(m_aPoints.begin(), m_aPoints.end(), [this](const auto& p) {
        return p.nMeasure >= m_nFirstBarLn;
    });
    // Held as an index because erasing invalidates iterators. It stays right, since the points
    // ahead of it belong to earlier measures and are not removed.
    std::size_t insertAt = static_cast<std::size_t>(removedAt - m_aPoints.begin());
    std::erase_if(m_aPoints, ofStave);

    int start = WalkStartMeasure(m_lpStave);
    if (start == -1)
        start = m_nFirstBarLn;
    CStaveWalk walk(m_lpStave, start, measureLength(start), m_nLastBarLn, {});
    const auto isAnchor = [](const std::uint8_t* record) {
        const StaveItem item = StaveItemOf(record);
        return item == StaveItem::Barline || item == StaveItem::Chord || item == StaveItem::StaveEnd;
    };
    bool walkEnded = false;
    for (const GraphPoint& curvePoint : m_pCurve->Points()) {
        if ((curvePoint.flags & kPointKindMask) != kPointKindUser)
            continue;
        // Moves on to the first anchor at or beyond the point, so that the previous and current
        // anchors enclose it. Several points between the same two anchors need no further step.
        while (!walkEnded && walk.Current().x < curvePoint.x) {
            const std::uint8_t* record = walk.Next();
            while (record != nullptr && !isAnchor(record))
                record = walk.Next();
            walkEnded = record == nullptr;
        }
        const int x = static_cast<int>(curvePoint.x + 0.5);
        if (walk.Current().x < curvePoint.x || x < walk.Previous().x || x > walk.Current().x)
            continue;
        const ScoreTime time = InterpolateScoreTime(walk.Previous(), walk.Current(), x);
        ControllerPoint point;
        point.nMeasure = static_cast<std::int16_t>(time.measure);
        point.dX = time.offset;
        point.nValue = static_cast<std::int16_t>(curvePoint.value);
        // The edited mark only decides between two points at one time and is not kept in the
        // buffer.
        point.bFlags = static_cast<std::uint8_t>(curvePoint.flags & ~kPointEdited);
        // No two points may share a time. The neighbour after the insert position may belong to
        // the measure following the stave; the one before may have just come from this curve. An
        // edited point overwrites the one found, an unedited one is dropped.
        ControllerPoint* same = nullptr;
        if (insertAt < m_aPoints.size() && SameTime(m_aPoints[insertAt], point))
            same = &m_aPoints[insertAt];
        else if (insertAt > 0 && SameTime(m_aPoints[insertAt - 1], point))
            same = &m_aPoints[insertAt - 1];
        if (same != nullptr) {
            if ((curvePoint.flags & kPointEdited) != 0) {
                same->nValue = point.nValue;
                same->bFlags = point.bFlags;
            }
            continue;
        }
        m_aPoints.insert(m_aPoints.begin() + static_cast<std::ptrdiff_t>(insertAt), point);
        ++insertAt;
    }
    // The points were changed directly in the vector, so the measure index has to be made anew.
    IndexMeasures();
    PackPoints();
    m_pCurve->RemoveAll();
    // The stave is let go at the end, so showing it again takes a new BindStave, which builds a
    // fresh curve.
    UnbindStave();
}

void CGrCtBuffer::RebuildStaveRange(std::uint8_t* stave, int part, int cursor, int first, int end,
                                    bool filterBit)
{
    if (stave == nullptr)
        return;
    int staveFirst = -1;
    int staveLast = -1;
    bool hasRamp = false;
    GetStaveMeasureRange(stave, &staveFirst, &staveLast, &hasRamp);
    if (hasRamp) {
        // A line's points span the stave: its measures are made whole.
        first = staveFirst;
        end = staveLast;
    }
    // The old derived points must go before new ones are made, or AddRamp could read its base
    // tempo from a leftover ramp. User points stay, and as derived points are not stored, the
    // block needs no packing.
    PurgePoints(first, end, true, part, filterBit);
    BuildFromStave(stave, cursor, true, first, end);
    IndexMeasures();
}
