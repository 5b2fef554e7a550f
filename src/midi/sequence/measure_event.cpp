#include "midi/sequence/measure_event.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace
{

// Part, page and system of a key, for ordering measures (the staff or
// ordinal byte does not take part).
std::uint32_t systemKey(const std::uint8_t key[4])
{
    return std::uint32_t{key[0]} << 16 | std::uint32_t{key[1]} << 8 | key[2];
}

bool sameSystem(const CVoiceEvent& a, const CVoiceEvent& b)
{
    return a.GetKeyScorePart() == b.GetKeyScorePart() && a.GetKeyPage() == b.GetKeyPage() &&
           a.GetKeySystem() == b.GetKeySystem();
}

// The measure event before which a new event of `tick` and `key` goes: the
// first that starts later, or at the tick with a higher key, or at the tick
// with an equal key when its handle is the one preset in the new event. The
// track keeps its events in time order, and those of one tick in key order
// (each goes in by this rule), so the measures before the tick and those of
// lower keys at it are passed over by halving: the measures of empty staves
// all stand at one tick.
const CVoiceEvent* placeAmongMeasures(const CMidiTrack& track, std::int32_t tick,
                                      const std::uint8_t key[4], std::uint16_t presetHandle)
{
    const std::uint32_t wanted = systemKey(key);
    const std::vector<CVoiceEvent*>& measures = track.GetMeasureEvents();
    const auto first = std::partition_point(
        measures.begin(), measures.end(), [tick, wanted](const CVoiceEvent* measure) {
            const std::int32_t time = measure->GetAbsoluteTime();
            if (time != tick)
                return time < tick;
            std::uint8_t other[4];
            measure->GetPositionKey(other);
            return systemKey(other) < wanted;
        });
    for (auto it = first; it != measures.end(); ++it) {
        const CVoiceEvent* measure = *it;
        if (measure->GetAbsoluteTime() > tick)
            return measure;
        std::uint8_t other[4];
        measure->GetPositionKey(other);
        const std::uint32_t k = systemKey(other);
        if (k > wanted || (k == wanted && measure->GetHandle(0) == presetHandle))
            return measure;
    }
    return nullptr;
}

// The part, page and system bytes of a measure's packed key.
std::uint32_t systemBits(const CVoiceEvent& event)
{
    return std::uint32_t(event.GetKeyScorePart()) << 24 | std::uint32_t(event.GetKeyPage()) << 16 |
           std::uint32_t(event.GetKeySystem()) << 8;
}

constexpr std::uint32_t kOrdinalBits = 0xFF;

} // namespace

CVoiceEvent* AsMeasureEvent(CMidiEvent* event)
{
    if (AsVoiceEvent(event) == nullptr)
        return nullptr;
    return dynamic_cast<CVoiceEvent*>(event);
}

// --- The track's index over its measure events ---------------------------

void CMidiTrack::UpdateMeasureIndex() const
{
    if (m_bMeasureIndexValid && m_nMeasureIndexVersion == m_Events.GetVersion())
        return;
    m_awChanged.clear();
    if (!m_bMeasureIndexValid || !m_Events.GetChangesSince(m_nMeasureIndexVersion, m_awChanged)) {
        RebuildMeasureIndex();
        return;
    }
    // Out first, so that every indexed event left keeps its order in the
    // list and each changed measure finds its place behind one of them.
    for (std::uint16_t handle : m_awChanged) {
        if (m_abIndexed[handle])
            UnindexMeasure(handle);
    }
    for (std::uint16_t handle : m_awChanged) {
        CVoiceEvent* measure = AsMeasureEvent(static_cast<CMidiEvent*>(m_Events.GetAt(handle)));
        if (measure != nullptr && !m_abIndexed[handle])
            IndexMeasure(handle, measure);
    }
    m_nMeasureIndexVersion = m_Events.GetVersion();
}

void CMidiTrack::RebuildMeasureIndex() const
{
    m_aMeasureEvents.clear();
    m_awMeasureHandles.clear();
    m_abIndexed.assign(std::size_t{CEventList::kMaxCapacity} + 1, false);
    std::uint16_t h = m_Events.GetHead();
    while (h != 0) {
        const std::uint16_t handle = h;
        CVoiceEvent* measure = AsMeasureEvent(static_cast<CMidiEvent*>(m_Events.Step(h, true)));
        if (measure == nullptr)
            continue;
        m_aMeasureEvents.push_back(measure);
        m_awMeasureHandles.push_back(handle);
        m_abIndexed[handle] = true;
    }
    RenumberMeasures(0);
    m_nMeasureIndexVersion = m_Events.GetVersion();
    m_bMeasureIndexValid = true;
}

void CMidiTrack::UnindexMeasure(std::uint16_t handle) const
{
    const auto at = std::find(m_awMeasureHandles.begin(), m_awMeasureHandles.end(), handle);
    const auto index = static_cast<std::size_t>(at - m_awMeasureHandles.begin());
    m_awMeasureHandles.erase(at);
    m_aMeasureEvents.erase(m_aMeasureEvents.begin() + static_cast<std::ptrdiff_t>(index));
    m_abIndexed[handle] = false;
    RenumberMeasures(index);
}

void CMidiTrack::IndexMeasure(std::uint16_t handle, CVoiceEvent* measure) const
{
    std::uint16_t previous = m_Events.GetPrev(handle);
    while (previous != 0 && !m_abIndexed[previous])
        previous = m_Events.GetPrev(previous);
    std::size_t index = 0;
    if (previous != 0) {
        const auto at = std::find(m_awMeasureHandles.rbegin(), m_awMeasureHandles.rend(), previous);
        index = static_cast<std::size_t>(m_awMeasureHandles.rend() - at);
    }
    m_awMeasureHandles.insert(m_awMeasureHandles.begin() + static_cast<std::ptrdiff_t>(index),
                              handle);
    m_aMeasureEvents.insert(m_aMeasureEvents.begin() + static_cast<std::ptrdiff_t>(index), measure);
    m_abIndexed[handle] = true;
    RenumberMeasures(index);
}

void CMidiTrack::RenumberMeasures(std::size_t from) const
{
    const std::size_t count = m_aMeasureEvents.size();
    m_adwMeasureKeys.resize(count);
    // The rising run before `from` is untouched; from there it is measured
    // again.
    std::size_t rising = std::min(m_nRisingKeys, from);
    bool stillRising = rising == from;
    for (std::size_t i = from; i < count; ++i) {
        CVoiceEvent* measure = m_aMeasureEvents[i];
        measure->m_nIndexInTrack = static_cast<int>(i);
        // The ordinal counts the measures of the same system directly
        // before, wrapping within its byte as the key holds it.
        const std::uint32_t system = systemBits(*measure);
        const std::uint32_t before = i > 0 ? m_adwMeasureKeys[i - 1] : 0;
        const std::uint32_t ordinal =
            i > 0 && (before & ~kOrdinalBits) == system ? ((before & kOrdinalBits) + 1) & kOrdinalBits
                                                        : 1;
        m_adwMeasureKeys[i] = system | ordinal;
        stillRising = stillRising && (i == 0 || before < m_adwMeasureKeys[i]);
        if (stillRising)
            rising = i + 1;
    }
    m_nRisingKeys = rising;
}

std::size_t CMidiTrack::findPackedKey(std::uint32_t key, bool atOrAfter) const
{
    const auto& keys = m_adwMeasureKeys;
    const auto rising = keys.begin() + static_cast<std::ptrdiff_t>(m_nRisingKeys);
    const auto found = std::lower_bound(keys.begin(), rising, key);
    if (found != rising && (atOrAfter || *found == key))
        return static_cast<std::size_t>(found - keys.begin());
    const auto rest = std::find_if(rising, keys.end(), [&](std::uint32_t k) {
        return atOrAfter ? k >= key : k == key;
    });
    return static_cast<std::size_t>(rest - keys.begin());
}

const std::vector<CVoiceEvent*>& CMidiTrack::GetMeasureEvents() const
{
    UpdateMeasureIndex();
    return m_aMeasureEvents;
}

CVoiceEvent* CMidiTrack::GetFirstMeasureEvent() const
{
    const auto& measures = GetMeasureEvents();
    return measures.empty() ? nullptr : measures.front();
}

CVoiceEvent* CMidiTrack::GetFirstMeasureOfPage(int page) const
{
    if (page < 0 || page >= CVoiceEvent::kPages)
        return nullptr;
    const auto& measures = GetMeasureEvents();
    const auto found = std::find_if(measures.begin(), measures.end(), [page](const CVoiceEvent* m) {
        return m->GetKeyPage() == page;
    });
    return found != measures.end() ? *found : nullptr;
}

CVoiceEvent* CMidiTrack::GetFirstSystemStart() const
{
    return GetFirstMeasureEvent();
}

std::uint16_t CMidiTrack::FindVoiceEventAt(std::int32_t tick) const
{
    const auto& measures = GetMeasureEvents();
    if (measures.empty())
        return 0;
    const CVoiceEvent* found = measures.front();
    for (const CVoiceEvent* measure : measures) {
        if (measure->GetAbsoluteTime() > tick)
            break;
        found = measure;
    }
    return found->GetHandle(0);
}

std::uint16_t CMidiTrack::FindVoiceEventAfter(std::int32_t tick) const
{
    const auto& measures = GetMeasureEvents();
    const auto after = std::partition_point(measures.begin(), measures.end(),
                                            [tick](const CVoiceEvent* measure) {
                                                return measure->GetAbsoluteTime() <= tick;
                                            });
    return after != measures.end() ? (*after)->GetHandle(0) : 0;
}

std::uint16_t CMidiTrack::FindVoiceEventByKey(std::int32_t key) const
{
    if (key == -1)
        return 0xFFFF;
    const auto k = static_cast<std::uint32_t>(key);
    if ((k & 0xFF) == 0 || ((k >> 16) & 0xFF) >= CVoiceEvent::kPages)
        return 0;
    const auto& measures = GetMeasureEvents();
    const std::size_t found = findPackedKey(k, false);
    return found < measures.size() ? measures[found]->GetHandle(0) : 0;
}

std::uint16_t CMidiTrack::FindVoiceEventAtOrAfter(std::int32_t key) const
{
    if (key == -1)
        return 0xFFFF;
    const auto k = static_cast<std::uint32_t>(key);
    if ((k & 0xFF) == 0 || ((k >> 16) & 0xFF) >= CVoiceEvent::kPages)
        return 0;
    const auto& measures = GetMeasureEvents();
    const std::size_t found = findPackedKey(k, true);
    return found < measures.size() ? measures[found]->GetHandle(0) : 0;
}

std::int32_t CMidiTrack::GetVoiceEventKey(std::uint16_t handle) const
{
    if (handle == 0)
        return 0;
    if (handle == 0xFFFF)
        return -1;
    const CVoiceEvent* event = AsMeasureEvent(EventAt(handle));
    if (event == nullptr)
        return 0;
    UpdateMeasureIndex();
    const auto index = static_cast<std::size_t>(event->m_nIndexInTrack);
    return index < m_adwMeasureKeys.size() ? static_cast<std::int32_t>(m_adwMeasureKeys[index]) : 0;
}

int CMidiTrack::CountVoiceEventsInSystem(std::int32_t key) const
{
    if (key == -1)
        return 0;
    const auto k = static_cast<std::uint32_t>(key);
    // Page and system only: the part takes no part.
    constexpr std::uint32_t kPageAndSystem = 0x00FFFF00;
    constexpr std::uint32_t kPart = 0xFF000000;
    UpdateMeasureIndex();
    const auto& keys = m_adwMeasureKeys;
    const auto in = [k](std::uint32_t other) { return ((other ^ k) & kPageAndSystem) == 0; };
    auto first = keys.begin();
    // A rising run of one part is ordered by page and system: the system's
    // first measure there is found by halving.
    const auto rising = keys.begin() + static_cast<std::ptrdiff_t>(m_nRisingKeys);
    if (first != rising && ((keys.front() ^ *(rising - 1)) & kPart) == 0) {
        first = std::lower_bound(first, rising, (keys.front() & kPart) | (k & kPageAndSystem));
        if (first == rising || !in(*first))
            first = rising;
    }
    first = std::find_if(first, keys.end(), in);
    return static_cast<int>(std::find_if_not(first, keys.end(), in) - first);
}

void CMidiTrack::DeleteVoiceRange(CMidiContext& ctx, std::uint16_t start, std::uint16_t stop,
                                  int staff)
{
    const bool fromHead = start == 0 || start == 0xFFFF || EventAt(start) == nullptr;
    // The walk resumes after the last event it kept; before any, where it
    // began.
    const std::uint16_t before = fromHead ? 0 : m_Events.GetPrev(start);
    const auto resume = [&](std::uint16_t kept) {
        if (kept != 0)
            return m_Events.GetNext(kept);
        return before != 0 ? m_Events.GetNext(before) : m_Events.GetHead();
    };
    std::uint16_t h = fromHead ? m_Events.GetHead() : start;
    std::uint16_t kept = 0;
    const CMidiEvent* currentMeasure = nullptr;
    int currentStaff = -1;
    std::vector<std::uint16_t> strayOffs;
    while (h != 0) {
        CMidiEvent* event = EventAt(h);
        if (event == nullptr || event->IsEndOfTrack())
            break;
        // A measure event that opens the range stays: the range is its
        // contents.
        const bool isStart = !fromHead && h == start && AsMeasureEvent(event) != nullptr;
        if (CVoiceEvent* measure = AsMeasureEvent(event)) {
            // A range that opens at its stop is empty.
            if ((!isStart && stop == 0) || stop == h)
                break;
            currentMeasure = measure;
            currentStaff = measure->GetKeyStaff();
        }
        if (isStart || (event->IsNoteOff() && event->GetParent() != currentMeasure)) {
            // A note of an earlier measure that ends here keeps its note-off;
            // it is put back in time order once the range is gone.
            if (!isStart)
                strayOffs.push_back(h);
            kept = h;
            h = m_Events.GetNext(h);
            continue;
        }
        const bool ofStaff = staff < 0 || currentStaff == staff;
        if (ofStaff || event->IsMetaType(0x58)) {
            event->Delete(ctx, this, false, nullptr);
            h = resume(kept);
            continue;
        }
        kept = h;
        h = m_Events.GetNext(h);
    }
    for (std::uint16_t off : strayOffs)
        ResortEvent(ctx, off);
}

void CMidiTrack::FindSystemRange(CMidiContext& ctx, int part, int page, int system,
                                 std::uint16_t* previous, std::uint16_t* next,
                                 std::int32_t* endTime, bool erase)
{
    const std::vector<CVoiceEvent*>& measures = GetMeasureEvents();
    const auto& keys = m_adwMeasureKeys;
    const std::uint32_t wanted = std::uint32_t(part & 0xFF) << 24 | std::uint32_t(page & 0xFF) << 16 |
                                 std::uint32_t(system & 0xFF) << 8;
    const bool inRange = (part | page | system) >= 0 && std::max({part, page, system}) <= 0xFF;
    const auto in = [=](std::uint32_t k) { return inRange && (k & ~kOrdinalBits) == wanted; };
    // The first run of the system's measures, in index order; the measures
    // just before and after it (the last one when the system has none).
    const auto first = static_cast<std::size_t>(std::find_if(keys.begin(), keys.end(), in) - keys.begin());
    const auto end = static_cast<std::size_t>(
        std::find_if_not(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.end(), in) -
        keys.begin());
    CVoiceEvent* const before = first > 0 ? measures[first - 1] : nullptr;
    CVoiceEvent* firstIn = first < end ? measures[first] : nullptr;
    CVoiceEvent* lastIn = first < end ? measures[end - 1] : nullptr;
    const CVoiceEvent* after = first < end && end < measures.size() ? measures[end] : nullptr;
    if (previous != nullptr)
        *previous = before != nullptr ? before->GetHandle(0) : 0;
    if (next != nullptr)
        *next = after != nullptr ? after->GetHandle(0) : 0;
    if (endTime != nullptr) {
        if (after != nullptr)
            *endTime = after->GetAbsoluteTime();
        else if (firstIn != nullptr)
            *endTime = ctx.GetSequence().GetEndTime();
        else
            *endTime = 0;
    }
    if (!erase || firstIn == nullptr)
        return;
    const std::uint16_t firstHandle = firstIn->GetHandle(0);
    const std::uint16_t lastHandle = lastIn->GetHandle(0);
    // The events past the system that hang from its measures (a long note's
    // end, an overfull measure's notes) go to the measure before it in one
    // pass over the rest of the track, rather than in one such pass for
    // every measure as it goes; the measures then look only at their own
    // events, each handed down to the one before and finally to it.
    if (after != nullptr) {
        const std::vector<const CMidiEvent*> system(
            measures.begin() + static_cast<std::ptrdiff_t>(first),
            measures.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<CMidiEvent*> far;
        std::uint16_t h = after->GetHandle(0);
        while (auto* event = static_cast<CMidiEvent*>(m_Events.Step(h, true))) {
            if (std::find(system.begin(), system.end(), event->GetParent()) != system.end())
                far.push_back(event);
        }
        for (CMidiEvent* event : far)
            event->SetParent(ctx, before, true, true);
    }
    m_bFarEventsHandedOver = true;
    // The range opens at the first measure event, which it keeps: begun at
    // the event after it, an empty first measure would put the next measure
    // event there and make it the range's opening, kept, or, the system's
    // last, a stop never met.
    if (firstHandle != lastHandle)
        DeleteVoiceRange(ctx, firstHandle, lastHandle, -1);
    if (CMidiEvent* last = EventAt(lastHandle); last != nullptr && lastHandle != firstHandle)
        last->Delete(ctx, this, false, nullptr);
    if (CMidiEvent* head = EventAt(firstHandle))
        head->Delete(ctx, this, false, nullptr);
    m_bFarEventsHandedOver = false;
}

// --- CVoiceEvent ------------------------------------------------------------

bool CVoiceEvent::GetPositionKey(std::uint8_t key[4]) const
{
    std::copy(m_abKey.begin(), m_abKey.end(), key);
    return true;
}

void CVoiceEvent::SetPositionKey(const std::uint8_t key[4])
{
    // The track's page index has 64 entries; a page beyond it would index
    // past them.
    if (key[1] != 0xFF && key[1] >= kPages)
        return;
    for (std::size_t i = 0; i < 4; ++i) {
        if (key[i] != 0xFF)
            m_abKey[i] = key[i];
    }
}

std::uint32_t CVoiceEvent::GetStoredKey() const
{
    return std::uint32_t{m_abKey[0]} << 24 | std::uint32_t{m_abKey[1]} << 16 |
           std::uint32_t{m_abKey[2]} << 8 | m_abKey[3];
}

CVoiceEvent* CVoiceEvent::GetNextMeasure(CMidiContext& ctx) const
{
    const CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track))
        return nullptr;
    const auto& measures = track->GetMeasureEvents();
    const auto next = static_cast<std::size_t>(m_nIndexInTrack + 1);
    return next < measures.size() ? measures[next] : nullptr;
}

CVoiceEvent* CVoiceEvent::GetPrevMeasure(CMidiContext& ctx) const
{
    const CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track))
        return nullptr;
    const auto& measures = track->GetMeasureEvents();
    return m_nIndexInTrack > 0 ? measures[static_cast<std::size_t>(m_nIndexInTrack - 1)] : nullptr;
}

bool CVoiceEvent::IsSystemStart(CMidiContext& ctx) const
{
    const CVoiceEvent* previous = GetPrevMeasure(ctx);
    return previous == nullptr || previous->GetKeyPage() != GetKeyPage() ||
           previous->GetKeySystem() != GetKeySystem();
}

void CVoiceEvent::MoveChildrenToPrevious(CMidiContext& ctx, bool pastNextMeasure)
{
    CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track))
        return;
    CVoiceEvent* previous = GetPrevMeasure(ctx);
    std::vector<CMidiEvent*> children;
    const CEventList& list = track->GetEvents();
    std::uint16_t h = list.GetNext(m_wHandle);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (!pastNextMeasure && AsMeasureEvent(event) != nullptr)
            break;
        if (event->GetParent() == this)
            children.push_back(event);
    }
    // A child stands before its measure when both fall on one tick and the
    // measure came in after it (measures that take no time, as a damaged
    // file makes): it is handed on too, or it would keep a measure that is
    // gone. Events are in time order, so only that tick's events are looked at.
    const std::int32_t time = GetAbsoluteTime();
    h = list.GetPrev(m_wHandle);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, false))) {
        if (event->GetAbsoluteTime() != time)
            break;
        if (event->GetParent() == this)
            children.push_back(event);
    }
    for (CMidiEvent* child : children)
        child->SetParent(ctx, previous, true, true);
}

CMidiEventPtr CVoiceEvent::Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                                  const void* view)
{
    const CMidiTrack* owner = GetTrack(ctx);
    MoveChildrenToPrevious(ctx, owner == nullptr || !owner->FarEventsHandedOver());
    return CMidiEvent::Delete(ctx, track, notify, view);
}

void CVoiceEvent::InheritContext(CMidiContext& ctx)
{
    const std::int32_t t = GetAbsoluteTime();
    if (const CVoiceEvent* previous = GetPrevMeasure(ctx)) {
        if (previous->GetAbsoluteTime() == t)
            m_bContextFlags = previous->m_bContextFlags;
        else
            m_bContextFlags = static_cast<std::uint8_t>((m_bContextFlags & 0xF0) |
                                                        (previous->m_bContextFlags & 0x0F));
        m_bContextByte = previous->m_bContextByte;
        m_bNumerator = previous->m_bNumerator;
        m_bDenominatorPower = previous->m_bDenominatorPower;
        m_abContext4 = previous->m_abContext4;
        m_abContext16 = previous->m_abContext16;
    }
    if (const CVoiceEvent* next = GetNextMeasure(ctx);
        next != nullptr && next->GetAbsoluteTime() == t) {
        m_bContextFlags = next->m_bContextFlags;
        m_abContext4 = next->m_abContext4;
        m_abContext16 = next->m_abContext16;
    }
}

std::uint16_t CVoiceEvent::InsertVoiceOrdered(CMidiContext& ctx, CMidiTrack& track)
{
    if (m_abKey[1] >= kPages)
        return 0;
    const CVoiceEvent* before = placeAmongMeasures(track, m_nTimeOffset, m_abKey.data(), m_wHandle);
    const std::uint16_t hint = before != nullptr ? before->GetHandle(0) : 0;
    const std::uint16_t h = InsertInTrack(ctx, track, false, false, hint, 0, false, true);
    auto* inserted = AsMeasureEvent(track.EventAt(h));
    if (inserted == nullptr)
        return 0;
    inserted->m_nIndexInTrack = -1;

    // The events that follow it up to the next measure now belong to it.
    std::vector<CMidiEvent*> following;
    const CEventList& list = track.GetEvents();
    std::uint16_t w = list.GetNext(h);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(w, true))) {
        if (AsMeasureEvent(event) != nullptr || event->IsEndOfTrack())
            break;
        following.push_back(event);
    }
    for (CMidiEvent* event : following)
        event->SetParent(ctx, inserted, true, true);
    inserted->InheritContext(ctx);
    return h;
}

std::int32_t CVoiceEvent::MoveTo(CMidiContext& ctx, std::int32_t tick)
{
    const std::int32_t delta = tick - GetAbsoluteTime();
    if (delta == 0)
        return 0;
    CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track)) {
        SetTime(ctx, tick);
        return delta;
    }
    if (delta < 0) {
        // Dynamics that end the previous measure would otherwise fall behind
        // the measure that now starts earlier.
        std::vector<std::uint16_t> moved;
        const CEventList& list = track->GetEvents();
        std::uint16_t h = list.GetPrev(m_wHandle);
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, false))) {
            if (AsMeasureEvent(event) != nullptr)
                break;
            if (AsSpanEvent(event) == nullptr && AsValueEvent(event) == nullptr)
                continue;
            const std::int32_t t = event->GetAbsoluteTime();
            if (t > tick && t + delta >= 0) {
                event->RecordChange(ctx, nullptr);
                event->SetTime(ctx, t + delta);
                moved.push_back(event->GetHandle(0));
            }
        }
        for (std::uint16_t handle : moved)
            track->ResortEvent(ctx, handle);
    }
    const auto& measures = track->GetMeasureEvents();
    const std::vector<CVoiceEvent*> later(
        measures.begin() + std::min<std::ptrdiff_t>(m_nIndexInTrack + 1,
                                                    static_cast<std::ptrdiff_t>(measures.size())),
        measures.end());
    RecordChange(ctx, nullptr);
    SetTime(ctx, tick);
    for (CVoiceEvent* measure : later) {
        measure->RecordChange(ctx, nullptr);
        measure->SetTime(ctx, std::max(measure->GetAbsoluteTime() + delta, 0));
    }
    std::vector<std::uint16_t> handles{m_wHandle};
    for (CVoiceEvent* measure : later)
        handles.push_back(measure->GetHandle(0));
    if (delta > 0)
        std::reverse(handles.begin(), handles.end());
    for (std::uint16_t handle : handles)
        track->ResortEvent(ctx, handle);
    return delta;
}

int CVoiceEvent::SetBarInSystem(CMidiContext& ctx, int bar)
{
    const int delta = bar - GetBar();
    if (delta == 0)
        return 0;
    SetBar(bar);
    for (CVoiceEvent* next = GetNextMeasure(ctx); next != nullptr && sameSystem(*next, *this);
         next = next->GetNextMeasure(ctx)) {
        next->RecordChange(ctx, nullptr);
        next->SetBar(next->GetBar() + delta);
    }
    return delta;
}

std::int32_t CVoiceEvent::GetNeighbourGap(CMidiContext& ctx, bool backward) const
{
    const CVoiceEvent* neighbour = backward ? GetPrevMeasure(ctx) : GetNextMeasure(ctx);
    if (neighbour == nullptr)
        return INT_MAX;
    const std::int32_t gap = neighbour->GetAbsoluteTime() - GetAbsoluteTime();
    if (gap != 0) {
        const std::uint16_t adjacent = backward ? GetPrevHandle(ctx) : GetNextHandle(ctx);
        if (neighbour->GetHandle(0) == adjacent)
            return INT_MAX;
        return backward ? -gap : gap;
    }
    const std::int32_t link = backward ? m_nLink : neighbour->m_nLink;
    if (link >= 0)
        return 0;
    return neighbour->GetStoredKey() == GetStoredKey() ? INT_MAX : 0;
}

void CVoiceEvent::CopyContext(const std::uint8_t group4[4], const std::uint8_t group16[16])
{
    std::copy(group4, group4 + 4, m_abContext4.begin());
    std::copy(group16, group16 + 16, m_abContext16.begin());
}

void CVoiceEvent::GetTimeSignature(int* numerator, int* denominatorPower) const
{
    if (numerator != nullptr)
        *numerator = m_bNumerator;
    if (denominatorPower != nullptr)
        *denominatorPower = m_bDenominatorPower;
}

void CVoiceEvent::SetTimeSignature(int numerator, int denominatorPower)
{
    m_bNumerator = static_cast<std::uint8_t>(numerator);
    m_bDenominatorPower = static_cast<std::uint8_t>(denominatorPower);
}

// --- CMeasureVoiceEvent -------------------------------------------------------

int CMeasureVoiceEvent::GetPassCount() const
{
    int count = std::popcount(m_dwPassMask);
    if ((m_bRepeatFlags & 0x01) && count <= 2)
        count = 2;
    return count;
}

int CMeasureVoiceEvent::GetLastPass() const
{
    int last = m_dwPassMask == 0 ? 0 : 32 - std::countl_zero(m_dwPassMask);
    if ((m_bRepeatFlags & 0x01) && last <= 2)
        last = 2;
    return last;
}

void CMeasureVoiceEvent::SetPassCount(int count)
{
    if (m_dwPassMask == 0)
        return;
    if (count <= 0)
        count = 1;
    const int lowest = std::countr_zero(m_dwPassMask);
    const int bits = std::min(count, 32 - lowest);
    const std::uint64_t run = (std::uint64_t{1} << bits) - 1;
    m_dwPassMask = static_cast<std::uint32_t>(run << lowest);
}

void CMeasureVoiceEvent::AddPass(int n)
{
    if (n >= 1 && n <= 32)
        m_dwPassMask |= 1u << (n - 1);
}

void CMeasureVoiceEvent::RemovePass(int n)
{
    if (n >= 1 && n <= 32)
        m_dwPassMask &= ~(1u << (n - 1));
}

// --- Measure-ordered insertion of any other event ---------------------------------

std::uint16_t CMidiEvent::InsertVoiceOrdered(CMidiContext& ctx, CMidiTrack& track)
{
    std::uint8_t key[4];
    GetPositionKey(key);
    // The insertion takes the offset as the tick, so the event goes in
    // without its parent for a moment.
    CMidiEvent* const parentBefore = GetParent();
    const std::int32_t offset = m_nTimeOffset;
    m_nTimeOffset = GetAbsoluteTime();
    m_Parent.SetParent(nullptr);
    const CVoiceEvent* before = placeAmongMeasures(track, m_nTimeOffset, key, 0);
    const std::uint16_t hint = before != nullptr ? before->GetHandle(0) : 0;
    const std::uint16_t h = InsertInTrack(ctx, track, false, false, hint, 0, false, true);
    m_Parent.SetParent(parentBefore);
    m_nTimeOffset = offset;
    CMidiEvent* inserted = track.EventAt(h);
    if (inserted == nullptr)
        return 0;
    CVoiceEvent* parent = nullptr;
    const CEventList& list = track.GetEvents();
    std::uint16_t w = list.GetPrev(h);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(w, false))) {
        if ((parent = AsMeasureEvent(event)) != nullptr)
            break;
    }
    inserted->SetParent(ctx, parent, false, true);
    return h;
}
