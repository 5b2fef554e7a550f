#pragma once
// The bridge between a stave's graphic positions and musical time: a walk
// over the stave's records that knows, at every anchor (barline, chord,
// stave end), the measure, the offset in it and the ticks from the stave's
// start, so that an x between two anchors has a time and a time an x.
//
// Times are the song's ticks, 384 per whole note: the unit of a barline's
// measure length and of a chord's offset.

#include <cstdint>
#include <functional>

// What the walk makes of a record.
enum class StaveItem {
    Other,
    Barline,
    Chord,
    StaveEnd,
    TempoChange, // "temp"
    Metronome,   // "temk"
    RampStart,   // "ritt", "acct"
    RampEnd,     // "rit^", "acc^"
};

StaveItem StaveItemOf(const std::uint8_t* record);

// The first and last measure of a stave block (last: the measure at its
// end), -1 when unknown; `hasRamp` when a ritardando or accelerando starts
// on it.
void GetStaveMeasureRange(const std::uint8_t* stave, int* first, int* last, bool* hasRamp);
// The tempo of a "temp" record clamped to 20..400.
int GetTempoRecordValue(const std::uint8_t* record, int fallback);
// The width of the stave block's staff, the x range of its records.
int StaveWidthOf(const std::uint8_t* stave);

// The walk's state at one anchor.
struct WalkAnchor {
    int measure = 0;
    std::uint32_t offset = 0;     // of the anchor in its measure
    std::int64_t measureStart = 0; // ticks from the stave's start to the measure's
    std::uint32_t length = 0;      // of the measure
    int x = 0;

    std::int64_t Time() const { return measureStart + offset; }
};

struct ScoreTime {
    int measure = 0;
    std::uint32_t offset = 0;
};

// The time of x between anchor a and the next anchor b.
ScoreTime InterpolateScoreTime(const WalkAnchor& a, const WalkAnchor& b, int x);

// A walk over a stave block's records after its begin record. Anchors move
// the state; the records in between are handed to the caller as they come.
class CStaveWalk
{
public:
    // `lastMeasure` numbers the stave end; `leaving` hears the length of
    // every measure the walk leaves or enters at a barline (may be empty).
    CStaveWalk(const std::uint8_t* stave, int startMeasure, std::uint32_t startLength,
               int lastMeasure, std::function<void(int measure, std::uint32_t length)> leaving);

    // The next record, null at the end of the stream; an anchor has moved
    // the state already.
    const std::uint8_t* Next();
    // The state the next anchor after the current record will give, without
    // moving; false when the stream ends before one.
    bool PeekNextAnchor(WalkAnchor& next) const;
    // The x of a marking: its box's left clamped into the stave.
    int MarkingX(const std::uint8_t* record) const;
    int ClampX(int x) const;

    const WalkAnchor& Previous() const { return m_Previous; }
    const WalkAnchor& Current() const { return m_Current; }
    int Width() const { return m_nWidth; }

private:
    WalkAnchor movedTo(const WalkAnchor& from, const std::uint8_t* record, StaveItem item) const;

    const std::uint8_t* m_pStream;
    int m_nEnd;  // bytes of the stream
    int m_nAt;   // offset of the current record
    int m_nWidth;
    int m_nLastMeasure;
    std::function<void(int, std::uint32_t)> m_Leaving;
    WalkAnchor m_Previous;
    WalkAnchor m_Current;
    bool m_bEnded = false;
};

// The measure the walks of a stave start at: its first barline's number, one
// less when the record after the begin record is not a barline; -1 for a
// stave without barlines.
int WalkStartMeasure(const std::uint8_t* stave);
