// The run sets against the pixels they encode, on random pages.

#include "run_oracle.h"

#include "images/image_memory.h"
#include "platform/whole_mappings.h"
#include "recognition/pages/runs/kept_runs.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/runs/run_pair_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory_resource>
#include <numeric>

namespace
{

// The blocks taken from the whole mappings and not yet given back, counted
// on their way.
class CCountedMappings final : public std::pmr::memory_resource
{
public:
    std::size_t LiveBlocks() const { return m_nLiveBlocks; }
    std::size_t LiveBytes() const { return m_nLiveBytes; }
    std::size_t Allocations() const { return m_nAllocations; }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        void* block = platform::WholeMappings().allocate(bytes, alignment);
        ++m_nAllocations;
        ++m_nLiveBlocks;
        m_nLiveBytes += bytes;
        return block;
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override
    {
        platform::WholeMappings().deallocate(block, bytes, alignment);
        --m_nLiveBlocks;
        m_nLiveBytes -= bytes;
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::size_t m_nLiveBlocks = 0;
    std::size_t m_nLiveBytes = 0;
    std::size_t m_nAllocations = 0;
};

// Both sets of `built` word for word, and each record's offset, as the
// image's own first encoding gives them, and the readers as its pixels.
void ExpectEncodedAsAlone(CBuiltPage& built, const CTestPage& image, std::mt19937& random)
{
    CBuiltPage alone(image);
    const auto expectSame = [](const CRunSet& set, const CRunSet& own, int lines) {
        ASSERT_EQ(set.Used(), own.Used());
        EXPECT_TRUE(std::equal(set.Base(), set.Base() + set.Used(), own.Base()));
        for (int line = 0; line < lines; ++line)
            EXPECT_EQ(set.RecordOffset(line), own.RecordOffset(line)) << line;
    };
    expectSame(built.Page().RowRuns(), alone.Page().RowRuns(), image.Height());
    expectSame(built.Page().ColumnRuns(), alone.Page().ColumnRuns(), image.BytesPerRow() * 8);
    ExpectReadersMatchPixels(image, built, random, 500);
}

// While it lives, every image allocation fails.
struct CFailingImageMemory {
    CFailingImageMemory() { ImageSetAllocFailure([](std::size_t) { return true; }); }
    ~CFailingImageMemory() { ImageSetAllocFailure({}); }
    CFailingImageMemory(const CFailingImageMemory&) = delete;
    CFailingImageMemory& operator=(const CFailingImageMemory&) = delete;
};

struct RandomPageCase {
    const char* name;
    int width;
    int height;
    int whiteIsOne;
    bool padding; // black bits in the row padding
    int fill;     // 0 random, 1 all white, 2 all black
};

const RandomPageCase kRandomPages[] = {
    {"odd width", 37, 41, 1, false, 0},
    {"odd width, black padding", 101, 33, 1, true, 0},
    {"one pixel", 1, 1, 1, false, 2},
    {"one row", 250, 1, 1, false, 0},
    {"one column", 1, 70, 1, false, 0},
    {"exact strip", 64, 48, 0, false, 0},
    {"several groups of 64 columns", 333, 120, 0, true, 0},
    {"all white", 77, 35, 1, false, 1},
    {"all black", 77, 35, 0, false, 2},
    {"tall and thin", 17, 260, 1, true, 0},
};

class RunSetsOnRandomPages : public ::testing::TestWithParam<RandomPageCase>
{
};

TEST_P(RunSetsOnRandomPages, RecordsReadersAndProjectionsEqualThePixels)
{
    const RandomPageCase& c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.width * 7919 + c.height));
    CTestPage page(c.width, c.height, c.whiteIsOne);
    if (c.fill == 0)
        page.Randomise(random, c.padding);
    for (int y = 0; c.fill == 2 && y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            page.SetBlack(x, y, true);
    CBuiltPage built(page);
    ExpectRecordsMatchPixels(page, built);
    ExpectReadersMatchPixels(page, built, random, 3000);
    ExpectProjectionsMatchPixels(page, built, random, 60);
}

INSTANTIATE_TEST_SUITE_P(Pages, RunSetsOnRandomPages, ::testing::ValuesIn(kRandomPages),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The bits stored the other way round, read with the other WhiteIsOne, are
// the same page and give the same sets word for word.
TEST(RunSets, InvertedBitsWithTheOtherBitSenseGiveTheSameRuns)
{
    std::mt19937 random(5);
    CTestPage page(201, 77, 1);
    page.Randomise(random, true);
    const CTestPage inverted = page.Inverted();
    std::vector<std::int16_t> rows, columns;
    {
        CBuiltPage built(page);
        rows.assign(built.Page().RowRuns().Base(),
                    built.Page().RowRuns().Base() + built.RowWords());
        columns.assign(built.Page().ColumnRuns().Base(),
                       built.Page().ColumnRuns().Base() + built.ColumnWords());
    }
    CBuiltPage built(inverted);
    ExpectRecordsMatchPixels(inverted, built);
    EXPECT_EQ(std::vector<std::int16_t>(built.Page().RowRuns().Base(),
                                        built.Page().RowRuns().Base() + built.RowWords()),
              rows);
    EXPECT_EQ(std::vector<std::int16_t>(built.Page().ColumnRuns().Base(),
                                        built.Page().ColumnRuns().Base() + built.ColumnWords()),
              columns);
}

// A page changed and encoded again in the buffers it had (as masking does)
// is read as its new pixels: records are found where the new encoding put
// them, though lines now hold other numbers of runs than before.
TEST(RunSets, APageEncodedAgainInItsBuffersIsReadAsItsNewPixels)
{
    struct Change {
        const char* name;
        int fillBefore; // 0 random, 1 all white, 2 all black
        int fillAfter;
    };
    for (const Change& c : {Change{"white to random", 1, 0}, Change{"random to white", 0, 1},
                            Change{"random to other random", 0, 0}, Change{"black to random", 2, 0}}) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        CTestPage page(333, 120, 0);
        const auto fill = [&](int how) {
            if (how == 0)
                page.Randomise(random, false);
            for (int y = 0; how != 0 && y < page.Height(); ++y)
                for (int x = 0; x < page.Width(); ++x)
                    page.SetBlack(x, y, how == 2);
        };
        fill(c.fillBefore);
        CBuiltPage built(page);
        ExpectReadersMatchPixels(page, built, random, 500);
        fill(c.fillAfter);
        ASSERT_EQ(RebuildPageRuns(built.Page(), page.Bits()), 1);
        ExpectReadersMatchPixels(page, built, random, 3000);
        ExpectProjectionsMatchPixels(page, built, random, 60);
    }
}

// The sign recognition encodes the masked page and its unmasked copy in
// turns; the kept sets of an image equal bit for bit are copied back. Each
// encoding reads as the pixels it was asked for: an image changed in its
// own buffer (as masking changes it) is encoded anew, and a third image
// takes the place of the one used longest ago.
TEST(RunSets, KeptRunsReadAsThePixelsOfEachImageInTurn)
{
    std::mt19937 random(23);
    CTestPage masked(333, 120, 0);
    masked.Randomise(random, true);
    CTestPage copy(333, 120, 0);
    copy.Randomise(random, true);
    CTestPage third(333, 120, 0);
    third.Randomise(random, false);
    CBuiltPage built(masked);
    CKeptPageRuns kept;
    struct Step {
        const char* name;
        CTestPage* image;
        bool changeFirst; // one pixel of the image turned before it is encoded
    };
    for (const Step& step : {Step{"masked", &masked, false}, Step{"copy", &copy, false},
                             Step{"masked again", &masked, false}, Step{"copy again", &copy, false},
                             Step{"masked, one pixel changed", &masked, true}, Step{"copy", &copy, false},
                             Step{"a third image", &third, false}, Step{"copy", &copy, false},
                             Step{"masked, its kept sets given up", &masked, false}}) {
        SCOPED_TRACE(step.name);
        if (step.changeFirst)
            step.image->SetBlack(150, 60, !step.image->Black(150, 60));
        ASSERT_EQ(kept.Rebuild(built.Page(), step.image->Bits()), 1);
        ExpectEncodedAsAlone(built, *step.image, random);
    }
    kept.Clear();
    ASSERT_EQ(kept.Rebuild(built.Page(), copy.Bits()), 1);
    ExpectEncodedAsAlone(built, copy, random);
}

// The kept copies (both sets of each image) live in the memory
// they were given, not in the heap among the page's own blocks; copying
// back takes nothing new, and every block goes back when the page is done,
// and when the keeper goes.
TEST(RunSets, KeptRunsLiveInTheirOwnMemoryUntilCleared)
{
    std::mt19937 random(29);
    CTestPage masked(333, 120, 0);
    masked.Randomise(random, true);
    CTestPage copy(333, 120, 0);
    copy.Randomise(random, true);
    CBuiltPage built(masked);
    const std::size_t imageBytes = static_cast<std::size_t>(masked.BytesPerRow()) * masked.Height();
    // The words of the page's two sets now, in bytes.
    const auto setBytes = [&] {
        return static_cast<std::size_t>(built.Page().RowRuns().Used() + built.Page().ColumnRuns().Used()) *
               sizeof(std::int16_t);
    };
    CCountedMappings memory;
    {
        CKeptPageRuns kept(memory);
        ASSERT_EQ(kept.Rebuild(built.Page(), masked.Bits()), 1);
        const std::size_t maskedBytes = setBytes();
        ASSERT_EQ(kept.Rebuild(built.Page(), copy.Bits()), 1);
        EXPECT_GE(memory.LiveBytes(), maskedBytes + setBytes());
        EXPECT_LT(memory.LiveBytes(), imageBytes + maskedBytes + setBytes()) << "no copy of an image kept";
        // Copied back, nothing new is taken: neither kept memory nor image
        // memory, where an encoding needs its work block.
        const std::size_t allocations = memory.Allocations();
        for (const CTestPage* image : {&masked, &copy}) {
            {
                const CFailingImageMemory failing;
                ASSERT_EQ(kept.Rebuild(built.Page(), image->Bits()), 1);
            }
            ExpectReadersMatchPixels(*image, built, random, 200);
        }
        EXPECT_EQ(memory.Allocations(), allocations);
        kept.Clear();
        EXPECT_EQ(memory.LiveBlocks(), 0u);
        EXPECT_EQ(memory.LiveBytes(), 0u);
        ASSERT_EQ(kept.Rebuild(built.Page(), copy.Bits()), 1);
        ExpectReadersMatchPixels(copy, built, random, 200);
        EXPECT_GE(memory.LiveBytes(), setBytes()) << "kept again after clearing";
    }
    EXPECT_EQ(memory.LiveBlocks(), 0u);
}

// The kept sets come back only for an image the same in every bit: one
// pixel turned anywhere, a bit of a row's padding included, on pages of
// either bit sense, and the image is encoded anew.
TEST(RunSets, KeptRunsComeBackOnlyForTheSameBits)
{
    enum class Turned { None, TopLeft, BottomRight, LastOfTopRow, Padding, Middle };
    struct Case {
        const char* name;
        int whiteIsOne;
        Turned turned;
    };
    const Case cases[] = {
        {"unchanged", 0, Turned::None},
        {"unchanged, white is one", 1, Turned::None},
        {"top left pixel", 0, Turned::TopLeft},
        {"bottom right pixel, white is one", 1, Turned::BottomRight},
        {"last bit of the top row's padding", 0, Turned::LastOfTopRow},
        {"first bit of a row's padding, white is one", 1, Turned::Padding},
        {"a pixel inside", 1, Turned::Middle},
    };
    std::mt19937 random(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestPage image(333, 120, c.whiteIsOne);
        image.Randomise(random, true);
        CTestPage other(333, 120, c.whiteIsOne);
        other.Randomise(random, true);
        CBuiltPage built(image);
        CKeptPageRuns kept;
        // As the mask keeps the analysis's sets, then the other image.
        kept.Keep(built.Page(), image.Bits());
        ASSERT_EQ(kept.Rebuild(built.Page(), other.Bits()), 1);
        const int padding = image.BytesPerRow() * 8;
        ASSERT_GT(padding, image.Width());
        int x = -1;
        int y = -1;
        switch (c.turned) {
        case Turned::None: break;
        case Turned::TopLeft: x = 0, y = 0; break;
        case Turned::BottomRight: x = image.Width() - 1, y = image.Height() - 1; break;
        case Turned::LastOfTopRow: x = padding - 1, y = 0; break;
        case Turned::Padding: x = image.Width(), y = image.Height() / 2; break;
        case Turned::Middle: x = image.Width() / 2, y = image.Height() / 3; break;
        }
        if (x >= 0)
            image.SetBlack(x, y, !image.Black(x, y));
        ASSERT_EQ(kept.Rebuild(built.Page(), image.Bits()), 1);
        ExpectEncodedAsAlone(built, image, random);
    }
}

// Runs that end one pixel before, at and after a step of the run sets'
// pair index, that start at one, that cross several, and many runs in one
// step, along the rows (the top half) and the columns (the right half):
// every run read and every count from every position is the pixels'. Each
// page is encoded in the buffers of the one before (as masking encodes the
// changed page), and the last two once more, copied back from the sets
// kept of them (as the sign recognition's exchanges copy them).
TEST(RunSets, RunsBesideAPairIndexStepReadAsThePixels)
{
    constexpr int kStep = 1 << kPairIndexShift;
    constexpr int kSide = 2 * kStep + 40;
    using Runs = std::vector<std::array<int, 2>>; // black [start, end) along a line
    Runs alternate;
    for (int x = kStep - 9; x < kStep + 9; x += 2)
        alternate.push_back({x, x + 1});
    struct StepCase {
        const char* name;
        Runs runs;
    };
    const StepCase cases[] = {
        {"ends one before a step", {{kStep - 4, kStep - 1}, {2 * kStep - 2, 2 * kStep - 1}}},
        {"ends at a step", {{kStep - 4, kStep}, {2 * kStep - 1, 2 * kStep}}},
        {"ends one after a step", {{kStep - 4, kStep + 1}, {2 * kStep, 2 * kStep + 1}}},
        {"starts at a step", {{kStep, kStep + 3}, {2 * kStep + 1, 2 * kStep + 2}}},
        {"crosses steps", {{3, 2 * kStep + 1}}},
        {"many runs in one step", alternate},
    };
    const auto inRuns = [](const Runs& runs, int at) {
        return std::any_of(runs.begin(), runs.end(),
                           [at](const auto& run) { return at >= run[0] && at < run[1]; });
    };
    std::vector<CTestPage> pages;
    for (const StepCase& c : cases) {
        CTestPage& page = pages.emplace_back(kSide, kSide, 0);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                page.SetBlack(x, y,
                              (y < kSide / 2 && inRuns(c.runs, x)) ||
                                  (x >= kSide / 2 && inRuns(c.runs, y)));
    }
    CBuiltPage built(pages.front());
    CKeptPageRuns kept;
    const std::size_t last = pages.size() - 1;
    std::vector<std::size_t> order(pages.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    order.insert(order.end(), {last - 1, last, last - 1});
    for (const std::size_t i : order) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(kept.Rebuild(built.Page(), pages[i].Bits()), 1);
        ExpectEveryPositionMatchesPixels(pages[i], built, kStep + 2);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
