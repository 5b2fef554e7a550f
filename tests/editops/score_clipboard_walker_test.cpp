// The clipboard block reader: real blocks walk; every truncation, a table of
// damaged fields and seeded mutations are refused or walked without reading
// past the block (the suite runs under AddressSanitizer).

#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_format.h"
#include "editops/score_clipboard_walker.h"
#include "editops/selection_marks.h"
#include "score_clipboard_support.h"
#include "store/chord_cursor.h"
#include "store/pedal_group.h"
#include "store/text_cursor.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sanitizer/asan_interface.h>

namespace
{

// Staff content: a chord with a lyric, a text, a pedal line with a release
// point, a slur, a barline.
std::vector<std::uint8_t> staffContentBlock()
{
    ClipboardScore s({1, 1, 1, 2});
    StaveWriter writer = s.At(0, 0, 0);
    StemPlan down;
    down.direction = kStemDown;
    down.voice = 1;
    const int chord = writer.Chord(300, {StemPlan{}, down});
    CChordCursor(&s.host, 0, chord).SetLyric("la");
    writer.Barline(600);
    writer.Record(OT_SLUR, {320, 0, 700, 20});
    CTextCursor text(&s.host, 0, -1);
    text.Insert({800, 100, 840, 120}, "dolce");
    CPedalGroup pedal(&s.host, 0);
    EXPECT_GT(pedal.Insert({1000, 150, 1400, 170}, 16), 0);
    // This single record on the second stave gives the block its second staff content.
    s.At(0, 0, 1).Record(OT_DYNS, {500, 0, 520, 20});
    s.At(0, 0, 0);
    // Marking the system also marks the staves and records inside it. Those marks stay when the
    // system's own is replaced below, and they make the copy produce staff content for both
    // staves.
    SetSelectionFlags(s.score.context, SL_SYSTEM, true);
    // Staff content, not a system: take the system's own mark off again.
    s.score.context->m_aCursors[0].m_pSystem->m_abKept[0] = kHoldsSelection;
    s.score.context->m_aCursors[0].m_pPage->m_abKept[0] = 0;
    return BuildScoreClipboardBlock(s.score.context);
}

// Gives a block of kind 3 with one system of two staves. The damage table relies on that: a stave
// count of 3 is one too many here, and the row for an oversized stave needs stave 1.
std::vector<std::uint8_t> systemBlock()
{
    ClipboardScore s({1, 1, 1, 2});
    s.At(0, 0, 0).Chord(300, {StemPlan{}});
    s.At(0, 0, 1).Barline(600);
    SetSelectionFlags(s.score.context, SL_SYSTEM, true);
    s.score.context->m_aCursors[0].m_pPage->m_abKept[0] |= kHoldsSelection;
    return BuildScoreClipboardBlock(s.score.context);
}

// Gives a block of kind 5 with two pages; cursor 0 stands on the second when the whole score part
// is marked.
std::vector<std::uint8_t> scorePartBlock()
{
    ClipboardScore s({1, 2, 1, 1});
    s.At(1, 0, 0).Chord(300, {StemPlan{}});
    SetSelectionFlags(s.score.context, SL_SCOREPART, true);
    return BuildScoreClipboardBlock(s.score.context);
}

bool walks(const std::vector<std::uint8_t>& block, ClipboardError& error)
{
    // An exact-size copy, so that any read past the end is caught.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[block.size() + 1]);
    // An empty vector's data() may be null, and memcpy must not get a null pointer even for zero
    // bytes. The mutation test can cut a block to length 0 and so reach this.
    if (!block.empty())
        std::memcpy(exact.get(), block.data(), block.size());
    ScoreClipboardLayout layout;
    return WalkScoreClipboard(exact.get(), block.size(), layout, error);
}

TEST(ScoreClipboardWalker, RealBlocksWalk)
{
    const std::vector<std::uint8_t> content = staffContentBlock();
    ExpectBothReadersAccept({content, systemBlock(), scorePartBlock()});
    ScoreClipboardLayout layout;
    ClipboardError error;
    ASSERT_TRUE(WalkScoreClipboard(content.data(), content.size(), layout, error));
    EXPECT_EQ(layout.m_nKind, 1);
    ASSERT_EQ(layout.m_aStaffContents.size(), 2u);
    // Chord with lyric, two stems and their notes, barline, slur, text, pedal group.
    EXPECT_EQ(layout.m_aStaffContents[0].m_aRecords.size(), 9u);
    // 24 bytes of chord, then the two letters of "la" and their zero.
    EXPECT_EQ(layout.m_aStaffContents[0].m_aRecords[0].m_nLength, 24u + 3u);
    const std::vector<std::uint8_t> system = systemBlock();
    ASSERT_TRUE(WalkScoreClipboard(system.data(), system.size(), layout, error));
    EXPECT_EQ(layout.m_nKind, 3);
    const std::vector<std::uint8_t> scorePart = scorePartBlock();
    ASSERT_TRUE(WalkScoreClipboard(scorePart.data(), scorePart.size(), layout, error));
    EXPECT_EQ(layout.m_nKind, 5);
}

TEST(ScoreClipboardWalker, EveryTruncationIsRefused)
{
    for (const auto& make : {staffContentBlock, systemBlock}) {
        const std::vector<std::uint8_t> block = make();
        // One buffer whose bytes from the cut on are poisoned, so that a read
        // past the cut is caught without copying the block at every length.
        const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[block.size()]);
        std::memcpy(buffer.get(), block.data(), block.size());
        // Runs from one byte short down to 0, so the full block, which would walk, is left out and
        // the empty one is included.
        for (std::size_t n = block.size(); n-- > 0;) {
            ASAN_POISON_MEMORY_REGION(buffer.get() + n, block.size() - n);
            ScoreClipboardLayout layout;
            ClipboardError error;
            const bool walked = WalkScoreClipboard(buffer.get(), n, layout, error);
            // The poison comes off before the checks, because a failing ASSERT leaves the test at
            // once and the buffer would be freed still poisoned. Without AddressSanitizer both
            // macros do nothing and just the verdict is tested.
            ASAN_UNPOISON_MEMORY_REGION(buffer.get() + n, block.size() - n);
            ASSERT_FALSE(walked) << "cut at " << n;
            ASSERT_NE(error.m_eFault, ClipboardFault::None);
        }
    }
}

// One case of the damage table. make builds a fresh block for the row, so damage cannot carry over
// to the next, and damage finds its place through the layout instead of through fixed block
// offsets.
struct FaultRow {
    const char* name;
    std::vector<std::uint8_t> (*make)();
    // Damages the block; `layout` is the walk of the undamaged block.
    std::function<void(std::vector<std::uint8_t>&, const ScoreClipboardLayout&)> damage;
    ClipboardFault fault;
};

// T is named at the call because it sets the field's width: put<std::uint16_t>(b, 0, 0xFFFF)
// writes two bytes, while a deduced int would write four and spoil the bytes behind. The range is
// not checked.
template <typename T> void put(std::vector<std::uint8_t>& block, std::size_t at, T value)
{
    std::memcpy(block.data() + at, &value, sizeof value);
}

// Needs a layout with staff content, since indexing an empty list is undefined. In
// staffContentBlock this record is the chord with its lyric.
std::size_t firstRecord(const ScoreClipboardLayout& l)
{
    return l.m_aStaffContents[0].m_aRecords[0].m_nOffset;
}

TEST(ScoreClipboardWalker, DamagedFieldsAreRefusedWithTheirFault)
{
    const std::vector<FaultRow> rows = {
        {"StyleCountPastTheEnd", staffContentBlock,
         [](auto& b, const auto&) { put<std::uint16_t>(b, 0, 0xFFFF); }, ClipboardFault::Truncated},
        {"SizeByteZero", staffContentBlock,
         [](auto& b, const auto& l) { b[firstRecord(l) + 4] = 0; }, ClipboardFault::ZeroRecordSize},
        {"UnknownTag", staffContentBlock,
         [](auto& b, const auto& l) { std::memcpy(b.data() + firstRecord(l), "zzzz", 4); },
         ClipboardFault::UnknownTag},
        {"SizeByteOfAnotherKind", staffContentBlock,
         [](auto& b, const auto& l) { b[l.m_aStaffContents[0].m_aRecords[1].m_nOffset + 4] = 18; },
         ClipboardFault::RecordSizeMismatch},
        {"LyricWithoutItsZero", staffContentBlock,
         [](auto& b, const auto& l) {
             // Everything from the lyric on becomes 'x'. Overwriting its own zero alone would not
             // do, since the reader could take a later zero byte as the end of the text.
             std::memset(b.data() + firstRecord(l) + 24, 'x', b.size() - firstRecord(l) - 24);
         },
         ClipboardFault::UnterminatedText},
        {"GroupCountPastTheEnd", staffContentBlock,
         [](auto& b, const auto& l) {
             // The last record is the pedal group, with its count at 18; 900 entries need more
             // bytes than the block has left.
             put<std::uint16_t>(b, l.m_aStaffContents[0].m_aRecords.back().m_nOffset + 18, 900);
         },
         ClipboardFault::BadGroup},
        {"ClosingZerosDamaged", staffContentBlock,
         [](auto& b, const auto& l) {
             const auto& c = l.m_aStaffContents[0];
             b[c.m_nRecordsOffset + c.m_nRecordsLength + 9] = 1;
         },
         ClipboardFault::MissingPadding},
        {"NoEndMark", staffContentBlock, [](auto& b, const auto&) { b.pop_back(); },
         ClipboardFault::NoEndMark},
        {"BytesAfterTheEndMark", staffContentBlock, [](auto& b, const auto&) { b.push_back(0); },
         ClipboardFault::TrailingBytes},
        {"UnknownKind", staffContentBlock,
         [](auto& b, const auto& l) { b[l.m_nContentOffset] = 9; }, ClipboardFault::BadKind},
        {"StaveCountPastItsSlots", systemBlock,
         [](auto& b, const auto& l) {
             // 37 is more than the image has slots for, so the count itself is the fault.
             put<std::int16_t>(b, l.m_aSystems[0].m_nImageOffset + 450, 37);
         },
         ClipboardFault::CountOutOfRange},
        {"StaveCountPastTheEnd", systemBlock,
         [](auto& b, const auto& l) {
             // 3 fits the slots, so the range check lets it pass. The system has two staves, and
             // the fault shows up as a bad kind where the third is missing.
             put<std::int16_t>(b, l.m_aSystems[0].m_nImageOffset + 450, 3);
         },
         ClipboardFault::BadKind},
        {"RunCountPastTheEnd", systemBlock,
         [](auto& b, const auto& l) { put<std::uint16_t>(b, l.m_nContentOffset + 1, 2); },
         ClipboardFault::BadKind},
        {"RunCountZero", systemBlock,
         [](auto& b, const auto& l) { put<std::uint16_t>(b, l.m_nContentOffset + 1, 0); },
         ClipboardFault::CountOutOfRange},
        {"StaveSizePastTheRemainder", systemBlock,
         [](auto& b, const auto& l) {
             put<std::uint16_t>(b, l.m_aSystems[0].m_aStaves[1].m_nOffset + 34, 30000);
         },
         ClipboardFault::StaveSizeTooLarge},
        {"StaveSizesDoNotAddUp", systemBlock,
         [](auto& b, const auto& l) {
             // Changes the size at 36 and leaves the one at 34, so the two no longer fit together.
             const std::size_t at = l.m_aSystems[0].m_aStaves[0].m_nOffset;
             put<std::uint16_t>(b, at + 36, static_cast<std::uint16_t>(b[at + 36] + 2));
         },
         ClipboardFault::StaveSizesDisagree},
        {"PageCountPastItsSlots", scorePartBlock,
         [](auto& b, const auto& l) { put<std::int16_t>(b, l.m_nScorePartOffset + 7312, 65); },
         ClipboardFault::CountOutOfRange},
        {"SystemCountPastItsSlots", scorePartBlock,
         [](auto& b, const auto& l) {
             // The count is signed, so a test of the upper limit alone would let -1 through.
             put<std::int16_t>(b, l.m_aPages[0].m_nImageOffset + 284, -1);
         },
         ClipboardFault::CountOutOfRange},
    };
    std::vector<std::vector<std::uint8_t>> damaged;
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> block = row.make();
        ScoreClipboardLayout layout;
        ClipboardError error;
        // The undamaged block has to walk first: the damage functions index the layout without
        // checking it, and a fault seen afterwards must come from the damage.
        ASSERT_TRUE(WalkScoreClipboard(block.data(), block.size(), layout, error));
        row.damage(block, layout);
        EXPECT_FALSE(walks(block, error));
        EXPECT_EQ(error.m_eFault, row.fault) << error.m_sText;
        EXPECT_FALSE(error.m_sText.empty());
        damaged.push_back(block);
    }
    std::string output;
    // ParseWithScript gives one verdict per line of output, so the script must print one refusal
    // per row; a run that printed nothing would fail here too.
    EXPECT_EQ(ParseWithScript(damaged, output), std::vector<bool>(rows.size(), false))
        << "the independent parser refuses them too:\n"
        << output;
}

TEST(ScoreClipboardWalker, SeededMutationsNeverReadPastTheBlock)
{
    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937 random(20261214);
    for (const auto& make : {staffContentBlock, systemBlock}) {
        const std::vector<std::uint8_t> block = make();
        for (int round = 0; round < 400; ++round) {
            std::vector<std::uint8_t> mutated = block;
            // One to eight bytes are overwritten. Two may hit the same place, or a byte may get
            // the value it had, so a mutant can still be valid.
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int n = 0; n < changes; ++n)
                mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
            // About a quarter of the mutants are also cut, to a length between 0 and one less than
            // the block.
            if (random() % 4 == 0)
                mutated.resize(random() % mutated.size());
            ClipboardError error;
            // Either verdict is accepted, since a changed byte may be one the reader does not
            // judge, but a refusal has to name its fault.
            if (!walks(mutated, error)) {
                EXPECT_NE(error.m_eFault, ClipboardFault::None);
            }
        }
    }
}

} // namespace
