/*
 * Walks the events of one or many tracks in time order, following repeats, endings and jumps when
 * asked. A CTrackCursor stands between two events of its track, one behind and one ahead, and each
 * step shifts that pair. CTrackCursorSet merges its cursors: SelectExtremes picks the earliest
 * event ahead and the latest behind, Step advances the chosen cursor, and FollowMeasures then
 * decides whether playback goes on or all cursors seek elsewhere. Visit counts, seek counts and
 * taken jumps are kept in the context's measure table, not in the set, so walks over one context
 * share them.
 */
#include "midi/sequence/track_cursor.h"

#include "midi/sequence/measure_event.h"
#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>

namespace
{

// Channels 0 to 15 take the bit of their number, so channel 9 is 0x200. Higher values share bit
// 16, which lets a mask choose such events separately.
std::uint32_t channelBit(const CMidiEvent& event)
{
    const int channel = event.GetChannel();
    return channel < 16 ? 1u << channel : 1u << 16;
}

} // namespace

// --- CTrackCursor ---------------------------------------------------------------

CTrackCursor::CTrackCursor(CMidiContext& ctx, CMidiTrack& track, std::int32_t time)
    : m_ctx(ctx), m_track(track)
{
    // At time 0 both handles stay 0, the "not started" state, and the first StepForward begins at
    // the head of the list.
    if (time != 0)
        SeekTo(time, kAllChannels);
}

std::uint8_t CTrackCursor::FlagsOf(const CMidiEvent& event) const
{
    if (!event.IsNote())
        return 0;
    return event.IsNoteOn() ? kFlagNoteOn : kFlagNoteOff;
}

// The event ahead becomes the event behind, and the next event whose channel is in `mask` comes
// ahead. On reaching the end it returns false, yet the last event has still moved behind; a
// further call changes nothing.
bool CTrackCursor::StepForward(std::uint32_t mask)
{
    if (mask == 0)
        mask = kAllChannels;
    if (m_wForwardHandle == kPastEnd)
        return false;
    m_wBackHandle = m_wForwardHandle;
    m_nBackTime = m_nForwardTime;
    m_bBackFlags = m_bForwardFlags;

    const CEventList& list = m_track.GetEvents();
    std::uint16_t h = m_wForwardHandle == 0 ? list.GetHead() : list.GetNext(m_wForwardHandle);
    const CMidiEvent* event = nullptr;
    for (; h != 0; h = list.GetNext(h)) {
        event = m_track.EventAt(h);
        if (channelBit(*event) & mask)
            break;
    }
    if (h == 0) {
        m_wForwardHandle = kPastEnd;
        m_nForwardTime = INT_MAX;
        m_bForwardFlags = 0;
        return false;
    }
    m_wForwardHandle = h;
    // The shift is nonzero while ReplayMeasures has earlier measures sounding at a later place, so
    // this can differ from the event's own time.
    m_nForwardTime = event->GetAbsoluteTime() + m_nTrackShift;
    m_bForwardFlags = FlagsOf(*event);
    // May put an earlier measure event ahead instead, so it has to run after the handle, time and
    // flags are set and before the result is formed.
    ReplayMeasures();
    return IsReal(m_wForwardHandle);
}

// Option bit 0x0008 marks a measure that repeats what came before it. On arrival at one, the
// cursor goes back to the nearest unmarked measure and shifts its times to the mark. Ordinals of 0
// or less are left alone.
void CTrackCursor::ReplayMeasures()
{
    if (m_track.GetOrdinal() <= 0)
        return;
    const CVoiceEvent* marked = AsMeasureEvent(m_track.EventAt(m_wForwardHandle));
    if (marked == nullptr || !(marked->GetOptionWord() & 0x0008))
        return;
    // The cursor is on its way back from a replay. Each marked measure it passes takes one off the
    // counter and is played at its own time, without starting another replay.
    if (m_nReplayCounter != 0) {
        --m_nReplayCounter;
        m_nTrackShift = 0;
        m_nForwardTime = marked->GetAbsoluteTime();
        return;
    }
    // The measures before the marked ones are played again in their place.
    const auto& measures = m_track.GetMeasureEvents();
    const auto at = std::find(measures.begin(), measures.end(), marked);
    int counter = 0;
    const CVoiceEvent* replayStart = nullptr;
    // Searches backwards from the mark, counting the marked measures in between. The decrement
    // comes first, so the loop ends at the first measure without stepping before it.
    for (auto it = at; it != measures.begin();) {
        --it;
        if ((*it)->GetOptionWord() & 0x0008) {
            ++counter;
            continue;
        }
        replayStart = *it;
        break;
    }
    // With no unmarked measure earlier there is nothing to replay, and the mark is passed like any
    // other event.
    if (replayStart == nullptr)
        return;
    // The counter is the number of marks to pass until the cursor is back here. With measure A at
    // 0 and marked B and C at 1920 and 3840, arriving at C sets counter 2 and shift 3840; A sounds
    // at 3840, then B and C bring the counter to 0.
    m_nReplayCounter = counter + 1;
    m_nTrackShift = marked->GetAbsoluteTime() - replayStart->GetAbsoluteTime();
    m_wForwardHandle = replayStart->GetHandle(0);
    m_nForwardTime = replayStart->GetAbsoluteTime() + m_nTrackShift;
    m_bForwardFlags = 0;
}

// The mirror of StepForward: the event behind moves ahead and the list is searched towards its
// head. A back handle of 0 starts from the tail, and kPastEnd on this side means before the first
// event.
bool CTrackCursor::StepBackward(std::uint32_t mask)
{
    if (mask == 0)
        mask = kAllChannels;
    m_wForwardHandle = m_wBackHandle;
    m_nForwardTime = m_wBackHandle == kPastEnd || m_wBackHandle == 0 ? INT_MAX : m_nBackTime;
    m_bForwardFlags = m_bBackFlags;
    const CEventList& list = m_track.GetEvents();
    std::uint16_t h = 0;
    if (m_wBackHandle == 0)
        h = list.GetTail();
    else if (m_wBackHandle != kPastEnd)
        h = list.GetPrev(m_wBackHandle);
    for (; h != 0; h = list.GetPrev(h)) {
        const CMidiEvent* event = m_track.EventAt(h);
        if (channelBit(*event) & mask) {
            m_wBackHandle = h;
            m_nBackTime = event->GetAbsoluteTime();
            m_bBackFlags = FlagsOf(*event);
            return true;
        }
    }
    // The event that was behind is now ahead, so a later StepForward carries on from it.
    m_wBackHandle = kPastEnd;
    m_nBackTime = 0;
    m_bBackFlags = 0;
    return false;
}

// Leaves the last event before `time` behind and the first at or after it ahead. With events at 0,
// 480 and 960, seeking 480 puts 0 behind and 480 ahead.
bool CTrackCursor::SeekTo(std::int32_t time, std::uint32_t mask)
{
    const bool started = m_wBackHandle != 0 || m_wForwardHandle != 0;
    // Already strictly between the two events, so nothing needs to move.
    if (started && m_nBackTime < time && m_nForwardTime > time)
        return IsReal(m_wBackHandle) && IsReal(m_wForwardHandle);
    // Otherwise the walk starts from wherever the cursor stands; only time 0 or a fresh cursor
    // begins again at the head, with any replay forgotten.
    if (time == 0 || !started) {
        m_wBackHandle = m_wForwardHandle = 0;
        m_nBackTime = 0;
        m_nForwardTime = 0;
        m_nTrackShift = 0;
        m_nReplayCounter = 0;
        StepForward(mask);
        if (time == 0)
            return IsReal(m_wForwardHandle);
    }
    while (IsReal(m_wForwardHandle) && m_nForwardTime < time)
        StepForward(mask);
    // Several events may share one tick; going back while the event behind is not earlier puts the
    // first of them ahead.
    while (IsReal(m_wBackHandle) && m_nBackTime >= time) {
        if (!StepBackward(mask))
            break;
    }
    return IsReal(m_wBackHandle) || IsReal(m_wForwardHandle);
}

// --- CTrackCursorSet --------------------------------------------------------------

CTrackCursorSet::CTrackCursorSet(CMidiContext& ctx, int firstSlot, int lastSlot,
                                 std::uint32_t channelMask, std::int32_t seekTime,
                                 std::int32_t rangeStart, std::int32_t rangeEnd,
                                 std::uint16_t flagMask, std::uint16_t flagValue,
                                 bool followRepeats)
    : m_ctx(ctx), m_pTable(&ctx.GetMeasureTable()), m_dwMask(channelMask),
      m_nRangeStart(rangeStart), m_nRangeEnd(rangeEnd), m_bFollow(followRepeats)
{
    CMeasureTable& table = *m_pTable;
    const int startMeasure = rangeStart == 0 ? 0 : std::max(table.FindMeasure(rangeStart, 0), 0);
    // The base level stands for the whole range, as pass 1 of 2. It serves a repeat end that has
    // no repeat start before it, which then returns to the first measure of the range.
    m_aRepeats[0] = {1, 2, startMeasure};
    {
        // The counters belong to the context's table, so making a set resets them for any other
        // set walking the same context.
        const CMeasureTableLock lock(table);
        table.ResetPasses();
        m_nCurrentMeasure = std::max(table.FindMeasure(seekTime, 0), 0);
        for (int i = 0; i < table.GetCount(); ++i)
            table.GetRow(i)->m_wVisitCount = 0;
        if (CMeasureRow* row = table.GetRow(m_nCurrentMeasure)) {
            ++row->m_bSeekCount;
            // The walk may begin on a repeat start, which FollowMeasures would not see, as it
            // opens levels only for measures it moves to.
            if (row->m_bRepeatFlags & kRepeatStart)
                PushRepeat(m_nCurrentMeasure);
        }
    }

    const CMidiSequence& sequence = ctx.GetSequence();
    lastSlot = std::min(lastSlot, sequence.GetTrackArraySize() - 1);
    const auto addCursor = [&](CMidiTrack* track) {
        if (track == nullptr)
            return;
        if (flagMask != 0 && (track->GetFlags() & flagMask) != flagValue)
            return;
        // Built at time 0 and sought separately, because the cursor's constructor would seek over
        // all channels and ignore the mask.
        auto cursor = std::make_unique<CTrackCursor>(ctx, *track, 0);
        if (seekTime != 0)
            cursor->SeekTo(seekTime, m_dwMask);
        m_aCursors.push_back(std::move(cursor));
    };
    // Track 0 is added first, and SelectExtremes lets the lower index win a tie, so its events
    // come before others at the same tick.
    if ((channelMask & kWithTrackZero) && firstSlot != 0 && sequence.GetTrackArraySize() > 0)
        addCursor(sequence.GetTrackBySlot(0));
    for (int slot = std::max(firstSlot, 0); slot <= lastSlot; ++slot)
        addCursor(sequence.GetTrackBySlot(slot));
    // The track-zero flag has done its work; from here the mask holds channel bits alone.
    m_dwMask &= kAllChannels;
    SelectExtremes();
}

CTrackCursorSet::~CTrackCursorSet() = default;

bool CTrackCursorSet::UsesTable() const
{
    return m_bFollow && m_pTable != nullptr && m_pTable->GetCount() != 0;
}

// Must follow every movement of the cursors, since the getters rely on the indexes and edge flags
// set here. Strict comparisons give equal times to the earlier cursor. An event at tick 0 is not
// chosen as the one behind.
void CTrackCursorSet::SelectExtremes()
{
    m_wBackIndex = kNone;
    m_wForwardIndex = kNone;
    std::int32_t latestBack = INT_MIN;
    std::int32_t earliestForward = INT_MAX;
    for (std::size_t i = 0; i < m_aCursors.size(); ++i) {
        const CTrackCursor& cursor = *m_aCursors[i];
        if (CTrackCursor::IsReal(cursor.m_wBackHandle)) {
            const std::int32_t t = cursor.m_nBackTime;
            if (t > 0 && t >= m_nRangeStart && t <= m_nRangeEnd && t > latestBack) {
                latestBack = t;
                m_wBackIndex = static_cast<std::uint16_t>(i);
            }
        }
        if (CTrackCursor::IsReal(cursor.m_wForwardHandle)) {
            const std::int32_t t = cursor.m_nForwardTime;
            if (t >= m_nRangeStart && t <= m_nRangeEnd && t < earliestForward) {
                earliestForward = t;
                m_wForwardIndex = static_cast<std::uint16_t>(i);
            }
        }
    }
    m_bAtRangeStart = m_wBackIndex != kNone && latestBack == m_nRangeStart;
    m_bAtRangeEnd = m_wForwardIndex != kNone && earliestForward == m_nRangeEnd;
}

std::int32_t CTrackCursorSet::GetCurrentNextTime() const
{
    if (m_wForwardIndex == kNone)
        return INT_MAX;
    return m_aCursors[m_wForwardIndex]->m_nForwardTime;
}

// At the end of the range only a note-off is handed out, so sounding notes can finish while
// nothing new starts. GetCurrentNextTime still reports the tick in either case.
CMidiEvent* CTrackCursorSet::GetCurrentNextEvent() const
{
    if (m_wForwardIndex == kNone)
        return nullptr;
    const CTrackCursor& cursor = *m_aCursors[m_wForwardIndex];
    CMidiEvent* event = cursor.GetTrack().EventAt(cursor.m_wForwardHandle);
    if (event != nullptr && m_bAtRangeEnd && !(event->IsNote() && event->IsNoteOff()))
        return nullptr;
    return event;
}

// Backwards the roles change: at the start of the range only a note-on is handed out.
CMidiEvent* CTrackCursorSet::GetCurrentPrevEvent() const
{
    if (m_wBackIndex == kNone)
        return nullptr;
    const CTrackCursor& cursor = *m_aCursors[m_wBackIndex];
    CMidiEvent* event = cursor.GetTrack().EventAt(cursor.m_wBackHandle);
    if (event != nullptr && m_bAtRangeStart && !(event->IsNote() && event->IsNoteOn()))
        return nullptr;
    return event;
}

std::int32_t CTrackCursorSet::GetForwardShift() const
{
    return m_wForwardIndex == kNone ? 0 : m_aCursors[m_wForwardIndex]->m_nTrackShift;
}

// Once the current measure closes a repeat or an ending, a tick beyond the current and previous
// measures belongs to the enclosing level, so that level's pass is returned.
int CTrackCursorSet::GetPassAt(std::int32_t tick) const
{
    if (m_nDepth > 0 && m_pTable != nullptr) {
        const int measure = m_pTable->FindMeasure(tick, 0);
        const std::uint8_t flags = m_pTable->GetMeasure(m_nCurrentMeasure).m_bRepeatFlags;
        if (measure != m_nPreviousMeasure && measure != m_nCurrentMeasure &&
            (flags & (kRepeatEnd | kEndingEnd)))
            return m_aRepeats[static_cast<std::size_t>(m_nDepth - 1)].bPass;
    }
    return Top().bPass;
}

// An unfinished level stays below the new one; a finished level is replaced in place. Bit 0x80 of
// bPasses marks a level that PopRepeat may remove, so a count of 2 is pushed as 0x82. Replacing
// the base keeps the bit clear and the base cannot be popped.
bool CTrackCursorSet::PushRepeat(int measure)
{
    if (m_nDepth > kMaxDepth - 2)
        return false;
    const int count = m_pTable != nullptr ? m_pTable->GetMeasure(measure).m_bRepeatCount & 0x7F : 1;
    if (!Top().IsFinished()) {
        ++m_nDepth;
        Top() = {1, static_cast<std::uint8_t>(count | 0x80), measure};
    } else {
        const std::uint8_t nested = Top().bPasses & 0x80;
        Top() = {1, static_cast<std::uint8_t>(count | nested), measure};
    }
    return true;
}

bool CTrackCursorSet::PopRepeat()
{
    if (m_nDepth == 0 || !Top().IsNested())
        return false;
    --m_nDepth;
    return true;
}

// Starts at 1 because the base level must not hold back a jump; it often still has its second pass
// open.
bool CTrackCursorSet::NestedLevelsFinished() const
{
    for (int i = 1; i <= m_nDepth; ++i) {
        const RepeatLevel& level = m_aRepeats[static_cast<std::size_t>(i)];
        if (level.IsNested() && !level.IsFinished())
            return false;
    }
    return true;
}

// A target is one of the special codes or a plain row number. A mark that is not found gives the
// row count, one past the last measure.
int CTrackCursorSet::ResolveTarget(std::uint16_t target) const
{
    const CMeasureTable& table = *m_pTable;
    int row = -1;
    switch (target) {
    case kJumpToMark2:
        row = table.FindFlag(kJumpMark2);
        break;
    case kJumpToMark1:
        row = table.FindFlag(kJumpMark1);
        break;
    case kJumpToMark3:
        row = table.FindFlag(kJumpMark3);
        break;
    case kJumpToStart:
        row = std::max(table.FindMeasure(m_nRangeStart, 0), 0);
        break;
    default:
        row = target;
        break;
    }
    return row < 0 ? table.GetCount() : row;
}

bool CTrackCursorSet::Step()
{
    if (!m_bFollow)
        m_bEnded = false;
    else if (m_bEnded)
        return false;

    // Only the cursor with the earliest event moves, which merges the tracks in time order. With
    // none chosen, as before the first step, all of them move.
    if (m_wForwardIndex != kNone) {
        m_aCursors[m_wForwardIndex]->StepForward(m_dwMask);
    } else {
        for (auto& cursor : m_aCursors)
            cursor->StepForward(m_dwMask);
    }
    SelectExtremes();
    const std::int32_t next = GetCurrentNextTime();

    if (UsesTable()) {
        const CMeasureTableLock lock(*m_pTable);
        if (!FollowMeasures(next)) {
            m_bEnded = true;
            return false;
        }
    }
    // The time is read again, because FollowMeasures may have sought all cursors to another place.
    return m_wForwardIndex != kNone && GetCurrentNextTime() <= m_nRangeEnd;
}

// Brings the current measure up to the one holding `next`, measure by measure, applying what each
// one ends or starts. False ends the walk.
bool CTrackCursorSet::FollowMeasures(std::int32_t next)
{
    CMeasureTable& table = *m_pTable;
    const int count = table.GetCount();
    const int m = m_nCurrentMeasure;
    CMeasureRow* current = table.GetRow(m);
    if (current == nullptr || (current->m_bRepeatFlags & m_wStopMask))
        return false;
    // Several events in one measure count as a single visit; jump conditions below depend on this.
    if (m != m_nPreviousMeasure) {
        ++current->m_wVisitCount;
        m_nPreviousMeasure = m;
    }
    const bool nextInRange = next != INT_MAX && next <= m_nRangeEnd;

    int j = m;
    // Each pass of the loop leaves one measure; a song cannot leave more
    // measures in one step than it has rows, and a little more for jumps.
    for (int guard = 0; guard <= 4 * count + 8; ++guard) {
        if (j < 0 || j >= count) {
            // Events beyond the last measure: they are walked in time order,
            // with no repeats left to follow.
            m_bFollow = false;
            m_nCurrentMeasure = j;
            return true;
        }
        const CMeasureRow& row = table.GetMeasure(j);
        if (row.End() > next) {
            m_nCurrentMeasure = j;
            return true;
        }
        const std::int32_t endOfJ = row.End();
        // Passes, jumps and levels change only once `next` is beyond the end of j. While it equals
        // the end, the way on is worked out but not recorded, because events at that tick are
        // still to be delivered and the same measure will be judged again.
        const bool endsBefore = endOfJ < next;
        // A measure whose flags meet the stop mask (the end of a jump's
        // way, "fine") ends playback with its own end: at that tick only the
        // note-offs that end it are delivered.
        if (row.m_bRepeatFlags & m_wStopMask) {
            if (endsBefore)
                return false;
            m_bAtRangeEnd = true;
            m_nCurrentMeasure = j;
            return true;
        }

        // Where playback goes after measure j.
        int e = j + 1;
        if (nextInRange) {
            const bool endsSection = (row.m_bRepeatFlags & kRepeatEnd) ||
                                     ((row.m_bRepeatFlags & kEndingEnd) && Top().bPass >= 2);
            if (endsSection) {
                // For a repeat of measures 0 to 3 played twice, the first arrival at the end of 3
                // goes back to 0 and makes it pass 2. The second finds the level finished, removes
                // it and goes on to 4.
                if (!Top().IsFinished()) {
                    e = Top().nStart;
                    if (endsBefore)
                        ++Top().bPass;
                } else {
                    if (endsBefore)
                        PopRepeat();
                    e = j + 1;
                }
            }
        } else {
            const bool baseAtStart = m_nDepth == 0;
            if (!Top().IsFinished() && !baseAtStart) {
                e = Top().nStart;
                // No event is left in the range, so `next` is INT_MAX and the end of j is already
                // behind; the pass can be counted without the endsBefore test.
                ++Top().bPass;
            } else {
                const CMeasureRow* after = table.GetRow(e);
                const bool pendingJump =
                    after != nullptr && after->HasJump() && !after->IsJumpTaken() &&
                    (after->m_wJumpCondition == 0 || after->m_wJumpCondition == row.m_bSeekCount);
                if (!pendingJump) {
                    // The last events may stand at the start of the next
                    // measure (the current one follows them lazily): then
                    // that measure is played through before the walk ends,
                    // so that a jump after it is still seen.
                    const std::int32_t lastTime =
                        m_wBackIndex != kNone ? m_aCursors[m_wBackIndex]->m_nBackTime : INT_MIN;
                    if (lastTime >= endOfJ && e < count) {
                        j = e;
                        continue;
                    }
                    return false;
                }
            }
        }

        // Jumps and skipped endings, while they move the target.
        for (int hops = 0; hops <= count + 1; ++hops) {
            CMeasureRow* target = table.GetRow(e);
            if (target == nullptr)
                break;
            int moved = e;
            // The jump stands at the start of its measure and is taken instead of playing it. With
            // condition 1 the first arrival finds no visit and plays on; the next finds one and
            // jumps.
            if (target->HasJump() && !target->IsJumpTaken() && NestedLevelsFinished() &&
                (target->m_wJumpCondition == 0 ||
                 target->m_wJumpCondition <= target->m_wVisitCount)) {
                const int resolved = ResolveTarget(target->JumpTarget());
                // Marking the jump as taken keeps it from firing again on the way round, and its
                // stop flags now tell where playback ends.
                if (resolved != e && endsBefore) {
                    m_wStopMask = target->m_wStopFlags;
                    Top().nStart = m_aRepeats[0].nStart;
                    target->m_wJumpTarget |= kJumpTaken;
                }
                moved = resolved;
            } else if ((target->m_bRepeatFlags & kEndingStart) && Top().bPass != 0 &&
                       !((target->m_dwPassMask >> (Top().bPass - 1)) & 1)) {
                // This ending is not for the current pass. On pass 2 a mask of 1 has bit 1 clear,
                // so the search goes past the ending's close, or to the next start; with neither,
                // to the end of the table.
                moved = count;
                for (int k = e; k < count; ++k) {
                    const std::uint8_t flags = table.GetMeasure(k).m_bRepeatFlags;
                    if (flags & (kRepeatEnd | kEndingEnd)) {
                        moved = k + 1;
                        break;
                    }
                    // Skips k == e, whose own ending start would stop the search at once.
                    if (k > e && (flags & (kRepeatStart | kEndingStart))) {
                        moved = k;
                        break;
                    }
                }
            }
            if (moved == e)
                break;
            e = moved;
        }

        // Going back for another pass also lands on a repeat start, but on the top level's own,
        // which must not open a second level.
        if (endsBefore && e < count && (table.GetMeasure(e).m_bRepeatFlags & kRepeatStart) &&
            e != Top().nStart)
            PushRepeat(e);

        // Playback runs straight on, so no seek is needed. At the exact end tick the walk stays in
        // j; later than that, the next measure is judged in turn.
        if (e == j + 1) {
            if (endOfJ == next) {
                m_nCurrentMeasure = j;
                return true;
            }
            j = e;
            continue;
        }
        if (endsBefore) {
            if (e >= 0 && e < count) {
                const std::int32_t start = table.GetMeasureStart(e);
                // Distance from the place left to the place reached: leaving at 7680 for 1920
                // gives -5760.
                m_nJumpShift = start - endOfJ;
                m_nJumpTime = start;
                SeekAll(start);
            } else {
                SeekAll(m_nRangeStart);
            }
            // Set after SeekAll, which saves the old value as the previous measure and puts in the
            // one it looked up from the tick.
            m_nCurrentMeasure = e;
            return true;
        }
        // The jump waits for the events at the end of j; only note-offs are
        // delivered at that tick.
        m_bAtRangeEnd = true;
        m_nCurrentMeasure = j;
        return true;
    }
    return false;
}

// The |= does not short-circuit, so each cursor is sought even after one has succeeded. The
// measure reached has its seek count raised, which the pending-jump test in FollowMeasures
// compares with the jump's condition.
bool CTrackCursorSet::SeekAll(std::int32_t time)
{
    bool any = false;
    for (auto& cursor : m_aCursors)
        any |= cursor->SeekTo(time, m_dwMask);
    SelectExtremes();
    if (m_pTable != nullptr) {
        const int measure = m_pTable->FindMeasure(time, 0);
        m_nPreviousMeasure = m_nCurrentMeasure;
        m_nCurrentMeasure = measure;
        if (CMeasureRow* row = m_pTable->GetRow(measure))
            ++row->m_bSeekCount;
    }
    return any;
}

// Goes back in plain time order, without consulting repeats or jumps. With no event chosen behind,
// all cursors step back.
bool CTrackCursorSet::StepBackward()
{
    if (m_wBackIndex != kNone) {
        m_aCursors[m_wBackIndex]->StepBackward(m_dwMask);
    } else {
        for (auto& cursor : m_aCursors)
            cursor->StepBackward(m_dwMask);
    }
    SelectExtremes();
    if (m_wBackIndex == kNone)
        return false;
    return m_aCursors[m_wBackIndex]->m_nBackTime >= m_nRangeStart;
}
