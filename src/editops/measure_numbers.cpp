#include "measure_numbers.h"

#include "editops/numbered_systems.h"
#include "platform/block_write_stamps.h"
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

// One stave of the system being numbered: its block stays locked for reading
// while the numbering runs, and for writing too from the first number that
// changes, so that a stave whose numbers stand keeps its write stamp; `at` is
// the barline-like record it stands on. A barline may be numbered more than
// once while it is the current record (a first count, then the final one),
// and nothing reads its number meanwhile: only the last is written, when the
// stave steps past it or the numbering ends, and told to `numbered`.
class NumberedStave
{
public:
    NumberedStave(const ScoreSystem& system, int place,
                  std::vector<CNumberedSystems::Barline>& numbered)
        : m_hBlock(system.m_ahStaves[place]),
          m_pBlock(static_cast<const std::uint8_t*>(platform::BlockLockRead(m_hBlock))),
          m_nPlace(static_cast<std::int16_t>(place)), m_pNumbered(&numbered)
    {
    }
    ~NumberedStave()
    {
        if (m_pBlock == nullptr)
            return;
        writePending();
        if (m_bWriting)
            platform::BlockUnlock(m_hBlock);
        platform::BlockUnlockRead(m_hBlock);
    }
    NumberedStave(NumberedStave&& other) noexcept
        : m_hBlock(other.m_hBlock), m_pBlock(std::exchange(other.m_pBlock, nullptr)),
          m_nPlace(other.m_nPlace), m_pNumbered(other.m_pNumbered), m_bWriting(other.m_bWriting),
          m_Pending(other.m_Pending), m_nAt(other.m_nAt), m_nBefore(other.m_nBefore),
          m_nTwoBefore(other.m_nTwoBefore), m_bBarlineSeen(other.m_bBarlineSeen),
          m_bChordSinceBarline(other.m_bChordSinceBarline)
    {
    }
    NumberedStave(const NumberedStave&) = delete;
    NumberedStave& operator=(const NumberedStave&) = delete;
    NumberedStave& operator=(NumberedStave&&) = delete;

    bool Valid() const { return m_pBlock != nullptr && header().m_nLastObject < header().m_nUsed; }
    bool AtEnd() const { return m_nAt >= header().m_nLastObject; }
    const std::uint8_t* Current() const { return record(m_nAt); }
    const std::uint8_t* Before() const { return record(m_nBefore); }
    const std::uint8_t* TwoBefore() const { return record(m_nTwoBefore); }
    // The record that follows the current one.
    const std::uint8_t* After() const { return AtEnd() ? nullptr : record(next(m_nAt)); }

    // Steps to the next barline or to the stave-end record; true on a barline.
    bool Advance()
    {
        writePending();
        while (!AtEnd()) {
            m_nTwoBefore = m_nBefore;
            m_nBefore = m_nAt;
            m_nAt = next(m_nAt);
            if (HasTag(Current(), "barl")) {
                m_bBarlineSeen = true;
                m_bChordSinceBarline = false;
                return true;
            }
            if (IsChordRecord(Current()))
                m_bChordSinceBarline = true;
        }
        return false;
    }

    // Whether no chord follows the stave's last barline: the measure that
    // barline starts holds no music here, whatever marks (an arpeggio, a
    // text) stand after it, and the next system opens it.
    bool EndsAtItsLastBarline() const { return m_bBarlineSeen && !m_bChordSinceBarline; }

    // Numbers the current record, a barline, with the count (negated when
    // `negative`) and its x.
    void WriteNumber(int counter, bool negative, int x)
    {
        m_Pending = {.nAt = m_nAt,
                     .nNumber = static_cast<std::int16_t>(negative ? -counter : counter),
                     .nX = static_cast<std::int16_t>(x),
                     .bNegative = negative};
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
    const StaveHeader& header() const { return *reinterpret_cast<const StaveHeader*>(m_pBlock); }
    const std::uint8_t* stream() const { return m_pBlock + kStaveHeaderSize; }
    const std::uint8_t* record(int offset) const
    {
        return offset >= 0 ? stream() + offset : nullptr;
    }
    // The next known record after `offset`, the stave-end record at the latest.
    int next(int offset) const
    {
        const int last = header().m_nLastObject;
        const std::uint8_t* records = stream();
        int at = offset + std::max<int>(RecordSizeOf(records + offset), 1);
        while (at < last && GetObjectType(records + at) < 0)
            ++at;
        return std::min(at, last);
    }
    // Writes the number waiting for the current record, if it changes it.
    void writePending()
    {
        if (m_Pending.nAt < 0)
            return;
        const auto* barline = reinterpret_cast<const BarlineRecord*>(record(m_Pending.nAt));
        if (barline->m_nMeasure != m_Pending.nNumber || barline->m_nX != m_Pending.nX) {
            if (!m_bWriting)
                m_bWriting = platform::BlockLock(m_hBlock) != nullptr;
            auto* written = const_cast<BarlineRecord*>(barline);
            written->m_nMeasure = m_Pending.nNumber;
            written->m_nX = m_Pending.nX;
        }
        m_pNumbered->push_back({.nStave = m_nPlace,
                                .nAt = static_cast<std::int16_t>(m_Pending.nAt),
                                .bNegative = m_Pending.bNegative});
        m_Pending.nAt = -1;
    }

    struct PendingNumber {
        int nAt = -1;
        std::int16_t nNumber = 0;
        std::int16_t nX = 0;
        bool bNegative = false;
    };

    HBLOCK m_hBlock;
    const std::uint8_t* m_pBlock;
    // The stave's place in its system, and where its numbered barlines go.
    std::int16_t m_nPlace;
    std::vector<CNumberedSystems::Barline>* m_pNumbered;
    // Also locked for writing, once a number changed.
    bool m_bWriting = false;
    PendingNumber m_Pending;
    int m_nAt = 0;
    int m_nBefore = -1;
    int m_nTwoBefore = -1;
    bool m_bBarlineSeen = false;
    bool m_bChordSinceBarline = false;
};

// The stem of a one-stem chord that is a multi-measure rest; null otherwise.
const StemRecord* multiMeasureRest(const std::uint8_t* chord, const std::uint8_t* stem)
{
    if (chord == nullptr || stem == nullptr || !HasTag(chord, "vrte") || !HasTag(stem, "stem") ||
        (reinterpret_cast<const ChordRecord*>(chord)->m_bStems & 0x0F) != 1)
        return nullptr;
    const auto* record = reinterpret_cast<const StemRecord*>(stem);
    return (record->m_bValue & 0x80) != 0 ? record : nullptr;
}

// Numbers one system, `counter` running on from the systems before it; the
// barlines it numbers go to `numbered`.
void numberSystem(const ScoreSystem& system, int& counter,
                  std::vector<CNumberedSystems::Barline>& numbered)
{
    std::vector<NumberedStave> staves;
    staves.reserve(static_cast<std::size_t>(system.m_nStaveCount));
    for (int t = 0; t < system.m_nStaveCount; ++t) {
        staves.emplace_back(system, t, numbered);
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
                const std::uint8_t* r = stave.Current();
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
                    const bool negative = afterSignatures || stave.IsCourtesyBarline();
                    const int x = reinterpret_cast<const VovObject*>(r)->m_rcBox.left;
                    stave.WriteNumber(counter, negative, x);
                    for (std::size_t j = 1; j < staves.size(); ++j)
                        if (HasTag(staves[j].Current(), "barl"))
                            staves[j].WriteNumber(counter, negative, x);
                }
            }
            if (stave.Advance()) {
                stave.WriteNumber(
                    counter, false,
                    reinterpret_cast<const VovObject*>(stave.Current())->m_rcBox.left);
            } else if (i == 0) {
                const std::uint8_t* before = stave.Before();
                if ((before != nullptr && (HasTag(before, "tmsg") || HasTag(before, "kysg") ||
                                           HasTag(before, "barl"))) ||
                    stave.EndsAtItsLastBarline())
                    --counter; // the next system opens the measure this barline started
            }
        }
    }
}

// The systems the last numbering walked, whichever score part of whichever
// version it numbered: a system is stepped over only when its staves are the
// very blocks it recorded, holding the very bytes.
CNumberedSystems& lastNumbering()
{
    static CNumberedSystems systems;
    return systems;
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
    const CNumberedSystems& before = lastNumbering();
    CNumberedSystems numbered;
    numbered.ReserveLike(before);
    std::vector<CNumberedSystems::Barline> barlines;
    int counter = 0;
    const int pages = GetPageCount(context, kWorkCursor);
    for (int page = 0; page < pages; ++page) {
        if (SelectPage(context, kWorkCursor, page) == 0)
            break;
        const int systems = GetSystemCount(context, kWorkCursor);
        for (int system = 0; system < systems; ++system) {
            if (SelectSystem(context, kWorkCursor, system) == 0)
                continue;
            const ScoreSystem& selected = *GetScoreCursor(context, kWorkCursor)->m_pSystem;
            const int position = static_cast<int>(numbered.Size());
            const int from = counter;
            if (!numbered.AppendUnwalked(before, position, selected, counter)) {
                barlines.clear();
                numberSystem(selected, counter, barlines);
                numbered.Append(selected, from, counter, barlines);
            }
        }
    }
    lastNumbering() = std::move(numbered);
    RestoreCursor(context, kWorkCursor, saved);
    tellControllers(context, scorePart, false);
    return 1;
}

int RecalcPartStaves(ScoreContext* context, int scorePart)
{
    return RenumberMeasures(context, scorePart);
}
