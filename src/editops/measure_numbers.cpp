#include "measure_numbers.h"

#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/score_core.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// Barline kinds of a repeat start, which may stand right after a system's
// signatures without opening a measure of its own.
constexpr int kRepeatStartKind = 134;
constexpr int kLeftRepeatKind = 136;

bool isMeasureMark(const std::uint8_t* record)
{
    return HasTag(record, "arpg") || HasTag(record, "barl") || HasTag(record, "sbeg") ||
           HasTag(record, "send");
}

bool isMeasureStart(const std::uint8_t* record)
{
    return HasTag(record, "barl") || HasTag(record, "sbeg") || HasTag(record, "send");
}

bool isSignature(const std::uint8_t* record)
{
    return record != nullptr &&
           (HasTag(record, "clef") || HasTag(record, "kysg") || HasTag(record, "tmsg"));
}

bool isRepeatStart(const std::uint8_t* barline)
{
    const int kind = reinterpret_cast<const BarlineRecord*>(barline)->m_bKind;
    return kind == kRepeatStartKind || kind == kLeftRepeatKind;
}

// One stave of the system being numbered: its block stays locked while the
// numbering runs, and `at` is the barline-like record it stands on.
class NumberedStave
{
public:
    explicit NumberedStave(HBLOCK handle)
        : m_hBlock(handle), m_pBlock(static_cast<std::uint8_t*>(platform::BlockLock(handle)))
    {
    }
    ~NumberedStave()
    {
        if (m_pBlock != nullptr)
            platform::BlockUnlock(m_hBlock);
    }
    NumberedStave(NumberedStave&& other) noexcept
        : m_hBlock(other.m_hBlock), m_pBlock(std::exchange(other.m_pBlock, nullptr)),
          m_nAt(other.m_nAt), m_nBefore(other.m_nBefore), m_nTwoBefore(other.m_nTwoBefore)
    {
    }
    NumberedStave(const NumberedStave&) = delete;
    NumberedStave& operator=(const NumberedStave&) = delete;
    NumberedStave& operator=(NumberedStave&&) = delete;

    bool Valid() const { return m_pBlock != nullptr && header().m_nLastObject < header().m_nUsed; }
    bool AtEnd() const { return m_nAt >= header().m_nLastObject; }
    std::uint8_t* Current() const { return record(m_nAt); }
    std::uint8_t* Before() const { return record(m_nBefore); }
    std::uint8_t* TwoBefore() const { return record(m_nTwoBefore); }
    // The record that follows the current one.
    std::uint8_t* After() const { return AtEnd() ? nullptr : record(next(m_nAt)); }

    // Steps to the next barline or to the stave-end record; true on a barline.
    bool Advance()
    {
        while (!AtEnd()) {
            m_nTwoBefore = m_nBefore;
            m_nBefore = m_nAt;
            m_nAt = next(m_nAt);
            if (HasTag(Current(), "barl"))
                return true;
        }
        return false;
    }

    // Whether the current record lies within two stave heights of the right
    // end and only signatures follow it.
    bool IsCourtesyBarline() const
    {
        const SRect& staff = header().m_rcStaff;
        const int rightEnd = staff.right - staff.left;
        const int height = staff.bottom - staff.top;
        if (reinterpret_cast<const VovObject*>(Current())->m_rcBox.left < rightEnd - 2 * height)
            return false;
        for (int offset = next(m_nAt); offset < header().m_nLastObject; offset = next(offset))
            if (!isSignature(record(offset)))
                return false;
        return true;
    }

private:
    const StaveHeader& header() const { return *StaveHeaderOf(m_pBlock); }
    std::uint8_t* record(int offset) const
    {
        return offset >= 0 ? StaveStreamOf(m_pBlock) + offset : nullptr;
    }
    // The next known record after `offset`, the stave-end record at the latest.
    int next(int offset) const
    {
        const int last = header().m_nLastObject;
        std::uint8_t* stream = StaveStreamOf(m_pBlock);
        int at = offset + std::max<int>(RecordSizeOf(stream + offset), 1);
        while (at < last && GetObjectType(stream + at) < 0)
            ++at;
        return std::min(at, last);
    }

    HBLOCK m_hBlock;
    std::uint8_t* m_pBlock;
    int m_nAt = 0;
    int m_nBefore = -1;
    int m_nTwoBefore = -1;
};

void writeNumber(std::uint8_t* barline, int number, int x)
{
    auto* record = reinterpret_cast<BarlineRecord*>(barline);
    record->m_nMeasure = static_cast<std::int16_t>(number);
    record->m_nX = static_cast<std::int16_t>(x);
}

// The stem of a one-stem chord that is a multi-measure rest; null otherwise.
const StemRecord* multiMeasureRest(const std::uint8_t* chord, const std::uint8_t* stem)
{
    if (chord == nullptr || stem == nullptr || !HasTag(chord, "vrte") || !HasTag(stem, "stem") ||
        (reinterpret_cast<const ChordRecord*>(chord)->m_bStems & 0x0F) != 1)
        return nullptr;
    const auto* record = reinterpret_cast<const StemRecord*>(stem);
    return (record->m_bValue & 0x80) != 0 ? record : nullptr;
}

// Numbers one system, `counter` running on from the systems before it.
void numberSystem(ScoreSystem& system, int& counter)
{
    std::vector<NumberedStave> staves;
    staves.reserve(static_cast<std::size_t>(system.m_nStaveCount));
    for (int t = 0; t < system.m_nStaveCount; ++t) {
        staves.emplace_back(system.m_ahStaves[t]);
        if (!staves.back().Valid())
            staves.pop_back();
    }
    if (staves.empty())
        return;
    const auto allAtEnd = [&] {
        return std::all_of(staves.begin(), staves.end(),
                           [](const NumberedStave& s) { return s.AtEnd(); });
    };
    while (!allAtEnd()) {
        for (std::size_t i = 0; i < staves.size(); ++i) {
            NumberedStave& stave = staves[i];
            if (stave.AtEnd())
                continue;
            if (i == 0) {
                std::uint8_t* r = stave.Current();
                if (HasTag(r, "sbeg")) {
                    if (!HasTag(stave.After(), "barl"))
                        ++counter;
                } else {
                    const bool afterSignatures = isSignature(stave.Before()) && isRepeatStart(r);
                    if (!afterSignatures)
                        ++counter;
                    if (const StemRecord* rest =
                            multiMeasureRest(stave.TwoBefore(), stave.Before())) {
                        // A count of 0 from a file stands for one measure, so
                        // the numbers never run backwards.
                        counter += std::max(rest->m_bValue & 0x7F, 1) - 1;
                    }
                    const int number =
                        afterSignatures || stave.IsCourtesyBarline() ? -counter : counter;
                    const int x = reinterpret_cast<const VovObject*>(r)->m_rcBox.left;
                    writeNumber(r, number, x);
                    for (std::size_t j = 1; j < staves.size(); ++j)
                        if (HasTag(staves[j].Current(), "barl"))
                            writeNumber(staves[j].Current(), number, x);
                }
            }
            if (stave.Advance()) {
                writeNumber(stave.Current(), counter,
                            reinterpret_cast<const VovObject*>(stave.Current())->m_rcBox.left);
            } else if (i == 0) {
                const std::uint8_t* before = stave.Before();
                if (before != nullptr &&
                    (HasTag(before, "tmsg") || HasTag(before, "kysg") || HasTag(before, "barl")))
                    --counter; // the next system opens the measure this barline started
            }
        }
    }
}

// Tells the score's graphical controllers that the score part's numbering
// starts (true) or ended (false), so that their points follow the measures.
void tellControllers(ScoreContext* context, int scorePart, bool starting)
{
    auto* score = dynamic_cast<CScoreCore*>(FindScoreHostOfContext(context));
    if (score == nullptr || score->GetControllers() == nullptr)
        return;
    score->GetControllers()->RenumberMeasures(*score, scorePart, starting);
}

} // namespace

std::uint8_t* NextRawObject(std::uint8_t* staveBlock, int& offset)
{
    const StaveHeader* header = StaveHeaderOf(staveBlock);
    std::uint8_t* stream = StaveStreamOf(staveBlock);
    const int last = header->m_nLastObject;
    if (offset > last || offset < 0) {
        offset = 0;
        return stream;
    }
    const int next = offset + std::max<int>(RecordSizeOf(stream + offset), 1);
    if (offset >= last || next > last) {
        offset = last;
        return nullptr;
    }
    offset = next;
    return stream + next;
}

std::uint8_t* NextMeasureMark(std::uint8_t* staveBlock, int& offset)
{
    for (std::uint8_t* record = NextRawObject(staveBlock, offset); record != nullptr;
         record = NextRawObject(staveBlock, offset))
        if (isMeasureMark(record))
            return record;
    return nullptr;
}

std::uint8_t* FindMeasureStart(std::uint8_t* staveBlock, int& offset)
{
    const StaveHeader* header = StaveHeaderOf(staveBlock);
    std::uint8_t* stream = StaveStreamOf(staveBlock);
    if (header->m_nUsed == 0) {
        offset = -1;
        return nullptr;
    }
    const int limit = std::min<int>(offset, header->m_nLastObject);
    int found = 0;
    for (int at = 0; at <= limit;) {
        if (isMeasureStart(stream + at))
            found = at;
        const int next = at + std::max<int>(RecordSizeOf(stream + at), 1);
        if (next > header->m_nLastObject)
            break;
        at = next;
    }
    offset = found;
    return stream + found;
}

int MeasureBoundsAtX(ScoreContext* context, int cursor, int x)
{
    const StaveHeader* header = GetStaveHeader(context, cursor);
    if (header == nullptr)
        return -1;
    const std::uint8_t* stream = GetObjectStream(context, cursor);
    int right = header->m_nLastObject;
    int left = 0;
    for (int at = 0; at < header->m_nLastObject;
         at += std::max<int>(RecordSizeOf(stream + at), 1)) {
        if (!HasTag(stream + at, "barl"))
            continue;
        const int barX = GetObjectX(stream + at);
        if (barX <= x) {
            left = at;
        } else {
            right = at;
            break;
        }
    }
    return static_cast<int>((static_cast<std::uint32_t>(right & 0xFFFF) << 16) |
                            static_cast<std::uint32_t>(left & 0xFFFF));
}

std::int32_t ObjectTime(ScoreContext* context, const std::uint8_t* record, int scorePart,
                        int staffId, std::int32_t measureStart)
{
    if (record == nullptr)
        return -1;
    if (isMeasureStart(record)) {
        const int handle = MidiHandleOf(record);
        return MidiLinkEventTime(FindHeaderOfVersion(context), context, scorePart, staffId, handle);
    }
    // A measure whose start has no time gives its chords none either.
    if (IsChordRecord(record) && measureStart >= 0)
        return measureStart + reinterpret_cast<const ChordRecord*>(record)->m_nTime;
    return -1;
}

std::int32_t NextEventTime(ScoreContext* context, int cursor, std::uint16_t& link)
{
    link = 0;
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return -1;
    std::uint8_t* block = c->m_pStave;
    const int scorePart = GetScorePartIndex(context, cursor);
    const int staffId = GetCurrentStaffId(context, cursor);
    const int current = GetObjectOffset(context, cursor);
    int start = current;
    const std::int32_t measureStart =
        ObjectTime(context, FindMeasureStart(block, start), scorePart, staffId, 0);
    int at = current;
    std::int32_t time = -1;
    for (std::uint8_t* record = StaveStreamOf(block) + at; record != nullptr;
         record = NextRawObject(block, at)) {
        time = ObjectTime(context, record, scorePart, staffId, measureStart);
        if (time != -1)
            break;
    }
    if (time == -1)
        return -1;
    if (const std::uint8_t* mark = NextMeasureMark(block, at); mark != nullptr && !HasTag(mark, "arpg"))
        link = MidiHandleOf(mark);
    return time;
}

int RenumberMeasures(ScoreContext* context, int scorePart)
{
    CursorMark saved{};
    SaveCursor(context, kWorkCursor, saved);
    ResetCursor(context, kWorkCursor);
    if (SelectScorePart(context, kWorkCursor, scorePart) == 0 ||
        SelectPage(context, kWorkCursor, 0) == 0 || SelectSystem(context, kWorkCursor, 0) == 0) {
        RestoreCursor(context, kWorkCursor, saved);
        return -1;
    }
    tellControllers(context, scorePart, true);
    int counter = 0;
    const int pages = GetPageCount(context, kWorkCursor);
    for (int page = 0; page < pages; ++page) {
        if (SelectPage(context, kWorkCursor, page) == 0)
            break;
        const int systems = GetSystemCount(context, kWorkCursor);
        for (int system = 0; system < systems; ++system)
            if (SelectSystem(context, kWorkCursor, system) != 0)
                numberSystem(*GetScoreCursor(context, kWorkCursor)->m_pSystem, counter);
    }
    RestoreCursor(context, kWorkCursor, saved);
    tellControllers(context, scorePart, false);
    return 1;
}

int RecalcPartStaves(ScoreContext* context, int scorePart)
{
    return RenumberMeasures(context, scorePart);
}
