/*
 * Turns the record stream of a stave block into musical time. Records lie back to back and are
 * stepped over by their own size; a size of 0 stops a scan, which would otherwise loop forever.
 * CStaveWalk moves its state at barlines, chords and the stave end, and PeekNextAnchor works out
 * the following anchor by the same rules. InterpolateScoreTime then gives an x between two anchors
 * its measure and offset. A walk needs its start measure beforehand, which WalkStartMeasure finds.
 */
#include "tempo_walk.h"

#include "store/records/record_view.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// A "temp" record's tempo is clamped into this range (beats per minute).
constexpr int kTempoRecordLow = 20;
constexpr int kTempoRecordHigh = 400;

const std::uint32_t kBarl = TagValue("barl");
const std::uint32_t kVrte = TagValue("vrte");
const std::uint32_t kSend = TagValue("send");
const std::uint32_t kTemp = TagValue("temp");
const std::uint32_t kTemk = TagValue("temk");
const std::uint32_t kRitt = TagValue("ritt");
const std::uint32_t kAcct = TagValue("acct");
const std::uint32_t kRitEnd = TagValue("rit^");
const std::uint32_t kAccEnd = TagValue("acc^");

const std::uint8_t* streamOf(const std::uint8_t* stave)
{
    // The cast only satisfies the accessor's parameter type; the result is const again, so the
    // walk cannot write to the stave.
    return StaveStreamOf(const_cast<std::uint8_t*>(stave));
}

int streamBytes(const std::uint8_t* stave)
{
    return StaveHeaderOf(const_cast<std::uint8_t*>(stave))->m_nUsed;
}

int barlineNumber(const std::uint8_t* record)
{
    // The number may be negative or 0: users take its absolute value, and 0 marks a barline that
    // is not counted.
    return RecordView<BarlineRecord>(record).m_nMeasure;
}

} // namespace

StaveItem StaveItemOf(const std::uint8_t* record)
{
    std::uint32_t tag;
    // Copied rather than read through a cast pointer, because a record in a byte stream need not
    // be aligned for a 32-bit read.
    std::memcpy(&tag, record, 4);
    if (tag == kBarl)
        return StaveItem::Barline;
    if (tag == kVrte)
        return StaveItem::Chord;
    if (tag == kSend)
        return StaveItem::StaveEnd;
    if (tag == kTemp)
        return StaveItem::TempoChange;
    if (tag == kTemk)
        return StaveItem::Metronome;
    if (tag == kRitt || tag == kAcct)
        return StaveItem::RampStart;
    if (tag == kRitEnd || tag == kAccEnd)
        return StaveItem::RampEnd;
    return StaveItem::Other;
}

int StaveWidthOf(const std::uint8_t* stave)
{
    const SRect& staff = StaveHeaderOf(const_cast<std::uint8_t*>(stave))->m_rcStaff;
    return staff.right - staff.left;
}

void GetStaveMeasureRange(const std::uint8_t* stave, int* first, int* last, bool* hasRamp)
{
    int firstMeasure = -1;
    int lastMeasure = -1;
    bool ramp = false;
    bool opensWithChord = false;
    bool chordAfterLast = false;
    const std::uint8_t* stream = streamOf(stave);
    const int end = streamBytes(stave);
    for (int at = 0; at < end;) {
        const std::uint8_t* record = stream + at;
        const int size = RecordSizeOf(record);
        if (size == 0)
            break;
        switch (StaveItemOf(record)) {
        case StaveItem::Barline: {
            const int number = barlineNumber(record);
            // An uncounted barline leaves chordAfterLast as it is, since the measure before it is
            // still open.
            if (number != 0) {
                lastMeasure = std::abs(number);
                if (firstMeasure == -1)
                    firstMeasure = lastMeasure;
                chordAfterLast = false;
            }
            break;
        }
        case StaveItem::Chord:
            chordAfterLast = true;
            if (firstMeasure == -1)
                opensWithChord = true;
            break;
        case StaveItem::RampStart:
            ramp = true;
            break;
        default:
            break;
        }
        at += size;
    }
    if (opensWithChord)
        --firstMeasure; // no barline at all: -2
    // A chord after the last counted barline means its measure is still running, so the stave ends
    // where the next one begins: chord, barline 5, chord gives first 4 and last 6. With barline 6
    // closing the stave, last is 6 as well.
    if (chordAfterLast)
        ++lastMeasure;
    if (first != nullptr)
        *first = firstMeasure;
    if (last != nullptr)
        *last = lastMeasure;
    if (hasRamp != nullptr)
        *hasRamp = ramp;
}

int GetTempoRecordValue(const std::uint8_t* record, int /*fallback*/)
{
    // The fallback plays no part: a stored 10 gives 20 and a stored 500 gives 400.
    return std::clamp(static_cast<int>(RecordView<TempoWordRecord>(record).m_nBpm), kTempoRecordLow,
                      kTempoRecordHigh);
}

ScoreTime InterpolateScoreTime(const WalkAnchor& a, const WalkAnchor& b, int x)
{
    // An x left of anchor a counts as a itself; an x right of b is not held back and runs on at
    // the same rate.
    const std::int64_t m = std::max(x - a.x, 0);
    const std::int64_t width = b.x - a.x;
    const std::int64_t half = width / 2;
    // When b is not later than a, or both share one x, there is nothing to spread over the width,
    // and a zero width would divide by zero below.
    if (b.measure < a.measure || (b.measure == a.measure && b.offset <= a.offset) || width == 0)
        return {a.measure, a.offset};
    if (a.measure == b.measure) {
        const std::int64_t span = static_cast<std::int64_t>(b.offset) - a.offset;
        // Adding half the width rounds to the nearest tick: offsets 0 and 96 at x 100 and 200 give
        // (96 * 50 + 50) / 100 = 48 for x 150.
        return {a.measure, static_cast<std::uint32_t>((span * m + half) / width + a.offset)};
    }
    // The length divides below, so an unknown one falls back to a's time.
    if (a.length == 0)
        return {a.measure, a.offset};
    // Across a barline the sum runs in ticks from the stave's start and is then split by a's
    // measure length. From measure 3, offset 192 of 384, to the start of measure 4, the halfway x
    // gives tick 288, which is measure 3, offset 288; b's own x gives 384, which is measure 4,
    // offset 0.
    const std::int64_t t = a.Time() + ((b.Time() - a.Time()) * m + half) / width;
    const auto r = static_cast<std::uint64_t>(t - a.measureStart);
    return {a.measure + static_cast<int>(r / a.length), static_cast<std::uint32_t>(r % a.length)};
}

int WalkStartMeasure(const std::uint8_t* stave)
{
    const std::uint8_t* stream = streamOf(stave);
    const int end = streamBytes(stave);
    const int beginSize = end > 0 ? RecordSizeOf(stream) : 0;
    if (beginSize == 0)
        return -1;
    const bool opensWithBarline =
        beginSize < end && StaveItemOf(stream + beginSize) == StaveItem::Barline;
    for (int at = beginSize; at < end;) {
        const std::uint8_t* record = stream + at;
        const int size = RecordSizeOf(record);
        if (size == 0)
            break;
        if (StaveItemOf(record) == StaveItem::Barline && barlineNumber(record) != 0) {
            const int number = std::abs(barlineNumber(record));
            // A barline right after the begin record opens the measure it numbers; otherwise the
            // music before it belongs to the measure before. Barline 5 gives 5 in the first case
            // and 4 in the second.
            return opensWithBarline ? number : number - 1;
        }
        at += size;
    }
    return -1;
}

CStaveWalk::CStaveWalk(const std::uint8_t* stave, int startMeasure, std::uint32_t startLength,
                       int lastMeasure, std::function<void(int, std::uint32_t)> leaving)
    : m_pStream(streamOf(stave)), m_nEnd(streamBytes(stave)), m_nAt(0),
      m_nWidth(StaveWidthOf(stave)), m_nLastMeasure(lastMeasure), m_Leaving(std::move(leaving))
{
    m_Current.measure = startMeasure;
    m_Current.length = startLength;
    // Until the first anchor both states stand at x 0 and tick 0, so Previous() can be used at
    // once.
    m_Previous = m_Current;
    // The begin record is no part of the walk.
    if (m_nEnd <= 0 || RecordSizeOf(m_pStream) == 0)
        m_bEnded = true;
}

WalkAnchor CStaveWalk::movedTo(const WalkAnchor& from, const std::uint8_t* record,
                               StaveItem item) const
{
    // Works on a copy, which lets Next store the result while PeekNextAnchor only looks at it.
    WalkAnchor to = from;
    const SRect& box = RecordView<VovObject>(record).m_rcBox;
    // An anchor stands at the middle of its box, but not beyond the stave's right edge: a box from
    // 90 to 110 gives 100.
    to.x = std::min((box.left + box.right) / 2, m_nWidth);
    if (item == StaveItem::Chord) {
        // A chord moves only x and the offset; measure, start and length stay those of the measure
        // it is in.
        to.offset = static_cast<std::uint32_t>(RecordView<ChordRecord>(record).m_nTime);
        return to;
    }
    int number = item == StaveItem::Barline ? std::abs(barlineNumber(record)) : m_nLastMeasure;
    if (number == 0)
        number = from.measure; // an uncounted barline starts no measure
    to.offset = 0;
    // Skipped measures are taken to be as long as the one being left: from measure 3 with length
    // 384, barline 5 adds 768 ticks. A number that does not rise adds nothing.
    if (number > from.measure)
        to.measureStart += static_cast<std::int64_t>(number - from.measure) * from.length;
    to.measure = number;
    // The stave end has no length of its own and keeps the previous one.
    if (item == StaveItem::Barline)
        to.length = static_cast<std::uint32_t>(RecordView<BarlineRecord>(record).m_nMeasureTicks);
    return to;
}

const std::uint8_t* CStaveWalk::Next()
{
    if (m_bEnded)
        return nullptr;
    // The first call steps over the begin record, as m_nAt starts at 0.
    m_nAt += RecordSizeOf(m_pStream + m_nAt);
    if (m_nAt >= m_nEnd || RecordSizeOf(m_pStream + m_nAt) == 0) {
        m_bEnded = true;
        return nullptr;
    }
    const std::uint8_t* record = m_pStream + m_nAt;
    const StaveItem item = StaveItemOf(record);
    if (item == StaveItem::Barline || item == StaveItem::StaveEnd || item == StaveItem::Chord) {
        // Must come before the state moves, so that it reports the measure being left. A chord
        // leaves no measure and reports nothing.
        if (item != StaveItem::Chord && m_Leaving)
            m_Leaving(m_Current.measure, m_Current.length);
        m_Previous = m_Current;
        m_Current = movedTo(m_Current, record, item);
        // A barline tells its measure's length as the walk enters it, so
        // that marks before the next barline know it too.
        if (item == StaveItem::Barline && m_Leaving)
            m_Leaving(m_Current.measure, m_Current.length);
    }
    // The stave end itself is still returned; the call after it gives null.
    if (item == StaveItem::StaveEnd)
        m_bEnded = true;
    return record;
}

bool CStaveWalk::PeekNextAnchor(WalkAnchor& next) const
{
    if (m_bEnded)
        return false;
    for (int at = m_nAt + RecordSizeOf(m_pStream + m_nAt); at < m_nEnd;) {
        const std::uint8_t* record = m_pStream + at;
        const int size = RecordSizeOf(record);
        if (size == 0)
            return false;
        const StaveItem item = StaveItemOf(record);
        if (item == StaveItem::Barline || item == StaveItem::StaveEnd || item == StaveItem::Chord) {
            // Starts from the same state Next will start from, so both agree, but m_Leaving is not
            // called.
            next = movedTo(m_Current, record, item);
            return true;
        }
        at += size;
    }
    return false;
}

int CStaveWalk::ClampX(int x) const
{
    // std::clamp needs its low bound not above the high one, so a negative width is treated as 0.
    return std::clamp(x, 0, std::max(m_nWidth, 0));
}

int CStaveWalk::MarkingX(const std::uint8_t* record) const
{
    return ClampX(RecordView<VovObject>(record).m_rcBox.left);
}
