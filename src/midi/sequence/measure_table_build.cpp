// Building the measure table: from the tempo, time and key signatures of
// track 0 for a MIDI file, and the repeat structure of a score from the
// measure events of its hidden document's track 0.

#include "midi/sequence/measure_event.h"
#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace
{

constexpr int kMaxRows = CMeasureTable::kMaxRows;

struct Timing {
    std::int64_t nWholeNoteMicros = 2000000;
    int nNumerator = 4;
    int nPower = 2;
    int nKey = 0;
    bool bMinor = false;
};

} // namespace

bool CMidiSequence::BuildMeasureTable(CMidiContext& ctx, CMeasureTable& table)
{
    if (ctx.m_bNoConsole || m_aTracks.empty() || m_aTracks.front() == nullptr)
        return false;
    const CMidiTrack& track = *m_aTracks.front();
    const CMeasureTableLock lock(table);

    // One walk over track 0, which in a format 0 file holds every event:
    // only meta events carry timing, and the others are passed by their
    // status alone. It notes each change of timing and the tick it comes at.
    struct Change {
        std::int32_t nTime;
        Timing after;
    };
    std::vector<Change> changes;
    Timing timing;
    const CEventList& list = track.GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (event->GetStatus() != 0xFF)
            continue;
        std::int32_t time = 0;
        std::uint32_t tempo = 0;
        int numerator = -1;
        int power = -1;
        int key = INT_MIN;
        bool minor = timing.bMinor;
        if (!event->GetTimingValues(ctx, &time, &tempo, &numerator, &power, &key, &minor))
            continue;
        if (tempo != 0)
            timing.nWholeNoteMicros = tempo;
        if (numerator >= 0) {
            // A numerator of 0 would give measures of no length.
            timing.nNumerator = numerator != 0 ? numerator : 4;
            timing.nPower = std::clamp(power, 0, kMaxDenominatorPower);
        }
        if (key != INT_MIN) {
            timing.nKey = key;
            timing.bMinor = minor;
        }
        changes.push_back({time, timing});
    }

    // The rows are made twice from the changes: counted first, so that the
    // table takes its memory once (a long song has tens of thousands of
    // measures, and a table grown row by row copied them at every step),
    // then filled. Counting sets scratch rows, which touch neither the table
    // nor the play range.
    const auto makeRows = [&](bool fill) {
        Timing current;
        int rows = 0;
        std::int32_t start = 0;
        const auto setRow = [&](CMeasureRow& row) {
            CMeasureTable::SetRow(ctx, row, start, current.nWholeNoteMicros, current.nNumerator,
                                  current.nPower, current.nKey, current.bMinor);
        };
        const auto fillUpTo = [&](std::int64_t until) {
            // A new row differs from the one before it under the same timing
            // by its start alone: it is set once and copied.
            CMeasureRow fresh;
            bool freshSet = false;
            if (!fill) {
                if (start < until)
                    setRow(fresh);
                while (start < until && rows < kMaxRows) {
                    ++rows;
                    if (std::int64_t{start} + fresh.m_nLength > INT_MAX)
                        break;
                    start += fresh.m_nLength;
                }
                return;
            }
            while (start < until && rows < kMaxRows) {
                CMeasureRow row;
                if (rows < table.GetCount()) {
                    row = table.GetMeasure(rows);
                    setRow(row);
                } else {
                    if (!freshSet) {
                        setRow(fresh);
                        freshSet = true;
                    }
                    row = fresh;
                    row.m_nStart = start;
                }
                if (table.Append(row, rows) < 0)
                    return;
                ++rows;
                if (std::int64_t{start} + row.m_nLength > INT_MAX)
                    break;
                start += row.m_nLength;
            }
        };
        for (const Change& change : changes) {
            fillUpTo(change.nTime);
            current = change.after;
        }
        // One measure beyond the song's end.
        CMeasureRow probe;
        CMeasureTable::SetRow(ctx, probe, 0, current.nWholeNoteMicros, current.nNumerator,
                              current.nPower, current.nKey, current.bMinor);
        fillUpTo(std::int64_t{probe.m_nLength} + ctx.GetSongLength());
        if (fill) {
            table.Truncate(rows);
            table.SetEndTick(start);
        }
        return rows;
    };

    table.Reserve(makeRows(false));
    makeRows(true);
    table.Shrink();
    return true;
}

bool CMidiSequence::BuildMeasuresFromVoiceEvents(CMidiContext& /*ctx*/, CMeasureTable& table)
{
    if (m_aTracks.empty() || m_aTracks.front() == nullptr || table.GetCount() == 0)
        return false;
    const CMeasureTableLock lock(table);
    const auto& measures = m_aTracks.front()->GetMeasureEvents();

    struct Merged {
        std::uint8_t bFlags = 0;
        std::uint16_t wOptions = 0;
        std::uint32_t dwPasses = 0;
        int nLastPass = 0;
    } merged;
    int current = 0;
    int repeatStart = 0;
    std::int32_t previousTick = 0;

    const auto merge = [&merged](const CVoiceEvent& event) {
        merged.bFlags |= event.GetRepeatFlags();
        merged.wOptions |= event.GetOptionWord();
        merged.dwPasses |= event.GetPassMask();
        merged.nLastPass = std::max(merged.nLastPass, event.GetLastPass());
    };
    const auto write = [&]() {
        if (CMeasureRow* before = table.GetRow(current - 1))
            before->m_bRepeatFlags |= merged.bFlags & (kRepeatEnd | kEndingEnd);
        CMeasureRow* row = table.GetRow(current);
        if (row == nullptr)
            return;
        row->m_bRepeatFlags = merged.bFlags & (kRepeatStart | kEndingStart);
        row->m_bRepeatCount = 0;
        if (merged.bFlags & kRepeatStart) {
            row->m_bRepeatCount = static_cast<std::uint8_t>(merged.nLastPass);
            repeatStart = current;
        }
        row->m_dwPassMask = (merged.bFlags & kEndingStart) ? merged.dwPasses : 0;

        const int highest = row->m_dwPassMask == 0 ? 0 : 32 - std::countl_zero(row->m_dwPassMask);
        CMeasureRow* startRow = table.GetRow(repeatStart);
        if (highest > 2) {
            startRow->m_bRepeatCount =
                static_cast<std::uint8_t>(std::max<int>(startRow->m_bRepeatCount, highest));
            if (repeatStart == 0)
                startRow->m_bRepeatFlags |= kRepeatStart;
        } else if (repeatStart == 0 && (highest != 0 || (merged.bFlags & kRepeatEnd))) {
            // A repeat end or an ending without a repeat start repeats from
            // the beginning.
            startRow->m_bRepeatCount =
                static_cast<std::uint8_t>(std::max<int>(startRow->m_bRepeatCount, 2));
            startRow->m_bRepeatFlags |= kRepeatStart;
        }

        const std::uint16_t options = merged.wOptions;
        row->m_wStopFlags = options & 0x70;
        if (options & 0x01)
            row->m_bRepeatFlags |= kJumpMark1;
        if (options & 0x04)
            row->m_bRepeatFlags |= kJumpMark3;
        if (options & 0x02)
            row->m_bRepeatFlags |= kJumpMark2;
        row->m_wJumpCondition = 0;
        if (options & 0x80) {
            row->m_wJumpTarget = kJumpToStart;
        } else if (options & 0x100) {
            row->m_wJumpTarget = kJumpToMark2;
        } else if (options & 0x200) {
            row->m_wJumpTarget = kJumpToMark3;
            row->m_wJumpCondition = 1;
        } else {
            row->m_wJumpTarget = kNoJump;
        }
    };

    for (std::size_t i = 0; i < measures.size() && current < table.GetCount(); ++i) {
        const CVoiceEvent& event = *measures[i];
        const std::int32_t t = event.GetAbsoluteTime();
        const int count = event.GetMeasureCount();
        const bool last = i + 1 == measures.size();
        if (t <= previousTick && !last) {
            current += std::max(count - 1, 0);
            merge(event);
        } else {
            write();
            current += std::max(count, 1);
            merged = Merged();
            merge(event);
        }
        previousTick = t;
    }
    // The marks of the last measure event (a repeat sign or an ending at the
    // final barline) count as much as the others.
    write();
    return true;
}
