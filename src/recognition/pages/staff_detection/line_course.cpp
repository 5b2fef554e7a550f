#include "recognition/pages/staff_detection/long_runs.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// It ends after this many readings in a row find no black near the row.
constexpr int kMissedReadings = 4;
// A reading looks this many rows above and below the row before it.
constexpr int kRowReach = 1;
// An end more than this many rows off the line's course, continued
// straight to the end's column, was followed onto something else.
constexpr int kEndRowsOffCourse = 2;

// The black run of row `y` holding column `x`: its first column and the
// one after it; false where (x, y) is white.
bool BlackRun(const CRecognitionPage& page, int x, int y, int& first, int& after)
{
    auto pos = static_cast<std::int16_t>(x);
    std::int16_t end = 0;
    if (FindRunInRow(page, pos, end, y) != 0)
        return false;
    first = pos;
    after = end;
    return true;
}

struct CoursePoint {
    int x = 0;
    int row = 0;
};

// Follows the line from `start` in direction `step` within [left, right):
// the row a reading keeps is the one before it where that is still black,
// else the nearer black row, so a beam or a note crossing the line does not
// carry the course away from it.
CoursePoint FollowCourse(const CRecognitionPage& page, CoursePoint start, int step, int left,
                         int right)
{
    CoursePoint last = start;
    int misses = 0;
    for (int x = start.x + step; x >= left && x < right && misses < kMissedReadings; x += step) {
        bool found = false;
        for (int d = 0; d <= kRowReach && !found; ++d) {
            for (const int row : {last.row - d, last.row + d}) {
                int first = 0;
                int after = 0;
                if (!BlackRun(page, x, row, first, after))
                    continue;
                // Every reading up to the run's far end finds this row
                // black: the walk goes on from the last of them.
                const int limit = step > 0 ? std::min(after, right) - 1 : std::max(first, left);
                x += (limit - x) / step * step;
                last = CoursePoint{x, row};
                found = true;
                break;
            }
        }
        misses = found ? 0 : misses + 1;
    }
    return last;
}

struct Course {
    CoursePoint left;
    CoursePoint right;
};

Course FollowLine(const CRecognitionPage& page, const LongRun& run)
{
    // One reading every RecUnit columns (4 at 300 dpi): a line turned less
    // than 1/4 moves at most a row between readings.
    const int step = std::max(1, page.RecUnit());
    const CoursePoint middle{(run[kRunDenseStart] + run[kRunDenseEnd]) / 2, run[kRunRow]};
    return Course{FollowCourse(page, middle, -step, run[kRunLeftX], run[kRunRightX]),
                  FollowCourse(page, middle, step, run[kRunLeftX], run[kRunRightX])};
}

// Whether an end at (x, row) lies off the course, continued straight to
// its column.
bool OffCourse(const Course& course, int x, int row)
{
    const int dx = course.right.x - course.left.x;
    const CoursePoint& near =
        std::abs(x - course.left.x) < std::abs(x - course.right.x) ? course.left : course.right;
    const int expected = near.row + (course.right.row - course.left.row) * (x - near.x) / dx;
    return std::abs(row - expected) > kEndRowsOffCourse;
}

} // namespace

int LongRunCourseSlope(const CRecognitionPage& page, const LongRun& run)
{
    const Course course = FollowLine(page, run);
    if (course.right.x == course.left.x)
        return LongRunSlope(run);
    return LineSlope(course.right.row - course.left.row, course.right.x - course.left.x);
}

void KeepLongRunEndsOnCourse(const CRecognitionPage& page, LongRunTable& table)
{
    const int count = table.entries[0][kLongRunCount];
    for (int i = 1; i < count; ++i) {
        LongRun& run = table.entries[i];
        const Course course = FollowLine(page, run);
        if (course.right.x == course.left.x)
            continue;
        if (OffCourse(course, run[kRunLeftX], run[kRunLeftRow])) {
            run[kRunLeftX] = static_cast<std::int16_t>(course.left.x);
            run[kRunLeftRow] = static_cast<std::int16_t>(course.left.row);
        }
        if (OffCourse(course, run[kRunRightX] - 1, run[kRunRightRow])) {
            run[kRunRightX] = static_cast<std::int16_t>(course.right.x + 1);
            run[kRunRightRow] = static_cast<std::int16_t>(course.right.row);
        }
    }
    UpdateMeanExtent(table);
}
