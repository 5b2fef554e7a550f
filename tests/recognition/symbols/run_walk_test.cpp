// The walk along a run record against the plain read, on rows and columns
// of engraved pages, stepping both ways and jumping, off the page's edges
// too.

#include "engraved_staves.h"

#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/run_walk.h"

#include <gtest/gtest.h>
#include <random>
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

} // namespace
