/*
 * Writes playback and similar values into every matching record of the whole score. One walker
 * visits each stave through cursor 0 and hands over the record stream with the offsets of its
 * records. Two helpers build on it: one for symbols held in a single record, the other for symbols
 * with separate start and end records joined by an id. The public functions supply only the tags,
 * a test on the start or single record, and the write. Records are changed in place in the stream,
 * so nothing has to be copied back.
 */
#include "vovdoc/commands/object_properties.h"

#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace
{

constexpr int kWalkCursor = 0;
// Select stops at the first index that does not exist.
constexpr int kMostIndex = 0x7FFF;

// Calls visit(stream, offsets) with the offsets of the records of every
// stave of the score, in order; cursor 0 is put back afterwards.
void forEachStave(CScore& score,
                  const std::function<void(std::uint8_t* stream, const std::vector<int>& records)>& visit)
{
    // The walk moves cursor 0 through the entire score, so its position is saved here and restored
    // after the last score part.
    ScoreContext* context = score.GetContext();
    CursorMark saved{};
    SaveCursor(context, kWalkCursor, saved);
    ResetCursor(context, kWalkCursor);
    // The loops find their end by a failed selection, not by a count. Each level is unselected
    // before its next index is tried, innermost first.
    for (int part = 0; part < kMostIndex && SelectScorePart(context, kWalkCursor, part) != 0; ++part) {
        for (int page = 0; page < kMostIndex && SelectPage(context, kWalkCursor, page) != 0; ++page) {
            for (int system = 0; system < kMostIndex && SelectSystem(context, kWalkCursor, system) != 0;
                 ++system) {
                for (int stave = 0; stave < kMostIndex && SelectStave(context, kWalkCursor, stave) != 0;
                     ++stave) {
                    std::uint8_t* stream = GetObjectStream(context, kWalkCursor);
                    const StaveHeader* header = GetStaveHeader(context, kWalkCursor);
                    std::vector<int> records;
                    // m_nLastObject is the offset of the last record and not the end of the data,
                    // hence the "<=". With records of 10, 20 and 30 bytes and a last offset of 30,
                    // the list becomes 0, 10, 30. A size of 0 or less ends the walk, which could
                    // otherwise never advance.
                    for (int at = 0; stream != nullptr && header != nullptr &&
                                     at <= header->m_nLastObject && RecordSizeOf(stream + at) > 0;
                         at += RecordSizeOf(stream + at))
                        records.push_back(at);
                    // A stave without a stream or header is still visited, but with an empty list,
                    // so a visitor must reach the stream only through the offsets. A visitor must
                    // not change record sizes either, as the offsets were collected beforehand.
                    visit(stream, records);
                    UnselectStave(context, kWalkCursor);
                }
                UnselectSystem(context, kWalkCursor);
            }
            UnselectPage(context, kWalkCursor);
        }
        UnselectScorePart(context, kWalkCursor);
    }
    RestoreCursor(context, kWalkCursor, saved);
}

// Every record of the tag that `matches`, with `write`.
void setAll(CScore& score, const char* tag, const std::function<bool(std::uint8_t*)>& matches,
            const std::function<void(std::uint8_t*)>& write)
{
    forEachStave(score, [&](std::uint8_t* stream, const std::vector<int>& records) {
        // The tag is tested first, so `matches` and `write` may view the record as the type that
        // belongs to the tag.
        for (const int at : records)
            if (HasTag(stream + at, tag) && matches(stream + at))
                write(stream + at);
    });
}

// Every start of the tag that `matches` whose end part of `endTag` with the
// same id (read by `endId`) follows in its stave, with `write`.
void setAllPairs(CScore& score, const char* tag, const char* endTag,
                 const std::function<bool(std::uint8_t*)>& matches,
                 const std::function<std::uint16_t(const std::uint8_t*)>& endId,
                 const std::function<void(std::uint8_t* start, std::uint8_t* end)>& write)
{
    // For each matching start the later records of the same stave are searched. A start with id 3
    // at index 2, followed by an end with id 5 at index 4 and one with id 3 at index 6, is paired
    // with index 6. When no end is found, the start is not written either.
    forEachStave(score, [&](std::uint8_t* stream, const std::vector<int>& records) {
        for (std::size_t n = 0; n < records.size(); ++n) {
            std::uint8_t* start = stream + records[n];
            if (!HasTag(start, tag) || !matches(start))
                continue;
            // The start's id is read through LineView whatever the tag, while the end's id goes
            // through `endId`, because the end records of texts are read through a different view.
            const std::uint16_t id = LineView(start).m_wId;
            for (std::size_t m = n + 1; m < records.size(); ++m) {
                std::uint8_t* end = stream + records[m];
                if (HasTag(end, endTag) && endId(end) == id) {
                    write(start, end);
                    // Stopping at the first match keeps a later symbol that reuses the id from
                    // being written with this start.
                    break;
                }
            }
        }
    });
}

// Reads the id of hairpin and slur ends, which are viewed as lines like their starts.
std::uint16_t pairEndId(const std::uint8_t* end)
{
    return LineView(end).m_wId;
}

// Reads the id of the "^" ends of text extenders.
std::uint16_t groupPartId(const std::uint8_t* end)
{
    return ExtenderPartView(end).m_wId;
}

// The texts' starts and "^" ends: the start's table value and the end's.
void setAllTexts(CScore& score, const char* tag, const char* endTag, int a, int b,
                 const std::function<bool(const ExtenderLineRecord&)>& matches)
{
    // Only the start is tested; the end follows it by id and takes its own value. Both are stored
    // as 16-bit signed numbers.
    setAllPairs(
        score, tag, endTag,
        [&](std::uint8_t* start) { return matches(ExtenderLineView(start)); },
        groupPartId,
        [&](std::uint8_t* start, std::uint8_t* end) {
            ExtenderLineView(start).m_nTableValue = static_cast<std::int16_t>(a);
            ExtenderPartView(end).m_nTableValue = static_cast<std::int16_t>(b);
        });
}

bool bitEquals(int value, int bit, int flag)
{
    // Both sides are reduced to true or false, so a flag of 1 also matches a higher bit: value 8
    // with bit 8 and flag 1 gives true, value 4 with bit 1 and flag 1 gives false.
    return ((value & bit) != 0) == (flag != 0);
}

constexpr int kHairpinFlagBit = 0x01;
constexpr int kCrescFlagBit = 0x01;
constexpr int kAccelFlagBit = 0x08;
constexpr std::uint8_t kSlurNotPlain = 0x80;

} // namespace

int SetAllHairpins(CScore& score, int a, int b, int flag)
{
    // The flag is compared with the start alone. The values are cut to a byte, so 300 would be
    // stored as 44.
    setAllPairs(
        score, "dyna", "dyn-",
        [flag](std::uint8_t* start) { return bitEquals(LineView(start).m_bValue, kHairpinFlagBit, flag); },
        pairEndId,
        [a, b](std::uint8_t* start, std::uint8_t* end) {
            LineView(start).m_bPlayback = static_cast<std::uint8_t>(a);
            LineView(end).m_bPlayback = static_cast<std::uint8_t>(b);
        });
    return 0;
}

int SetAllCrescTexts(CScore& score, int a, int b, int flag)
{
    // The mask keeps the low 8 bits although the field is wider: 300 is stored as 44 and -1 as
    // 255. The accelerando and ritardando setters below pass their values without this cut.
    setAllTexts(score, "cres", "cre^", a & 0xFF, b & 0xFF, [flag](const ExtenderLineRecord& start) {
        return bitEquals(start.m_wVariant, kCrescFlagBit, flag);
    });
    return 0;
}

int SetAllAccelTexts(CScore& score, int a, int b, int flag)
{
    setAllTexts(score, "acct", "acc^", a, b, [flag](const ExtenderLineRecord& start) {
        return bitEquals(start.m_wVariant, kAccelFlagBit, flag);
    });
    return 0;
}

int SetAllRitTexts(CScore& score, int a, int b)
{
    setAllTexts(score, "ritt", "rit^", a, b, [](const ExtenderLineRecord&) { return true; });
    return 0;
}

int SetAllTrills(CScore& score, int a)
{
    // A trill is written through its own record alone, so unlike the paired symbols it needs no
    // end part in the same stave.
    setAll(
        score, "tril", [](std::uint8_t*) { return true; },
        [a](std::uint8_t* record) { LineView(record).m_bPlayback = static_cast<std::uint8_t>(a); });
    return 0;
}

int SetAllTempoTexts(CScore& score, int value, int kind)
{
    // The value is cut to 16 bits before it is widened to the field, so 70000 would be stored as
    // 4464.
    setAll(
        score, "temp", [kind](std::uint8_t* record) { return TempoWordView(record).m_bWord == kind; },
        [value](std::uint8_t* record) {
            // The whole 32-bit field: the word after the value is cleared.
            TempoWordView(record).m_nBpm = static_cast<std::uint16_t>(value);
        });
    return 0;
}

int SetAllDynamics(CScore& score, int value, int kind)
{
    setAll(
        score, "dyns", [kind](std::uint8_t* record) { return DynamicView(record).m_bMark == kind; },
        [value](std::uint8_t* record) {
            DynamicView(record).m_bVelocity = static_cast<std::uint8_t>(value);
        });
    return 0;
}

int SetAllArpeggios(CScore& score, int value)
{
    setAll(
        score, "arpg", [](std::uint8_t*) { return true; },
        [value](std::uint8_t* record) {
            ArpeggioView(record).m_bDefault = static_cast<std::uint8_t>(value);
        });
    return 0;
}

int SetAllSlurs(CScore& score, int value, bool plain)
{
    // The "|" binds tighter than the conditional, so only the second branch gets bit 7: value 5 is
    // stored as 5 when plain and as 133 otherwise. Values need to stay below 128 for the two forms
    // to remain distinguishable.
    const auto stored = static_cast<std::uint8_t>(plain ? value : value | kSlurNotPlain);
    setAllPairs(
        score, "slur", "slu-", [](std::uint8_t*) { return true; }, pairEndId,
        [stored](std::uint8_t* start, std::uint8_t* end) {
            CurveView(start).m_bPlayback = stored;
            CurveView(end).m_bPlayback = stored;
        });
    return 0;
}

int ForEveryStem(CScore& score, const std::function<void(StemRecord&)>& visit)
{
    // The visitor receives a reference into the stream, so its changes land directly in the score.
    // It may be captured by reference because the walk finishes before this function returns.
    setAll(
        score, "stem", [](std::uint8_t*) { return true; },
        [&visit](std::uint8_t* record) { visit(StemView(record)); });
    return 0;
}
