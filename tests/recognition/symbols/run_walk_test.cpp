// The walk along a run record and the runs kept per column and per row
// against the plain read, on rows and columns of engraved pages, stepping
// both ways and jumping, off the page's edges too.

#include "engraved_staves.h"

#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/line_run_cache.h"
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

// Runs kept per line through a CLineRunCache of rows (Rows) or columns,
// each read held against the plain read of the same pixel.
template <bool Rows> void ExpectKeptRunsReadAsPlain(const CRecognitionPage& page)
{
    const int lines = Rows ? page.Height() : page.Width();
    const int limit = Rows ? page.Width() : page.Height();
    const auto expectRead = [&](CLineRunCache<Rows>& cache, int line, int pos) {
        const int x = Rows ? pos : line;
        const int y = Rows ? line : pos;
        ExpectSameRun(cache.At(x, y), Rows ? RowRunAt(page, x, y) : ColumnRunAt(page, x, y), line, pos);
    };
    // Every line of a 600-dpi page read twice would take the sanitised
    // build long; the patches below read neighbouring lines.
    constexpr int kSweepStride = 4 * kLineStride;
    // A walk's patch: this many lines, stepped over this many positions.
    constexpr int kPatchLines = 9;
    constexpr int kPatchSteps = 80;
    const std::pair<int, int> kept[] = {{-50, lines + 50}, {lines / 4, 3 * lines / 4}};
    for (const auto& [first, last] : kept) {
        SCOPED_TRACE(testing::Message() << (Rows ? "rows" : "columns") << " kept " << first << ".." << last);
        CLineRunCache<Rows> cache(page, first, last);
        for (int line = -2; line < lines + 2; line += kSweepStride) {
            for (int pos = -2; pos < limit + 2; ++pos)
                expectRead(cache, line, pos);
            for (int pos = limit + 1; pos >= -2; --pos)
                expectRead(cache, line, pos);
        }
        std::mt19937 random(11);
        std::uniform_int_distribution<int> anyLine(-3, lines + 3);
        std::uniform_int_distribution<int> anyPos(-3, limit + 3);
        for (int patch = 0; patch < 200; ++patch) {
            const int line0 = anyLine(random);
            const int pos0 = anyPos(random);
            const int step = patch % 2 == 0 ? 1 : -1;
            for (int i = 0; i < kPatchSteps; ++i) {
                for (int d = 0; d < kPatchLines; ++d) {
                    // The middle line, then its neighbours in turn, as a
                    // walk from the middle outward reads them.
                    expectRead(cache, line0 + (d % 2 == 0 ? d / 2 : -(d + 1) / 2), pos0 + step * i);
                }
            }
        }
        for (int i = 0; i < 20000; ++i)
            expectRead(cache, anyLine(random), anyPos(random));
    }
}

// Runs kept per column and per row (all the page's lines and some off it,
// or the middle half of them), read along every kSweepStride-th line both
// ways, then as the wedge walks read them (positions stepped one at a time
// across a few neighbouring lines in turn), then at random, off the page
// too: each read is what the plain read gives, whatever the runs kept from
// the reads before, for lines kept and not kept.
TEST(LineRunCache, ReadsWhatThePlainReadGivesInTheOrdersWalksMake)
{
    CEngravedStaves staves("chords_26_600-1");
    ExpectKeptRunsReadAsPlain<false>(staves.Page());
    ExpectKeptRunsReadAsPlain<true>(staves.Page());
}

} // namespace
