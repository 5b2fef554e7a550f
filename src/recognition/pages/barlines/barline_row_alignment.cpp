// The alignment of the barline rows of the staves of a system.

#include "recognition/pages/barlines/barline_detection.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace
{

// The tolerance before the first system, in RecUnit: rows whose lefts lie
// closer than it are the same barline.
constexpr int kFirstTolerance = 5;
// The count every system's staves start from before the smallest is taken.
constexpr int kCountStart = 4095;
// Kind bits each staff keeps of its own when the system's kind is shared.
constexpr int kOwnKindBits = kBarThick | kBarAtStaffStart | kBarEndingMarks;

// A view of the n blocks from first on, one system's staves; i counts staves within the system and
// j rows. It holds a reference, so changes made through it land in the page's buffer.
struct SystemRows {
    PageBarlines& buffer;
    int first;
    int n;

    BarlineBlock& Block(int i) const { return buffer.blocks[first + i]; }
    bool Has(int i, int j) const { return j < Block(i).Count(); }
    // An empty row reads 0.
    int Left(int i, int j) const { return Has(i, j) ? Block(i).rows[j].left : 0; }
    int Right(int i, int j) const { return Has(i, j) ? Block(i).rows[j].right : 0; }
};

// Closes the gap by moving the later rows down one index; a staff that has no row j is left alone.
void DeleteRow(BarlineBlock& block, int j)
{
    const int count = block.Count();
    if (j >= count)
        return;
    std::copy(block.rows + j + 1, block.rows + count, block.rows + j);
    SetBarlineCount(block, count - 1);
}

// Row j of `block` becomes a row u wide at `left`, the rows from j on moving
// up by one; nothing when the block is full.
void InsertRow(const CRecognitionPage& page, BarlineBlock& block, int j, int left)
{
    const int count = block.Count();
    if (count >= kBarlineRowsPerStaff)
        return;
    if (j < count)
        std::copy_backward(block.rows + j, block.rows + count, block.rows + count + 1);
    // When rows were moved, this slot still holds a copy of the former row j, so the new row keeps
    // that row's top, bottom and kind.
    BarlineRow& row = block.rows[j];
    SetBarlineRect(row, left, row.top, left + page.RecUnit(), row.bottom);
    SetBarlineCount(block, std::max(count, j) + 1);
}

// Counts include the header, so a result of 1 means that no staff has an entry.
int LargestCount(const SystemRows& rows)
{
    int largest = 0;
    for (int i = 0; i < rows.n; ++i)
        largest = std::max(largest, rows.Block(i).Count());
    return largest;
}

// The deletions and insertions of one system.
void AlignRows(const CRecognitionPage& page, const SystemRows& rows, int T)
{
    const int n = rows.n;
    int largest = LargestCount(rows);
    for (int j = 1; j < largest;) {
        int L = INT_MAX;
        int gmin = INT_MAX;
        int gapSum = 0;
        for (int i = 0; i < n; ++i) {
            if (j >= 2)
                gapSum += rows.Left(i, j) - rows.Right(i, j - 1);
            if (!rows.Has(i, j))
                continue;
            L = std::min(L, rows.Left(i, j));
            if (j >= 2)
                gmin = std::min(gmin, L - rows.Left(i, j - 1));
        }
        // The deletion at the end of the loop does not lower largest, so j can run past every
        // block's count.
        if (L == INT_MAX) {
            ++j;
            continue;
        }
        // This is about half the mean gap to the preceding rows, hence the comparison with T / 2:
        // n = 4 and gapSum = 40 give 45 / 2 = 22, then 22 / 4 = 5. A missing row enters the sum
        // with left 0.
        const int mg = ((gapSum + n + 1) / 2) / n;
        int c = 0;
        bool someAway = false;
        for (int i = 0; i < n; ++i) {
            const bool near = rows.Has(i, j) && std::abs(rows.Left(i, j) - L) < T;
            c += near ? 1 : 0;
            someAway = someAway || !near;
        }
        // Eight staves need 5 rows near L and four need 2; for three the first test asks for 1,
        // which the second raises to 2. A single staff passes both with its own row. The last test
        // drops a row starting within T of a preceding left although the mean gap is wide.
        if (c < (n + n / 4) / 2 || (n >= 2 && c < 2) || (gmin < T && mg > T / 2)) {
            int newLargest = largest - 1;
            for (int i = 0; i < n; ++i) {
                // Rows further right than T stay. As j is not advanced, they are compared again
                // with the rows that moved down into this index.
                if (rows.Has(i, j) && std::abs(rows.Left(i, j) - L) < T)
                    DeleteRow(rows.Block(i), j);
                newLargest = std::max(newLargest, rows.Block(i).Count());
            }
            largest = newLargest;
            continue;
        }
        if (c == n && L > 0) {
            ++j;
            continue;
        }
        // Enough staves agree, so the others get a row at L. A row of theirs that lay further
        // right moves to j + 1 and is judged in the next round.
        if (L != 0 && someAway) {
            for (int i = 0; i < n; ++i)
                if (!rows.Has(i, j) || std::abs(rows.Left(i, j) - L) >= T)
                    InsertRow(page, rows.Block(i), j, L);
            largest = std::max(largest, LargestCount(rows));
            ++j;
            continue;
        }
        if (L <= 0)
            for (int i = 0; i < n; ++i)
                DeleteRow(rows.Block(i), j);
        ++j;
    }
}

// Every staff keeps the smallest count; row i takes the most frequent kind.
void ShareKinds(const SystemRows& rows)
{
    int count = kCountStart;
    for (int i = 0; i < rows.n; ++i)
        count = std::min(count, rows.Block(i).Count());
    for (int i = 0; i < rows.n; ++i)
        SetBarlineCount(rows.Block(i), count);
    for (int j = 1; j < count; ++j) {
        std::array<int, 256> votes{};
        // The mask with 0xFF keeps the index inside the table even for a negative kind.
        for (int i = 0; i < rows.n; ++i)
            ++votes[static_cast<std::size_t>(rows.Block(i).rows[j].kind & ~(kBarThick | kBarAtStaffStart) & 0xFF)];
        // On a tie the lowest kind value wins, since max_element returns the first maximum.
        const int kind = static_cast<int>(std::max_element(votes.begin(), votes.end()) - votes.begin());
        for (int i = 0; i < rows.n; ++i) {
            BarlineRow& row = rows.Block(i).rows[j];
            // Kinds 0x10, 0x10 and 0x4 vote 0x10 twice and 0 once, so the third row becomes 0x14:
            // the shared bit is added and its own thick bit stays.
            SetBarlineKind(row, (kind & ~kOwnKindBits) | (row.kind & kOwnKindBits));
        }
    }
}

} // namespace

std::vector<int> ScoreSystemSizes(ScoreContext* context)
{
    std::vector<int> sizes;
    if (context == nullptr)
        return sizes;
    // The count walks cursor 0 through the systems and puts it back.
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    // A system still selected is released first, so that the loop can select each one in turn.
    if (GetSystemIndex(context, 0) >= 0)
        UnselectSystem(context, 0);
    const int systems = GetSystemCount(context, 0);
    for (int k = 0; k < systems; ++k) {
        if (SelectSystem(context, 0, k) == 0)
            break;
        // A system without staves is recorded as 0 to keep the order; AlignSystemRows passes over
        // it.
        sizes.push_back(std::max(0, GetStaveCount(context, 0)));
        UnselectSystem(context, 0);
    }
    RestoreCursor(context, 0, mark);
    return sizes;
}

// Walks the systems in staff order, each taking the next n staves. Sizes that add up to more than
// the table are cut at its end, and staves beyond their sum are left untouched.
void AlignSystemRows(const CRecognitionPage& page, PageStaffTable& table, PageBarlines& buffer,
                     std::span<const int> systemSizes)
{
    const int staves = std::min<int>(table.Count, kMaxPageStaves);
    std::vector<int> sizes(systemSizes.begin(), systemSizes.end());
    if (sizes.empty())
        for (int s = 0; s < staves;) {
            int e = s + 1;
            while (e < staves && (table.Staves[e - 1].Flags & kStaffJoinBelow) != 0)
                ++e;
            sizes.push_back(e - s);
            s = e;
        }
    const int u = page.RecUnit();
    int T = kFirstTolerance * u;
    for (int first = 0, k = 0; k < static_cast<int>(sizes.size()) && first < staves; ++k) {
        const int n = std::min(sizes[static_cast<std::size_t>(k)], staves - first);
        if (n <= 0)
            continue;
        // T only grows: eight staves give 4 + 2 = 6 RecUnit, and later, smaller systems keep that
        // value. Up to seven staves the first tolerance of 5 holds.
        T = std::max(T, u * (n / 2 + n / 4));
        const SystemRows rows{buffer, first, n};
        // Besides skipping empty systems, note that n is at least 1 here, which the division in
        // AlignRows needs.
        if (LargestCount(rows) > 1) {
            AlignRows(page, rows, T);
            ShareKinds(rows);
        }
        first += n;
    }
}

int AlignSystemBarlines(const CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                        PageBarlines& buffer)
{
    // The temporary vector lives until the call returns, so the span made from it stays valid.
    AlignSystemRows(page, table, buffer, ScoreSystemSizes(context));
    return 1;
}
