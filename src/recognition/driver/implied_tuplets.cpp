#include "recognition/driver/implied_tuplets.h"

#include "editops/stem_group_records.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace
{

// Units of time: 1/210 of a tick, a whole note 384 ticks, so that every
// tuplet divides exactly (as the MIDI conversion counts).
constexpr int kUnitsPerTick = 210;
constexpr int kWholeTicks = 384;
// Value codes: 2 a whole note, one more a halving; past this no value is read.
constexpr int kValueBase = 1536;
constexpr int kLongestValue = 1;
constexpr int kShortestValue = 8;
constexpr int kValueMask = 0x7F;
constexpr int kMultiMeasureBit = 0x80;
constexpr int kDotsMask = 0x0F;
constexpr int kHeadsShift = 4;
// An implied tuplet is written one and a half times as long as the beat (or
// half beat) it fills: three eighths in a quarter, six sixteenths in a
// quarter, three sixteenths in an eighth.
constexpr int kTupletActual = 3;
constexpr int kTupletNormal = 2;
// The units an implied tuplet may fill: the beat, then half a beat.
constexpr int kUnitDivisions[] = {1, 2};
// Rests right before or after a beam group that may join its tuplet (the
// sextuplets of an accompaniment often open with a sixteenth rest).
constexpr int kRestsBesideGroup = 2;
// Tuplets one beam group may hold side by side (twelve sixteenths beamed as
// two sextuplets).
constexpr int kTupletsPerGroup = 2;
// A time signature whose numerator is a multiple of three above three over
// eighths or shorter counts dotted beats; groups there are no triplets.
constexpr int kCompoundBeats = 3;
constexpr int kCompoundDenominator = 8;
// The time signature's numerator 0 is a symbol: C (4/4) or cut time (2/2),
// its numerator then the denominator byte.
constexpr int kSymbolNumerator = 0;
// The most chords of a measure read: the MIDI conversion's measure holds 64.
constexpr std::size_t kMeasureChords = 64;

int UnitsOfValue(int value, int dots)
{
    const int base = (kValueBase >> value) * kUnitsPerTick;
    int units = 0;
    for (int d = 0; d <= dots; ++d)
        units += base >> d;
    return units;
}

// A candidate run: events first..last written q spans of 3/2 of `unit`.
struct Candidate {
    int first = 0;
    int last = 0;
    int unit = 0;
    int spans = 1;
};

class CTupletSearch
{
public:
    CTupletSearch(const std::vector<MeasureEvent>& events, int measure, int beat)
        : m_Events(events), m_nMeasure(measure)
    {
        collectCandidates(beat);
    }

    std::vector<ImpliedTuplet> Find()
    {
        if (!search(0, 0))
            return {};
        std::vector<ImpliedTuplet> tuplets;
        for (const Candidate& c : m_Chosen)
            split(c, tuplets);
        return tuplets;
    }

private:
    void collectCandidates(int beat)
    {
        const int n = static_cast<int>(m_Events.size());
        const auto free = [&](int i) { return !m_Events[static_cast<std::size_t>(i)].inTuplet; };
        const auto restAt = [&](int i) {
            return i >= 0 && i < n && free(i) && m_Events[static_cast<std::size_t>(i)].rest;
        };
        for (int g0 = 0; g0 < n;) {
            const int beam = m_Events[static_cast<std::size_t>(g0)].beam;
            int g1 = g0;
            while (g1 + 1 < n && m_Events[static_cast<std::size_t>(g1 + 1)].beam == beam)
                ++g1;
            bool usable = beam != 0;
            for (int i = g0; i <= g1; ++i)
                usable = usable && free(i);
            for (int before = 0; usable && before <= kRestsBesideGroup; ++before) {
                if (before > 0 && !restAt(g0 - before))
                    break;
                addAround(g0 - before, g1, beat, restAt);
            }
            g0 = g1 + 1;
        }
    }

    template <typename RestAt>
    void addAround(int first, int groupLast, int beat, const RestAt& restAt)
    {
        for (int after = 0; after <= kRestsBesideGroup; ++after) {
            const int last = groupLast + after;
            if (after > 0 && !restAt(last))
                return;
            // Printed without a number, a group is plain to read only when
            // its chords are all of one value (a beam group of sixteenths
            // and eighths that overflows is misread, not a tuplet).
            const int value = m_Events[static_cast<std::size_t>(first)].written;
            int written = 0;
            for (int i = first; i <= last; ++i) {
                if (m_Events[static_cast<std::size_t>(i)].written != value)
                    return;
                written += value;
            }
            for (int division : kUnitDivisions) {
                const int unit = beat / division;
                if (unit * division != beat || (unit * kTupletActual) % kTupletNormal != 0)
                    continue;
                const int span = unit * kTupletActual / kTupletNormal;
                for (int spans = 1; spans <= kTupletsPerGroup; ++spans)
                    if (written == spans * span && splits(first, last, span))
                        m_Candidates.push_back({first, last, unit, spans});
            }
        }
    }

    // Whether the events' written values reach every multiple of `span`
    // exactly, so that each tuplet holds whole chords.
    bool splits(int first, int last, int span) const
    {
        int written = 0;
        for (int i = first; i <= last; ++i) {
            const int before = written;
            written += m_Events[static_cast<std::size_t>(i)].written;
            if (before / span != (written - 1) / span && written % span != 0)
                return false;
        }
        return true;
    }

    // Depth first from event i at time t: tuplets first, then the event as
    // written; failures remembered so that each state is tried once.
    bool search(int i, int t)
    {
        if (t > m_nMeasure)
            return false;
        if (i == static_cast<int>(m_Events.size()))
            return t == m_nMeasure;
        if (!m_Failed.insert({i, t}).second)
            return false;
        for (const Candidate& c : m_Candidates) {
            if (c.first != i || t % c.unit != 0)
                continue;
            m_Chosen.push_back(c);
            if (search(c.last + 1, t + c.spans * c.unit))
                return true;
            m_Chosen.pop_back();
        }
        return search(i + 1, t + m_Events[static_cast<std::size_t>(i)].played);
    }

    // A chosen run as its tuplets, each of one span: the ratio counts the
    // run's shortest value (six sixteenths 6:4), or 3:2 when that does not
    // divide it.
    void split(const Candidate& c, std::vector<ImpliedTuplet>& tuplets) const
    {
        const int span = c.unit * kTupletActual / kTupletNormal;
        int written = 0;
        int first = c.first;
        for (int i = c.first; i <= c.last; ++i) {
            written += m_Events[static_cast<std::size_t>(i)].written;
            if (written % span != 0)
                continue;
            int shortest = span;
            for (int k = first; k <= i; ++k)
                shortest = std::min(shortest, m_Events[static_cast<std::size_t>(k)].written);
            ImpliedTuplet tuplet{first, i, kTupletActual, kTupletNormal};
            if (span % shortest == 0 && (span / shortest) % kTupletActual == 0) {
                tuplet.actual = span / shortest;
                tuplet.normal = tuplet.actual * kTupletNormal / kTupletActual;
            }
            tuplets.push_back(tuplet);
            first = i + 1;
        }
    }

    const std::vector<MeasureEvent>& m_Events;
    int m_nMeasure;
    std::vector<Candidate> m_Candidates;
    std::vector<Candidate> m_Chosen;
    std::set<std::pair<int, int>> m_Failed;
};

// A measure of one stave being read: its chords' first stems and events;
// a measure that is not one plain voice is left as it is.
struct MeasureReading {
    std::vector<int> stems; // offset of each event's stem
    std::vector<SRect> boxes;
    std::vector<MeasureEvent> events;
    bool plain = true;
    bool grace = false; // the current chord is a grace chord
    int stemsOfChord = 0;
};

// A tuplet to insert on a stave, its members' stem offsets in order.
struct PendingTuplet {
    std::vector<int> stems;
    SRect box{};
    int actual = 0;
    int normal = 0;
};

class CStaveTuplets
{
public:
    CStaveTuplets(ScoreContext* context, int numerator, int denominator)
        : m_pContext(context), m_nNumerator(numerator), m_nDenominator(denominator)
    {
    }

    int Numerator() const { return m_nNumerator; }
    int Denominator() const { return m_nDenominator; }

    // Reads the selected stave of cursor 0 and inserts its implied tuplets;
    // how many.
    int Run()
    {
        const StaveHeader* header = GetStaveHeader(m_pContext, 0);
        if (header == nullptr)
            return 0;
        const std::uint8_t* stream = GetObjectStream(m_pContext, 0);
        for (int at = 0; at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
             at += RecordSizeOf(stream + at))
            read(stream + at, at);
        endMeasure();
        int made = 0;
        for (auto t = m_Pending.rbegin(); t != m_Pending.rend(); ++t) {
            const int tuplet = InsertTupletOnStems(m_pContext, t->stems, t->box, t->actual, t->normal);
            if (tuplet < 0)
                continue;
            // The page prints no number over the group.
            RecordView<TupletRecord>(GetObjectStream(m_pContext, 0) + tuplet).m_Header.m_bFlags |=
                kObjHidden;
            ++made;
        }
        return made;
    }

private:
    void read(const std::uint8_t* record, int at)
    {
        MeasureReading& m = m_Measure;
        switch (GetObjectType(record)) {
        case OT_BARL:
            endMeasure();
            break;
        case OT_TMSG: {
            const TimeSignatureRecord& time = RecordView<TimeSignatureRecord>(record);
            m_nNumerator =
                time.m_bNumerator == kSymbolNumerator ? time.m_bDenominator : time.m_bNumerator;
            m_nDenominator = time.m_bDenominator;
            break;
        }
        case OT_VRTE:
        case OT_GRCN:
            m.grace = GetObjectType(record) == OT_GRCN;
            m.stemsOfChord = 0;
            break;
        case OT_STEM: {
            if (m.grace)
                break;
            if (++m.stemsOfChord > 1) {
                m.plain = false;
                break;
            }
            const StemRecord& stem = RecordView<StemRecord>(record);
            const int value = stem.m_bValue & kValueMask;
            if ((stem.m_bValue & kMultiMeasureBit) != 0 || value < kLongestValue ||
                value > kShortestValue) {
                m.plain = false;
                break;
            }
            MeasureEvent event;
            event.written = UnitsOfValue(value, stem.m_bDots & kDotsMask);
            event.played = event.written;
            event.rest = (stem.m_bShape >> kHeadsShift) == 0;
            m.events.push_back(event);
            m.stems.push_back(at);
            m.boxes.push_back(stem.m_Header.m_rcBox);
            break;
        }
        case OT_BEAM:
        case OT_BEAM_PART:
            if (!m.grace && m.stemsOfChord == 1 && !m.events.empty())
                m.events.back().beam = GetStemGroupId(m_pContext, 0, at);
            break;
        case OT_TUPL:
        case OT_TUPL_PART: {
            if (m.grace || m.stemsOfChord != 1 || m.events.empty())
                break;
            const std::uint8_t* ratio = GetObjectType(record) == OT_TUPL
                                            ? RecordView<TupletRecord>(record).m_abRatio
                                            : RecordView<TupletPartRecord>(record).m_abRatio;
            MeasureEvent& event = m.events.back();
            event.inTuplet = true;
            if (ratio[0] != 0)
                event.played = event.played * ratio[1] / ratio[0];
            break;
        }
        default:
            break;
        }
    }

    void endMeasure()
    {
        MeasureReading m = std::move(m_Measure);
        m_Measure = {};
        if (!m.plain || m.events.empty() || m.events.size() > kMeasureChords ||
            m_nNumerator <= 0 || m_nDenominator <= 0 || kWholeTicks % m_nDenominator != 0)
            return;
        if (m_nNumerator % kCompoundBeats == 0 && m_nNumerator > kCompoundBeats &&
            m_nDenominator >= kCompoundDenominator)
            return;
        const int beat = kWholeTicks / m_nDenominator * kUnitsPerTick;
        for (const ImpliedTuplet& t : FindImpliedTuplets(m.events, m_nNumerator * beat, beat)) {
            PendingTuplet pending;
            pending.actual = t.actual;
            pending.normal = t.normal;
            pending.box = m.boxes[static_cast<std::size_t>(t.first)];
            for (int i = t.first; i <= t.last; ++i) {
                const SRect& box = m.boxes[static_cast<std::size_t>(i)];
                pending.stems.push_back(m.stems[static_cast<std::size_t>(i)]);
                pending.box = {std::min(pending.box.left, box.left),
                               std::min(pending.box.top, box.top),
                               std::max(pending.box.right, box.right),
                               std::max(pending.box.bottom, box.bottom)};
            }
            m_Pending.push_back(std::move(pending));
        }
    }

    ScoreContext* m_pContext;
    int m_nNumerator;
    int m_nDenominator;
    MeasureReading m_Measure;
    std::vector<PendingTuplet> m_Pending;
};

} // namespace

std::vector<ImpliedTuplet> FindImpliedTuplets(const std::vector<MeasureEvent>& events,
                                              int measureUnits, int beatUnits)
{
    int played = 0;
    for (const MeasureEvent& e : events)
        played += e.played;
    if (played <= measureUnits || beatUnits <= 0)
        return {};
    return CTupletSearch(events, measureUnits, beatUnits).Find();
}

int ImplyTuplets(ScoreContext* context, int scorePart)
{
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, scorePart) == 0)
        return 0;
    // The time in force runs on from system to system (and page to page);
    // a line without a time signature keeps the one before.
    int numerator = 0;
    int denominator = 0;
    int made = 0;
    for (int p = 0; SelectPage(context, 0, p) != 0; ++p) {
        for (int y = 0; SelectSystem(context, 0, y) != 0; ++y) {
            int nextNumerator = numerator;
            int nextDenominator = denominator;
            for (int s = 0; SelectStave(context, 0, s) != 0; ++s) {
                CStaveTuplets stave(context, numerator, denominator);
                made += stave.Run();
                if (s == 0) {
                    nextNumerator = stave.Numerator();
                    nextDenominator = stave.Denominator();
                }
                UnselectStave(context, 0);
            }
            numerator = nextNumerator;
            denominator = nextDenominator;
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    ResetCursor(context, 0);
    return made;
}
