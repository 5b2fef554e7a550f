/*
 * Works out from the pixels of a test page what its row and column run sets should hold, and
 * compares the stored records, the run readers and the projections with that. Expected values come
 * from the test page, actual ones from the built page, so the two must describe the same pixels.
 * One check walks the stored words in order, two draw positions or rectangles from the caller's
 * generator, and the last tries every position. A failed ASSERT ends just the function it stands
 * in, so the checks that follow in the caller still run.
 */
#include "run_oracle.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Compares `lines` consecutive records from the first one after the index
// with the pixels, and the index entries with the records' offsets.
void ExpectSetMatches(const std::int16_t* base, int indexEntries, int lines,
                      const std::function<std::vector<int>(int)>& boundariesOf,
                      const std::string& what)
{
    // Index entries are 32-bit while records are counted in 16-bit words, so the first record lies
    // two words per entry after the base. Two entries put it at word 4.
    const auto* index = reinterpret_cast<const std::int32_t*>(base);
    std::int64_t offset = 2 * indexEntries;
    int previousLength = 0;
    for (int line = 0; line < lines; ++line) {
        SCOPED_TRACE(what + " " + std::to_string(line));
        if (line % 16 == 0) {
            ASSERT_EQ(index[line / 16], offset);
        }
        const std::int16_t* record = base + offset;
        const std::vector<int> expected = boundariesOf(line);
        // Eight header words come before the boundaries. This one must stop on failure, since the
        // boundary loop and the offset of the next record both rest on the length.
        ASSERT_EQ(record[0], 8 + static_cast<int>(expected.size()));
        // Each record repeats the length of the one before it, and the first one holds 0.
        EXPECT_EQ(record[1], previousLength);
        int black = 0;
        // Boundaries come in pairs, black start and black end. For 2, 5, 9, 12, 32, 32 the sum is
        // 3 + 3 + 0 = 6, the closing pair adding nothing.
        for (std::size_t k = 0; k + 1 < expected.size(); k += 2)
            black += expected[k + 1] - expected[k];
        EXPECT_EQ(record[2], black);
        for (int w = 3; w < 8; ++w)
            EXPECT_EQ(record[w], 0);
        for (std::size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(record[8 + k], expected[k]) << "boundary " << k;
        previousLength = record[0];
        offset += record[0];
    }
    // Entries past the last group of lines must stay 0. Four lines fill (4 + 15) / 16 = 1 entry,
    // so entry 1 of a two-entry index is checked here.
    for (int entry = (lines + 15) / 16; entry < indexEntries; ++entry)
        EXPECT_EQ(index[entry], 0) << what << " index entry " << entry;
}

} // namespace

// Builds the boundaries expected for each line and walks both sets with them. Lines are taken over
// the padded row length, not the page width, so black pixels in the padding count and the columns
// of the padding have records of their own.
void ExpectRecordsMatchPixels(const CTestPage& page, CBuiltPage& built)
{
    const int length = page.BytesPerRow() * 8;
    const int height = page.Height();
    const std::vector<std::uint8_t> pixels = page.Unpacked();
    // Boundaries of `count` pixels from `first`, `step` apart.
    const auto boundaries = [&](std::size_t first, std::size_t step, int count) {
        std::vector<int> found;
        // Starting from white makes a line whose first pixel is black open with boundary 0, which
        // keeps black starts at even places.
        std::uint8_t previous = 0;
        for (int i = 0; i < count; ++i, first += step) {
            if (pixels[first] != previous)
                found.push_back(i);
            previous = pixels[first];
        }
        // The line's length closes the list. A line ending in black needs it once, as the end of
        // its last run; one ending in white needs it twice, as an empty pair, so the number of
        // boundaries stays even. A white line of 32 pixels gives 32, 32.
        found.push_back(count);
        if (previous == 0)
            found.push_back(count);
        return found;
    };
    ExpectSetMatches(
        built.Page().RowRuns().Base(), (page.Height() >> 4) + 2, height,
        [&](int y) { return boundaries(static_cast<std::size_t>(y) * length, 1, length); }, "row");
    // A column starts at pixel x and steps one padded row at a time. There are as many column
    // records as pixels in a padded row, though the index size is derived from the page width.
    ExpectSetMatches(
        built.Page().ColumnRuns().Base(), (page.Width() >> 4) + 4, length,
        [&](int x) { return boundaries(static_cast<std::size_t>(x), length, height); }, "column");
    // The words each set reports as used must agree with the count the built page keeps for it.
    EXPECT_EQ(built.Page().RowRuns().Used(), built.RowWords());
    EXPECT_EQ(built.Page().ColumnRuns().Used(), built.ColumnWords());
}

// Draws positions on and just off the page and compares both run readers with the pixels, then
// counts black pixels in the row's record over random ranges. The generator is taken by reference,
// so successive calls go on with its sequence instead of repeating it.
void ExpectReadersMatchPixels(const CTestPage& page, CBuiltPage& built, std::mt19937& random,
                              int samples)
{
    const CRecognitionPage& recognised = built.Page();
    const int w = page.Width();
    const int h = page.Height();
    const int length = page.BytesPerRow() * 8;
    const std::vector<std::uint8_t> pixels = page.Unpacked();
    // The run holding `at` among `count` pixels from `first`, `step` apart,
    // clipped to `limit`.
    const auto runAt = [&](std::size_t first, std::size_t step, int count, int at, int limit) {
        // Valid just for positions inside the line; the callers sort out those off the page first.
        const std::uint8_t colour = pixels[first + at * step];
        int start = at;
        while (start > 0 && pixels[first + (start - 1) * step] == colour)
            --start;
        int end = at + 1;
        while (end < count && pixels[first + end * step] == colour)
            ++end;
        // Clipping comes after the search, because a run may go on into the padding. With width 20
        // and rows padded to 32, the white run 12 to 32 is expected as 12 to 20.
        return PixelRun{std::min(start, limit), std::min(end, limit), colour != 0 ? 0 : 1};
    };
    // Both bounds are inclusive, so positions reach two pixels off the page on either side: -2,
    // -1, w and w + 1.
    std::uniform_int_distribution<int> xs(-2, w + 1);
    std::uniform_int_distribution<int> ys(-2, h + 1);
    for (int i = 0; i < samples; ++i) {
        const int x = xs(random);
        const int y = ys(random);
        SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
        // The position goes in through start, which comes back as the start of the run. The -7 in
        // end can't be a right answer, so a reader that leaves end unset fails.
        std::int16_t start = static_cast<std::int16_t>(x);
        std::int16_t end = -7;
        const int white = FindRunInRow(recognised, start, end, y);
        PixelRun run;
        // The order matters at the corners: a row off the page gives the empty run at 0 even when
        // x is also past the width. The empty run at w is expected just for rows on the page.
        if (y < 0 || y >= h || x < 0)
            run = PixelRun{0, 0, 1};
        else if (x >= w)
            run = PixelRun{w, w, 1};
        else
            run = runAt(static_cast<std::size_t>(y) * length, 1, length, x, w);
        EXPECT_EQ(white, run.white);
        EXPECT_EQ(start, run.start);
        EXPECT_EQ(end, run.end);

        start = static_cast<std::int16_t>(y);
        end = -7;
        const int columnWhite = GetRunAt(recognised, x, start, end);
        // Here the column is tested before the row, the mirror of the case above. Columns aren't
        // padded, so count and limit are both h and the clipping changes nothing.
        if (x < 0 || x >= w || y < 0)
            run = PixelRun{0, 0, 1};
        else if (y >= h)
            run = PixelRun{h, h, 1};
        else
            run = runAt(static_cast<std::size_t>(x), length, h, y, h);
        EXPECT_EQ(columnWhite, run.white);
        EXPECT_EQ(start, run.start);
        EXPECT_EQ(end, run.end);

        // Rows off the page have no record to count in.
        if (y >= 0 && y < h) {
            // The record covers the padded row.
            const int from = xs(random);
            // May be less than from. The loop below then adds nothing, so a reversed range is
            // expected to count 0.
            const int to = xs(random);
            int expected = 0;
            for (int k = std::max(from, 0); k < std::min(to, length); ++k)
                expected += pixels[static_cast<std::size_t>(y) * length + k];
            EXPECT_EQ(
                CountBlackInRecord(from, to, RowRecord(recognised, y, PageRowRuns(recognised))),
                expected)
                << "from " << from << " to " << to;
            // The same range cut into three spans that follow one another,
            // counted in one walk.
            std::array<int, 4> edges{from, xs(random), xs(random), to};
            // The spans share their edges, so the edges have to ascend. Equal edges give an empty
            // span, expected to be 0.
            std::sort(edges.begin(), edges.end());
            std::array<int, 3> spans{};
            CountBlackInSpans(edges, spans, RowRecord(recognised, y, PageRowRuns(recognised)));
            for (std::size_t i = 0; i < spans.size(); ++i) {
                int inSpan = 0;
                for (int k = std::max(edges[i], 0); k < std::min(edges[i + 1], length); ++k)
                    inSpan += pixels[static_cast<std::size_t>(y) * length + k];
                EXPECT_EQ(spans[i], inSpan) << "span " << edges[i] << " to " << edges[i + 1];
            }
        }
    }
}

// Compares the per-row and per-column black counts of random rectangles, with their minimum,
// maximum, mean and range, and then the counts up to several edges at once. A sample that turns
// out empty is skipped, so fewer than `samples` rectangles may be checked.
void ExpectProjectionsMatchPixels(const CTestPage& page, CBuiltPage& built, std::mt19937& random,
                                  int samples)
{
    const CRecognitionPage& recognised = built.Page();
    const int w = page.Width();
    const int h = page.Height();
    // The width itself can be drawn, because right and bottom are exclusive edges.
    std::uniform_int_distribution<int> xs(0, w);
    std::uniform_int_distribution<int> ys(0, h);
    std::vector<std::int16_t> counts(static_cast<std::size_t>(std::max(w, h)) + 1);
    for (int i = 0; i < samples; ++i) {
        int l = xs(random), r = xs(random), t = ys(random), b = ys(random);
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
        // An empty rectangle has no rows or no columns to average, and the expected mean below
        // would divide by zero.
        if (l == r || t == b)
            continue;
        const SRect rect{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                         static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
        SCOPED_TRACE("rect " + std::to_string(l) + "," + std::to_string(t) + "," +
                     std::to_string(r) + "," + std::to_string(b));
        int mn = -1, mx = -1, mean = -1;
        int range =
            ProjectRectRows(recognised, rect, mn, mx, mean, counts.data(), PageRowRuns(recognised));
        long long sum = 0;
        // Starts above any possible count, so the first row always replaces it.
        int emn = 1 << 30, emx = 0;
        for (int y = t; y < b; ++y) {
            const int c = BlackInRow(page, y, l, r);
            ASSERT_EQ(counts[y - t], c) << "row " << y;
            sum += c;
            emn = std::min(emn, c);
            emx = std::max(emx, c);
        }
        EXPECT_EQ(mn, emn);
        EXPECT_EQ(mx, emx);
        // The mean is rounded to the nearest whole number, halves upwards: a sum of 5 over 2 rows
        // gives (5 + 1) / 2 = 3.
        EXPECT_EQ(mean, (sum + (b - t) / 2) / (b - t));
        EXPECT_EQ(range, emx - emn);

        // The same buffer is used again, now with one count per column, counted from the left edge
        // of the rectangle.
        range =
            ProjectRect(recognised, rect, mn, mx, mean, counts.data(), PageColumnRuns(recognised));
        sum = 0;
        emn = 1 << 30;
        emx = 0;
        for (int x = l; x < r; ++x) {
            const int c = BlackInColumn(page, x, t, b);
            ASSERT_EQ(counts[x - l], c) << "column " << x;
            sum += c;
            emn = std::min(emn, c);
            emx = std::max(emx, c);
        }
        EXPECT_EQ(mn, emn);
        EXPECT_EQ(mx, emx);
        EXPECT_EQ(mean, (sum + (r - l) / 2) / (r - l));
        EXPECT_EQ(range, emx - emn);

        // The same rows counted up to several edges at once (repeated
        // edges among them): each pair of edges gives the row's count
        // between them.
        std::array<int, 5> edges{l, xs(random), xs(random), xs(random), r};
        // Forces one repeated edge in each sample; sorting then puts the two side by side.
        edges[2] = edges[1];
        std::sort(edges.begin(), edges.end());
        // One group of counts per row, one count per edge: row y and edge i are at (y - t) * 5 +
        // i.
        std::vector<int> upTo(edges.size() * static_cast<std::size_t>(b - t), -1);
        ASSERT_TRUE(ProjectRowsUpToEdges(recognised, t, b, edges, upTo, PageRowRuns(recognised)));
        for (int y = t; y < b; ++y)
            for (std::size_t i = 0; i < edges.size(); ++i)
                for (std::size_t j = i; j < edges.size(); ++j) {
                    const int* row = upTo.data() + static_cast<std::size_t>(y - t) * edges.size();
                    // Compares differences, so this holds whatever column the counts start from.
                    // With i equal to j it expects 0.
                    ASSERT_EQ(row[j] - row[i], BlackInRow(page, y, edges[i], edges[j]))
                        << "row " << y << " from " << edges[i] << " to " << edges[j];
                }
    }
}

// Leaves nothing to chance, at the price of a scan of whole lines for each position, so it suits
// small pages.
void ExpectEveryPositionMatchesPixels(const CTestPage& page, CBuiltPage& built, int span)
{
    const CRecognitionPage& recognised = built.Page();
    const int w = page.Width();
    const int h = page.Height();
    // The run of pixels holding `at` along a line of `count`, `black(i)`
    // the line's pixel i.
    const auto runAt = [](int count, int at, const auto& black) {
        // Works on the page's own width and height, without padding, so the expected run needs no
        // clipping.
        int start = at;
        while (start > 0 && black(start - 1) == black(at))
            --start;
        int end = at + 1;
        while (end < count && black(end) == black(at))
            ++end;
        return PixelRun{start, end, black(at) ? 0 : 1};
    };
    // The first position read wrongly stops the walk: one message tells it.
    const auto sameRun = [](int white, std::int16_t start, std::int16_t end, const PixelRun& run) {
        return white == run.white && start == run.start && end == run.end;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::int16_t start = static_cast<std::int16_t>(x);
            std::int16_t end = -7;
            int white = FindRunInRow(recognised, start, end, y);
            PixelRun run = runAt(w, x, [&](int i) { return page.Black(i, y); });
            ASSERT_TRUE(sameRun(white, start, end, run))
                << "row " << y << " at " << x << ": " << start << ".." << end << " white " << white
                << " for " << run.start << ".." << run.end << " white " << run.white;
            start = static_cast<std::int16_t>(y);
            end = -7;
            white = GetRunAt(recognised, x, start, end);
            run = runAt(h, y, [&](int i) { return page.Black(x, i); });
            ASSERT_TRUE(sameRun(white, start, end, run))
                << "column " << x << " at " << y << ": " << start << ".." << end << " white " << white
                << " for " << run.start << ".." << run.end << " white " << run.white;
        }
    std::vector<std::int16_t> counts(static_cast<std::size_t>(std::max(w, h)));
    int mn = 0, mx = 0, mean = 0;
    for (int from = 0; from < w; ++from) {
        // Ranges near the right edge are cut short: with width 20 and span 8, position 15 is
        // counted to 20.
        const int to = std::min(w, from + span);
        // The minimum, maximum and mean are ignored here; the sampled check covers them.
        ProjectRectRows(recognised,
                        SRect{static_cast<std::int16_t>(from), 0, static_cast<std::int16_t>(to),
                              static_cast<std::int16_t>(h)},
                        mn, mx, mean, counts.data(), PageRowRuns(recognised));
        const std::array<int, 2> edges{from, to};
        std::vector<int> upTo(2 * static_cast<std::size_t>(h), -1);
        ASSERT_TRUE(ProjectRowsUpToEdges(recognised, 0, h, edges, upTo, PageRowRuns(recognised)));
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(counts[static_cast<std::size_t>(y)], BlackInRow(page, y, from, to))
                << "row " << y << " from " << from << " to " << to;
            // Compared without subtracting the count at the first edge, so the counts must start
            // from the first edge and not from column 0.
            ASSERT_EQ(upTo[2 * static_cast<std::size_t>(y) + 1], BlackInRow(page, y, from, to))
                << "row " << y << " up to edges from " << from << " to " << to;
        }
    }
    // The same walk for columns. The rectangles start at x 0, so counts are indexed by x itself.
    for (int from = 0; from < h; ++from) {
        const int to = std::min(h, from + span);
        ProjectRect(recognised,
                    SRect{0, static_cast<std::int16_t>(from), static_cast<std::int16_t>(w),
                          static_cast<std::int16_t>(to)},
                    mn, mx, mean, counts.data(), PageColumnRuns(recognised));
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(counts[static_cast<std::size_t>(x)], BlackInColumn(page, x, from, to))
                << "column " << x << " from " << from << " to " << to;
    }
}
