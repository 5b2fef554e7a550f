// The walk along a run record and the column runs kept per column against
// the plain read, on rows and columns of engraved pages, stepping both ways
// and jumping, off the page's edges too.

#include "engraved_staves.h"

#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/column_run_cache.h"
#include "recognition/symbols/run_walk.h"

#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace
{

// Records are walked at this stride: neighbours hold alike runs, and every
// record of a page would take the sanitised build long.
constexpr int kLineStride = 5;

void ExpectSameRun(const PageRun& walked, const PageRun& read, int line, int pos)
{
    ASSERT_EQ(walked.start, read.start) << "line " << line << " at " << pos;
    ASSERT_EQ(walked.end, read.end) << "line " << line << " at " << pos;
    ASSERT_EQ(walked.black, read.black) << "line " << line << " at " << pos;
}

// Every kLineStride-th record of a set walked right, then left, then at
// random positions (some outside 0..limit-1), each read compared with
// RecordRuns::At.
void ExpectWalksMatchReads(const CRecognitionPage& page, bool rows, std::mt19937& random)
{
    const int lines = rows ? page.Height() : page.Width();
    const int limit = rows ? page.Width() : page.Height();
    std::uniform_int_distribution<int> jump(-3, limit + 3);
    for (int line = 0; line < lines; line += kLineStride) {
        const std::int16_t* record =
            rows ? RowRecord(page, line, PageRowRuns(page)) : ColumnRecord(page, line, PageColumnRuns(page));
        ASSERT_NE(record, nullptr);
        const RecordRuns plain(record, limit);
        RecordRunWalk walk(record, limit);
        for (int pos = -2; pos < limit + 2; ++pos)
            ExpectSameRun(walk.At(pos), plain.At(pos), line, pos);
        for (int pos = limit + 1; pos >= -2; --pos)
            ExpectSameRun(walk.At(pos), plain.At(pos), line, pos);
        for (int i = 0; i < 64; ++i) {
            const int pos = jump(random);
            ExpectSameRun(walk.At(pos), plain.At(pos), line, pos);
        }
    }
}

TEST(RecordRunWalk, ReadsWhatThePlainReadGivesOnAnEngravedPage)
{
    for (const char* name : {"chords_20-1", "chords_26_600-1"}) {
        SCOPED_TRACE(name);
        CEngravedStaves staves(name);
        std::mt19937 random(7);
        ExpectWalksMatchReads(staves.Page(), true, random);
        ExpectWalksMatchReads(staves.Page(), false, random);
    }
}

// A walk over a missing record (a line outside the page) reads white and
// empty wherever it goes, as the plain read does.
TEST(RecordRunWalk, AMissingRecordIsWhiteAndEmpty)
{
    RecordRunWalk walk(nullptr, 100);
    for (const int pos : {-1, 0, 50, 99, 100, 0}) {
        const PageRun run = walk.At(pos);
        EXPECT_FALSE(run.black) << pos;
        EXPECT_EQ(run.start, 0) << pos;
        EXPECT_EQ(run.end, 0) << pos;
    }
}

// Column runs kept per column (all the page's and some off it, or the
// middle half of the page's), read down and up every kSweepStride-th
// column, then as the wedge walk reads them (rows stepped one at a time
// across a few neighbouring columns in turn), then at random, off the page
// too: each read is what the plain column read gives, whatever the runs
// kept from the reads before, for columns kept and not kept.
TEST(ColumnRunCache, ReadsWhatThePlainReadGivesInTheOrdersWalksMake)
{
    CEngravedStaves staves("chords_26_600-1");
    const CRecognitionPage& page = staves.Page();
    const int width = page.Width();
    const int height = page.Height();
    // Every column of a 600-dpi page read twice would take the sanitised
    // build long; the patches below read neighbouring columns.
    constexpr int kSweepStride = 4 * kLineStride;
    // A walk's patch: this many columns, stepped over this many rows.
    constexpr int kPatchColumns = 9;
    constexpr int kPatchRows = 80;
    const std::pair<int, int> kept[] = {{-50, width + 50}, {width / 4, 3 * width / 4}};
    for (const auto& [left, right] : kept) {
        SCOPED_TRACE(testing::Message() << "columns kept " << left << ".." << right);
        CColumnRunCache cache(page, left, right);
        for (int x = -2; x < width + 2; x += kSweepStride) {
            for (int y = -2; y < height + 2; ++y)
                ExpectSameRun(cache.At(x, y), ColumnRunAt(page, x, y), x, y);
            for (int y = height + 1; y >= -2; --y)
                ExpectSameRun(cache.At(x, y), ColumnRunAt(page, x, y), x, y);
        }
        std::mt19937 random(11);
        std::uniform_int_distribution<int> column(-3, width + 3);
        std::uniform_int_distribution<int> row(-3, height + 3);
        for (int patch = 0; patch < 200; ++patch) {
            const int x0 = column(random);
            const int y0 = row(random);
            const int step = patch % 2 == 0 ? 1 : -1;
            for (int i = 0; i < kPatchRows; ++i) {
                const int y = y0 + step * i;
                for (int d = 0; d < kPatchColumns; ++d) {
                    // The middle column, then its neighbours in turn, as a
                    // walk from the middle outward reads them.
                    const int x = x0 + (d % 2 == 0 ? d / 2 : -(d + 1) / 2);
                    ExpectSameRun(cache.At(x, y), ColumnRunAt(page, x, y), x, y);
                }
            }
        }
        for (int i = 0; i < 20000; ++i) {
            const int x = column(random);
            const int y = row(random);
            ExpectSameRun(cache.At(x, y), ColumnRunAt(page, x, y), x, y);
        }
    }
}

} // namespace
