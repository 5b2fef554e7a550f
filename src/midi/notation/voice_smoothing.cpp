#include "midi/notation/voice_separation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// The voices are taken apart into their measures (the items between one bar
// marker and the next), the two sweeps work on those, and the streams are
// linked again at the end: every item is moved a bounded number of times per
// sweep, whatever the song's length.

namespace
{

using Items = std::vector<std::unique_ptr<CConvItem>>;

// Key range of a voice without notes in a measure.
constexpr int kNoHighKey = 0;
constexpr int kNoLowKey = 0x7f7f7f7f;

// One voice cut at its bar markers: the items before the first marker,
// the markers (the last one closes the song) and the measures between.
struct VoiceMeasures {
    Items prefix;
    Items markers;
    std::vector<Items> measures;
};

VoiceMeasures TakeMeasures(CVoiceStream& stream)
{
    VoiceMeasures voice;
    while (std::unique_ptr<CConvItem> item = stream.TakeAfter(nullptr)) {
        if (item->IsBar()) {
            voice.markers.push_back(std::move(item));
            voice.measures.emplace_back();
        } else if (voice.markers.empty()) {
            voice.prefix.push_back(std::move(item));
        } else {
            voice.measures.back().push_back(std::move(item));
        }
    }
    return voice;
}

void LinkMeasures(CVoiceStream& stream, VoiceMeasures& voice)
{
    for (auto& item : voice.prefix)
        stream.Append(std::move(item));
    for (std::size_t m = 0; m < voice.markers.size(); ++m) {
        stream.Append(std::move(voice.markers[m]));
        for (auto& item : voice.measures[m])
            stream.Append(std::move(item));
    }
    stream.SetCurrent(nullptr);
    stream.SetPrevious(nullptr);
}

bool HasNotes(const Items& items)
{
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item->IsNote(); });
}

struct KeyRange {
    int high = kNoHighKey;
    int low = kNoLowKey;
    bool any = false;
};

KeyRange RangeOf(const Items& items)
{
    KeyRange range;
    for (const auto& item : items) {
        if (!item->IsNote())
            continue;
        const int key = item->GetKey();
        range.high = range.any ? std::max(range.high, key) : key;
        range.low = range.any ? std::min(range.low, key) : key;
        range.any = true;
    }
    return range;
}

// Range pass: a voice whose notes all lie at or below the next voice's
// gives that voice its measure and takes the other's.
void ExchangeByRange(std::vector<Items*>& measure)
{
    const std::size_t count = measure.size();
    std::vector<KeyRange> ranges(count);
    for (std::size_t v = 0; v < count; ++v)
        ranges[v] = RangeOf(*measure[v]);
    for (std::size_t p = 1; p < count; ++p) {
        for (std::size_t j = p; j < count; ++j) {
            if (ranges[j - 1].any && ranges[j].any && ranges[j - 1].high <= ranges[j].low) {
                std::swap(*measure[j - 1], *measure[j]);
                std::swap(ranges[j - 1], ranges[j]);
            }
        }
    }
}

// Slice pass: walks the voices of one measure together, segment by segment
// (a chord, stretched over what the other voice's overlapping note covers),
// and swaps two neighbouring voices' segments when the upper one lies below
// the lower one and both end before either voice goes on.
void ExchangeBySlices(std::vector<Items*>& measure, int measureEnd)
{
    const std::size_t count = measure.size();
    std::vector<std::size_t> segStart(count, 0);
    std::vector<std::size_t> segEnd(count, 0);
    auto isNoteAt = [&](std::size_t v, std::size_t i) {
        return i < measure[v]->size() && (*measure[v])[i]->IsNote();
    };
    auto followerStart = [&](std::size_t v) {
        const std::size_t i = segEnd[v] + 1;
        return i < measure[v]->size() ? (*measure[v])[i]->GetStart() : measureEnd;
    };
    for (;;) {
        bool open = false;
        for (std::size_t v = 0; v < count; ++v) {
            Items& items = *measure[v];
            if (segStart[v] >= items.size()) {
                segEnd[v] = items.size();
                continue;
            }
            open = true;
            std::size_t e = segStart[v];
            if (items[e]->IsNote()) {
                const int tick = items[e]->GetStart();
                while (e + 1 < items.size() && items[e + 1]->IsNote() &&
                       items[e + 1]->GetStart() == tick)
                    ++e;
            }
            segEnd[v] = e;
        }
        if (!open)
            return;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t j = 1; j < count; ++j) {
                if (!isNoteAt(j - 1, segEnd[j - 1]) || !isNoteAt(j, segEnd[j]))
                    continue;
                CConvItem& a = *(*measure[j - 1])[segEnd[j - 1]];
                CConvItem& b = *(*measure[j])[segEnd[j]];
                if (a.GetEnd() == b.GetEnd() || a.GetStart() >= b.GetEnd() ||
                    b.GetStart() >= a.GetEnd())
                    continue;
                const std::size_t x = a.GetEnd() < b.GetEnd() ? j - 1 : j;
                const int limit = std::max(a.GetEnd(), b.GetEnd());
                Items& items = *measure[x];
                while (segEnd[x] + 1 < items.size() && items[segEnd[x] + 1]->GetEnd() <= limit) {
                    ++segEnd[x];
                    changed = true;
                }
            }
        }
        for (std::size_t j = 1; j < count; ++j) {
            if (!isNoteAt(j - 1, segEnd[j - 1]) || !isNoteAt(j, segEnd[j]))
                continue;
            Items& upper = *measure[j - 1];
            Items& lower = *measure[j];
            const int laterEnd =
                std::max(upper[segEnd[j - 1]]->GetEnd(), lower[segEnd[j]]->GetEnd());
            const int earlierNext = std::min(followerStart(j - 1), followerStart(j));
            if (upper[segStart[j - 1]]->GetKey() >= lower[segEnd[j]]->GetKey() ||
                laterEnd > earlierNext)
                continue;
            const auto upperFirst = static_cast<std::ptrdiff_t>(segStart[j - 1]);
            const auto upperLast = static_cast<std::ptrdiff_t>(segEnd[j - 1]) + 1;
            const auto lowerFirst = static_cast<std::ptrdiff_t>(segStart[j]);
            const auto lowerLast = static_cast<std::ptrdiff_t>(segEnd[j]) + 1;
            Items upperSegment(std::make_move_iterator(upper.begin() + upperFirst),
                               std::make_move_iterator(upper.begin() + upperLast));
            Items lowerSegment(std::make_move_iterator(lower.begin() + lowerFirst),
                               std::make_move_iterator(lower.begin() + lowerLast));
            upper.erase(upper.begin() + upperFirst, upper.begin() + upperLast);
            lower.erase(lower.begin() + lowerFirst, lower.begin() + lowerLast);
            segEnd[j - 1] = segStart[j - 1] + lowerSegment.size() - 1;
            segEnd[j] = segStart[j] + upperSegment.size() - 1;
            upper.insert(upper.begin() + upperFirst, std::make_move_iterator(lowerSegment.begin()),
                         std::make_move_iterator(lowerSegment.end()));
            lower.insert(lower.begin() + lowerFirst, std::make_move_iterator(upperSegment.begin()),
                         std::make_move_iterator(upperSegment.end()));
        }
        int earliest = INT_MAX;
        for (std::size_t v = 0; v < count; ++v) {
            if (isNoteAt(v, segEnd[v]))
                earliest = std::min(earliest, (*measure[v])[segEnd[v]]->GetEnd());
        }
        bool moved = false;
        for (std::size_t v = 0; v < count; ++v) {
            if (isNoteAt(v, segEnd[v]) && (*measure[v])[segEnd[v]]->GetEnd() <= earliest) {
                segStart[v] = segEnd[v] + 1;
                moved = true;
            }
        }
        if (!moved)
            return;
    }
}

// A voice's place in the chord pass: its current slice, a chord (notes
// first .. first + notes - 1) or a gap (notes 0), and the next item.
struct Slice {
    int start = 0;
    int end = 0;
    std::size_t first = 0;
    std::size_t notes = 0;
    std::size_t next = 0;
    bool done = false;
};

void TakeNextSlice(const Items& items, Slice& slice, int measureEnd)
{
    const int from = slice.end;
    if (slice.next >= items.size()) {
        if (from < measureEnd) {
            slice = {from, measureEnd, slice.next, 0, slice.next, false};
        } else {
            slice.done = true;
        }
        return;
    }
    const CConvItem& head = *items[slice.next];
    if (head.start > from) {
        slice = {from, head.start, slice.next, 0, slice.next, false};
        return;
    }
    std::size_t i = slice.next;
    while (i < items.size() && items[i]->IsNote() && items[i]->start == head.start)
        ++i;
    if (i == slice.next)
        ++i; // an item of another kind is passed over as a chord of none
    slice = {head.start, std::max(head.end, head.start), slice.next, i - slice.next, i, false};
}

// Where a chord of `notes` keys (highest first) divides: after the notes
// above its widest interval (the lowest of equal ones), or after half of
// them (rounded up) when that interval is its lowest.
std::size_t ChordDivision(const Items& items, std::size_t first, std::size_t notes)
{
    int widest = -1;
    std::size_t above = 1;
    for (std::size_t i = 1; i < notes; ++i) {
        const int interval = std::abs(items[first + i - 1]->GetKey() - items[first + i]->GetKey());
        if (interval >= widest) {
            widest = interval;
            above = i;
        }
    }
    return above == notes - 1 ? (notes + 1) / 2 : above;
}

// Chord pass: a chord in one voice over a rest of the same length in the
// voice below gives that voice its lower notes.
void DivideChords(std::vector<Items*>& measure, int measureStart, int measureEnd)
{
    const std::size_t count = measure.size();
    std::size_t used = 0;
    for (std::size_t v = 0; v < count; ++v) {
        if (!measure[v]->empty() && measure[v]->front()->IsNote())
            ++used;
    }
    std::vector<Slice> slices(count);
    for (std::size_t v = 0; v < count; ++v) {
        slices[v].end = measureStart;
        TakeNextSlice(*measure[v], slices[v], measureEnd);
    }
    for (;;) {
        int t = INT_MAX;
        for (const Slice& slice : slices) {
            if (!slice.done)
                t = std::min(t, slice.end);
        }
        if (t == INT_MAX)
            return;
        for (std::size_t v = 0; v < count; ++v) {
            if (!slices[v].done && slices[v].end == t)
                TakeNextSlice(*measure[v], slices[v], measureEnd);
        }
        for (std::size_t j = 1; j < used; ++j) {
            Slice& chord = slices[j - 1];
            Slice& gap = slices[j];
            if (chord.done || gap.done || chord.notes < 2 || gap.notes != 0 ||
                gap.start > chord.start || chord.end > gap.end)
                continue;
            Items& upper = *measure[j - 1];
            Items& lower = *measure[j];
            const std::size_t keep = ChordDivision(upper, chord.first, chord.notes);
            const std::size_t moving = chord.notes - keep;
            const auto from = upper.begin() + static_cast<std::ptrdiff_t>(chord.first + keep);
            Items moved(std::make_move_iterator(from),
                        std::make_move_iterator(from + static_cast<std::ptrdiff_t>(moving)));
            upper.erase(from, from + static_cast<std::ptrdiff_t>(moving));
            chord.notes = keep;
            chord.next -= moving;
            const int end = moved.front()->end;
            lower.insert(lower.begin() + static_cast<std::ptrdiff_t>(gap.next),
                         std::make_move_iterator(moved.begin()),
                         std::make_move_iterator(moved.end()));
            gap = {chord.start, end, gap.next, moving, gap.next + moving, false};
        }
    }
}

} // namespace

void SmoothVoices(VoiceStreams& voices, int count)
{
    if (count < 2)
        return;
    std::vector<VoiceMeasures> parts;
    for (int v = 0; v < count; ++v)
        parts.push_back(TakeMeasures(voices[static_cast<std::size_t>(v)]));
    const std::size_t markers = parts[0].markers.size();
    const bool aligned = std::all_of(parts.begin(), parts.end(), [markers](const auto& part) {
        return part.markers.size() == markers;
    });
    // The last marker closes the song: the measures are those before it.
    const std::size_t measures = aligned && markers > 0 ? markers - 1 : 0;
    std::vector<Items*> measure(static_cast<std::size_t>(count));
    auto gather = [&](std::size_t m) {
        for (int v = 0; v < count; ++v)
            measure[static_cast<std::size_t>(v)] = &parts[static_cast<std::size_t>(v)].measures[m];
    };
    for (std::size_t m = 0; m < measures; ++m) {
        gather(m);
        ExchangeByRange(measure);
        ExchangeBySlices(measure, parts[0].markers[m + 1]->GetStart());
    }
    for (std::size_t m = 0; m < measures; ++m) {
        if (!HasNotes(parts[1].measures[m]))
            continue;
        gather(m);
        DivideChords(measure, parts[0].markers[m]->GetStart(), parts[0].markers[m + 1]->GetStart());
    }
    for (int v = 0; v < count; ++v)
        LinkMeasures(voices[static_cast<std::size_t>(v)], parts[static_cast<std::size_t>(v)]);
}
