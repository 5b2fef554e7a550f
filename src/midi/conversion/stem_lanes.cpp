#include "midi/conversion/stem_lanes.h"

#include "midi/conversion/playback_options.h"
#include "store/records/record_view.h"

#include <algorithm>
#include <array>

namespace
{

constexpr std::uint32_t kSides = kSlotUpperSide | kSlotLowerSide;
constexpr std::uint32_t kBeamed = kSlotHasBeam | kSlotHasBeamPart;
constexpr std::uint8_t kBeamsLeft = 0xF0;  // stem byte 20: beams toward the previous stem
constexpr std::uint8_t kBeamsRight = 0x0F; // stem byte 20: beams toward the next stem

const StemRecord& recordOf(const std::uint8_t* stream, const StemSlot& slot)
{
    return StemView(stream + slot.stemOffset);
}

bool beamsFromLeft(const StemRecord& stem)
{
    return (stem.m_bShape & kStemBeamed) != 0 && (stem.m_bBeams & kBeamsLeft) != 0;
}

bool beamsToRight(const StemRecord& stem)
{
    return (stem.m_bShape & kStemBeamed) != 0 && (stem.m_bBeams & kBeamsRight) != 0;
}

bool hasNotes(const StemSlot& slot)
{
    return (slot.flags & kSlotRest) == 0;
}

bool hasTuplet(const StemSlot& slot, std::int16_t id)
{
    for (int n = 0; n < slot.tupletCount; ++n)
        if (slot.tuplets[static_cast<std::size_t>(n)].id == id)
            return true;
    return false;
}

// Every tuplet S continues is one Q is in, and every tuplet Q goes on with
// is one S is in.
bool tupletsAgree(const StemSlot& s, const StemSlot& q)
{
    for (int n = 0; n < s.tupletCount; ++n) {
        const TupletReference& reference = s.tuplets[static_cast<std::size_t>(n)];
        if ((reference.kind & kTupletRefStart) == 0 && !hasTuplet(q, reference.id))
            return false;
    }
    for (int n = 0; n < q.tupletCount; ++n) {
        const TupletReference& reference = q.tuplets[static_cast<std::size_t>(n)];
        if ((reference.kind & kTupletRefEdge) == 0 && !hasTuplet(s, reference.id))
            return false;
    }
    return true;
}

// Neither stem is marked up or down and the stem boxes lie apart by more
// than three quarters of the smaller: different voices.
bool boxesOverlapEnough(const StemRecord& q, const StemRecord& s)
{
    const SRect& a = q.m_Header.m_rcBox;
    const SRect& b = s.m_Header.m_rcBox;
    const int heightA = a.bottom - a.top;
    const int heightB = b.bottom - b.top;
    if (heightA <= 0 || heightB <= 0)
        return true;
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return 4 * overlap >= std::min(heightA, heightB);
}

int firstTimedColumn(const MeasureBuffer& buffer)
{
    for (int c = 0; c < buffer.header.columnCount; ++c)
        if (buffer.columns[static_cast<std::size_t>(c)].grace == 0)
            return c;
    return -1;
}

// Order of step 5: a stem higher on the staff first; overlapping boxes by
// beam side (upper first), then direction (up first), then the smaller sum
// of top and bottom.
bool comesFirst(const std::uint8_t* stream, const StemSlot& a, const StemSlot& b)
{
    const SRect& boxA = recordOf(stream, a).m_Header.m_rcBox;
    const SRect& boxB = recordOf(stream, b).m_Header.m_rcBox;
    if (boxA.bottom <= boxB.top)
        return true;
    if (boxB.bottom <= boxA.top)
        return false;
    const auto side = [](const StemSlot& slot) {
        return (slot.flags & kSlotUpperSide) != 0 ? 0 : (slot.flags & kSlotLowerSide) != 0 ? 2 : 1;
    };
    const auto direction = [](const StemSlot& slot) {
        return (slot.flags & kSlotStemUp) != 0 ? 0 : (slot.flags & kSlotStemDown) != 0 ? 2 : 1;
    };
    if (side(a) != side(b))
        return side(a) < side(b);
    if (direction(a) != direction(b))
        return direction(a) < direction(b);
    return boxA.top + boxA.bottom < boxB.top + boxB.bottom;
}

struct Entry {
    int source = 0; // the slot of the column that holds the stem
    int from = 0;   // the slot it stands in, in the order of step 5
    int lane = -1;  // the lane it takes; -1 none yet
    bool pinned = false;
};

} // namespace

bool StemFitsLane(MeasureBuffer& buffer, const std::uint8_t* stream, int index, StemSlot& stem,
                  int slot, int lane, bool quick, bool singleVoice)
{
    const ChordColumn& column = buffer.columns[static_cast<std::size_t>(index)];
    StemSlot* q = nullptr;
    StemSlot* r = nullptr;
    for (int c = index - 1; c >= 0 && r == nullptr; --c) {
        ChordColumn& earlier = buffer.columns[static_cast<std::size_t>(c)];
        if ((earlier.grace != 0) != (column.grace != 0))
            continue;
        StemSlot& candidate = earlier.stems[static_cast<std::size_t>(lane)];
        if (candidate.stemOffset == 0)
            continue;
        if (q == nullptr)
            q = &candidate;
        if (hasNotes(candidate))
            r = &candidate;
    }
    const StemRecord& s = recordOf(stream, stem);
    const bool sLeft = beamsFromLeft(s);
    const bool rRight = r != nullptr && beamsToRight(recordOf(stream, *r));
    const std::uint32_t sSides = stem.flags & kSides;
    const std::uint32_t rSides = r != nullptr ? r->flags & kSides : 0;
    const auto markBeam = [&] {
        if (r != nullptr && rSides == sSides && rRight && sLeft) {
            r->flags |= kSlotBeamStarts;
            stem.flags |= kSlotBeamContinues;
        }
    };

    const int first = firstTimedColumn(buffer);
    if ((stem.flags & kSlotExplicitVoice) != 0 && slot == lane && first >= 0) {
        const StemSlot& keeper =
            buffer.columns[static_cast<std::size_t>(first)].stems[static_cast<std::size_t>(lane)];
        if ((keeper.flags & kSlotExplicitVoice) != 0 && (keeper.flags & kSlotKeepsLane) != 0) {
            markBeam();
            return true;
        }
    }
    if (q == nullptr)
        return true;
    if (!tupletsAgree(stem, *q))
        return false;
    if (r != nullptr && hasNotes(stem) && rSides != 0 && sSides != 0 && rSides != sSides &&
        !(singleVoice && !rRight && !sLeft))
        return false;
    const std::uint32_t qSides = q->flags & kSides;
    const bool open = !quick && !singleVoice;
    if (open && (!hasNotes(*q) || !hasNotes(stem)) && qSides != 0 && sSides != 0 &&
        qSides != sSides)
        return false;
    if (hasNotes(stem) && (r != nullptr ? sLeft != rRight : sLeft))
        return false;
    constexpr std::uint32_t kDirections = kSlotStemUp | kSlotStemDown;
    // A rest standing apart from the lane's last stem, where other lanes
    // run beside it, is another voice's even in the quick match: there the
    // lane that ends next would take it whatever its height (a lower
    // voice's sixteenth rest after its dotted quarter, read into the upper
    // voice's run of sixteenths that ends first).
    const bool restBesideOthers = quick && !hasNotes(stem) && buffer.header.laneCount > 1;
    if ((open || restBesideOthers) && !sLeft &&
        ((q->flags & kDirections) == 0 || (stem.flags & kDirections) == 0) &&
        !boxesOverlapEnough(recordOf(stream, *q), s))
        return false;
    markBeam();
    return true;
}

void KeepFirstColumnLanes(MeasureBuffer& buffer, int index)
{
    ChordColumn& column = buffer.columns[static_cast<std::size_t>(index)];
    for (StemSlot& slot : column.stems)
        if (slot.stemOffset != 0 && (slot.flags & kSlotExplicitVoice) != 0)
            slot.flags |= kSlotKeepsLane;
    buffer.header.laneCount = std::min(column.stemCount, kColumnStems);
}

void AlignColumnLanes(MeasureBuffer& buffer, const std::uint8_t* stream, int index, int previous)
{
    ChordColumn& column = buffer.columns[static_cast<std::size_t>(index)];
    ChordColumn& before = buffer.columns[static_cast<std::size_t>(previous)];
    MeasureHeader& head = buffer.header;
    const int allowed = std::clamp(head.allowedVoices, 1, kConversionVoices);

    std::array<Entry, kColumnStems> entries{};
    int n = 0;
    std::array<int, kColumnStems> loose{};
    int looseCount = 0;
    for (int s = 0; s < kColumnStems; ++s) {
        StemSlot& slot = column.stems[static_cast<std::size_t>(s)];
        if (slot.stemOffset == 0)
            continue;
        Entry& entry = entries[static_cast<std::size_t>(n)];
        entry.source = s;
        entry.from = s;
        entry.pinned = (slot.flags & kSlotExplicitVoice) != 0;
        if (entry.pinned) {
            entry.lane = s;
            slot.flags |= kSlotKeepsLane | kSlotLaneMatched;
        } else {
            loose[static_cast<std::size_t>(looseCount++)] = n;
        }
        ++n;
    }
    if (n == 0)
        return;
    // The stems that are not pinned stand in their slots in the order of
    // step 5: at most eight, so an insertion sort of their sources keeps
    // equal ones in order without the buffer a stable sort would allocate.
    const auto stemAt = [&](int i) -> StemSlot& {
        return column.stems[static_cast<std::size_t>(entries[static_cast<std::size_t>(i)].source)];
    };
    for (int k = 1; k < looseCount; ++k)
        for (int j = k; j > 0; --j) {
            Entry& later = entries[static_cast<std::size_t>(loose[static_cast<std::size_t>(j)])];
            Entry& earlier =
                entries[static_cast<std::size_t>(loose[static_cast<std::size_t>(j - 1)])];
            if (!comesFirst(stream, column.stems[static_cast<std::size_t>(later.source)],
                            column.stems[static_cast<std::size_t>(earlier.source)]))
                break;
            std::swap(later.source, earlier.source);
        }

    const auto fits = [&](int i, int lane, bool quick, bool single) {
        return StemFitsLane(buffer, stream, index, stemAt(i),
                            entries[static_cast<std::size_t>(i)].from, lane, quick, single);
    };

    // The quick match: the stems take the lanes that end next, one for one.
    bool quick = false;
    if (before.endingCount == n && before.freeCount == 0) {
        std::array<int, kColumnStems> ending{};
        int endingCount = 0;
        for (int lane = 0; lane < head.laneCount; ++lane)
            if (before.stems[static_cast<std::size_t>(lane)].laneEnd == before.nextEnd)
                ending[static_cast<std::size_t>(endingCount++)] = lane;
        quick = true;
        for (int b = 0; b < n && quick; ++b)
            quick = b < endingCount &&
                    fits(b, ending[static_cast<std::size_t>(b)], true, before.endingCount < 2);
    }
    const bool single = head.laneCount <= 1 && n <= 1;

    const auto take = [&](int i, int lane) {
        entries[static_cast<std::size_t>(i)].lane = lane;
        stemAt(i).flags |= kSlotLaneMatched;
        before.stems[static_cast<std::size_t>(lane)].flags |= kSlotLaneMatched;
    };
    // Without `fallback` a stem no candidate takes stays unmatched and
    // raises no overflow.
    const auto place = [&](int i, bool topDown, auto accept, bool fallback = true) {
        int low = 0;
        int high = kColumnStems - 1;
        for (int j = i - 1; j >= 0; --j)
            if (entries[static_cast<std::size_t>(j)].lane >= 0) {
                low = entries[static_cast<std::size_t>(j)].lane + 1;
                break;
            }
        for (int j = i + 1; j < n; ++j)
            if (entries[static_cast<std::size_t>(j)].lane >= 0) {
                high = entries[static_cast<std::size_t>(j)].lane - 1;
                break;
            }
        high = std::min(high, allowed - (n - 1 - i) - 1);
        // The overflow is raised only when no candidate took the stem: a
        // walk from the top refuses the last allowed lane first on its way
        // to a lower one that fits.
        bool refusedLast = false;
        for (int step = 0; step <= high - low; ++step) {
            const int lane = topDown ? high - step : low + step;
            if (accept(i, lane)) {
                take(i, lane);
                return;
            }
            refusedLast = refusedLast || lane >= allowed - 1;
        }
        if (!refusedLast || !fallback)
            return;
        RaiseVoiceOverflow();
        head.voiceOverflow = true;
        take(i, (stemAt(i).flags & kSlotLowerSide) != 0 ? low : allowed - 1);
    };

    if (quick) {
        for (int i = n - 1; i >= 0; --i)
            if (entries[static_cast<std::size_t>(i)].lane < 0)
                place(i, true, [&](int, int lane) {
                    return before.stems[static_cast<std::size_t>(lane)].laneEnd == before.nextEnd;
                });
    } else {
        const auto fitting = [&](int i, int lane) { return fits(i, lane, false, single); };
        for (int i = n - 1; i >= 0; --i) {
            const Entry& entry = entries[static_cast<std::size_t>(i)];
            if (entry.lane < 0 && (stemAt(i).flags & kSlotUpperSide) != 0 &&
                beamsFromLeft(recordOf(stream, stemAt(i))))
                place(i, true, fitting);
        }
        // A beamed stem taking the lane of a beamed stem of P goes on with
        // that run: the column sounds when that lane ends. Its other stems
        // try the lanes free by then first, so that a third voice entering
        // beside a beamed run is not held back to the end of a longer note
        // in the lane below (a lower voice's eighth under a sixteenth run,
        // over another voice's dotted quarter).
        std::int32_t runEnd = -1;
        const auto noteRun = [&](int i) {
            const int lane = entries[static_cast<std::size_t>(i)].lane;
            if (lane < 0 || (stemAt(i).flags & kBeamed) == 0)
                return;
            const StemSlot& last = before.stems[static_cast<std::size_t>(lane)];
            if (last.stemOffset == 0 || (last.flags & kBeamed) == 0)
                return;
            runEnd = runEnd < 0 ? last.laneEnd : std::min(runEnd, last.laneEnd);
        };
        for (int i = 0; i < n; ++i)
            noteRun(i);
        for (int i = 0; i < n; ++i) {
            if (entries[static_cast<std::size_t>(i)].lane >= 0)
                continue;
            if (runEnd >= 0)
                place(
                    i, false,
                    [&](int k, int lane) {
                        return before.stems[static_cast<std::size_t>(lane)].laneEnd <= runEnd &&
                               fitting(k, lane);
                    },
                    false);
            else if (n == 1)
                // A lone stem goes on with a voice that ends when the
                // column before it next ends, as the quick match gives it
                // when only one does, before one still sounding then (a
                // third voice's eighth after its eighth, beside a dotted
                // quarter of the lane below).
                place(
                    i, false,
                    [&](int k, int lane) {
                        return before.stems[static_cast<std::size_t>(lane)].laneEnd == before.nextEnd &&
                               fitting(k, lane);
                    },
                    false);
            if (entries[static_cast<std::size_t>(i)].lane < 0)
                place(i, false, fitting);
            noteRun(i);
        }
    }

    // The lanes in order: a stem without a lane keeps its slot between the
    // taken ones where it can; when the order cannot be kept within eight
    // slots the column stays as collected.
    std::array<int, kColumnStems> lanes{};
    bool ordered_ok = true;
    for (int i = 0; i < n; ++i) {
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        int lane = entry.lane >= 0 ? entry.lane : entry.from;
        if (i > 0 && !entry.pinned)
            lane = std::max(lane, lanes[static_cast<std::size_t>(i - 1)] + 1);
        lanes[static_cast<std::size_t>(i)] = lane;
    }
    for (int i = n - 1; i >= 0; --i) {
        const int cap = i == n - 1 ? kColumnStems - 1 : lanes[static_cast<std::size_t>(i + 1)] - 1;
        if (!entries[static_cast<std::size_t>(i)].pinned)
            lanes[static_cast<std::size_t>(i)] = std::min(lanes[static_cast<std::size_t>(i)], cap);
    }
    for (int i = 0; i < n; ++i) {
        const int lane = lanes[static_cast<std::size_t>(i)];
        if (lane < 0 || lane >= kColumnStems ||
            (i > 0 && lane <= lanes[static_cast<std::size_t>(i - 1)]))
            ordered_ok = false;
    }
    for (int i = 0; i < n && !ordered_ok; ++i)
        lanes[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i)].from;

    bool moved = false;
    for (int i = 0; i < n; ++i)
        moved = moved ||
                lanes[static_cast<std::size_t>(i)] != entries[static_cast<std::size_t>(i)].source;
    if (moved) {
        const std::array<StemSlot, kColumnStems> collected = column.stems;
        for (int i = 0; i < n; ++i)
            column.stems[static_cast<std::size_t>(entries[static_cast<std::size_t>(i)].source)] =
                StemSlot{};
        for (int i = 0; i < n; ++i)
            column.stems[static_cast<std::size_t>(lanes[static_cast<std::size_t>(i)])] =
                collected[static_cast<std::size_t>(entries[static_cast<std::size_t>(i)].source)];
    }
    column.stemCount = 0;
    for (int i = 0; i < n; ++i)
        column.stemCount = std::max(column.stemCount, lanes[static_cast<std::size_t>(i)] + 1);
    head.laneCount = std::max(head.laneCount, column.stemCount);
}
