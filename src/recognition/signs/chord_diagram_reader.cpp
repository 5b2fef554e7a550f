// Reading one diagram grid: its fret and string lines, the checks that it
// is a diagram above its staff, a last fret line the strings run past, the
// lines evened out, the strings' marks and a barre; then its record.

#include "recognition/signs/chord_diagram_steps.h"

#include "recognition/pages/barlines/stroke_tracing.h"
#include "recognition/pages/page/recognition_page.h"
#include "store/records/mark_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/object_stream.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kSecondLine = 1;
constexpr int kFourthLine = 3;
// A diagram has at least 4 fret lines and more than 3 strings; 7 strings or
// more span less than 2 stave heights.
constexpr int kLeastFretLines = 4;
constexpr int kLeastStrings = 4;
constexpr int kManyStrings = 7;
constexpr int kManyStringsHeights = 2;
// The barre band reaches 1 1/2 gaps and a unit above the top fret line.
constexpr int kBarreGapHalves = 3;

// Step 4: when most strings run on below the last fret line, by at least
// half a fret distance, a lost last fret line is put back where they end.
void AddMissingLastFret(const CRecognitionPage& page, const std::vector<GridLine>& strings,
                        std::vector<GridLine>& frets, SRect& grid)
{
    const int n = static_cast<int>(frets.size());
    const GridLine last = frets.back();
    const int gf = ((n >> 1) + last.end - frets.front().end) / (n - 1);
    const int c = (last.start + last.end + 1) >> 1;
    const int u = page.RecUnit();
    int count = 0;
    int sum = 0;
    for (const GridLine& s : strings) {
        SRect column{};
        SetSRect(column, s.start, last.start, s.end, last.end);
        RunPoint top{}, bottom{};
        if (ScanVerticalSegments(page, column, u, top, bottom) == 0)
            continue;
        if (bottom.y - c >= gf >> 1) {
            ++count;
            sum += bottom.y - c;
        }
    }
    const int strings1 = static_cast<int>(strings.size()) + 1;
    if (count == 0 || count < strings1 - ((strings1 + 1) >> 2))
        return;
    const int shift = (((count + 1) >> 1) + sum) / count;
    frets.push_back({last.start + shift, last.end + shift});
    grid.bottom = static_cast<std::int16_t>(grid.bottom + shift);
}

// Whether the lowest fret line ends below the staff's second line: the
// grid reaches into the staff, as stems beside ledger lines do.
bool ReachesIntoStaff(const ChordDiagramScan& scan, const std::vector<GridLine>& frets)
{
    return frets.back().end > scan.m_Rows.m_pStaff->Breaks[0].y[kSecondLine];
}

// Step 3: the checks a grid must pass to be a diagram of this staff.
bool PassesChecks(const ChordDiagramScan& scan, const std::vector<GridLine>& strings,
                  const std::vector<GridLine>& frets, int hs, int gap)
{
    if (frets.empty() || strings.empty())
        return false;
    if (ReachesIntoStaff(scan, frets))
        return false;
    if (scan.m_Rows.m_pPrevious != nullptr && frets.front().start < scan.m_Rows.m_pPrevious->Breaks[0].y[kFourthLine])
        return false;
    if (static_cast<int>(frets.size()) < kLeastFretLines)
        return false;
    const int count = static_cast<int>(strings.size());
    if (count >= kManyStrings && strings.back().end - strings.front().start >= kManyStringsHeights * hs)
        return false;
    if (count < kLeastStrings)
        return false;
    if (count == kLeastStrings) {
        const int first = strings[1].start - strings[0].end;
        const int second = strings[2].start - strings[1].end;
        if (second - first >= gap >> 1)
            return false;
    }
    return true;
}

// Step 8: the barre's flags on the string nearest its left end.
int MarkBarre(const CRecognitionPage& page, const std::vector<GridLine>& strings, const SRect& grid, int fretTop,
              int gap, std::vector<std::uint16_t>& marks)
{
    const int u = page.RecUnit();
    SRect band{};
    SetSRect(band, grid.left, std::max(0, fretTop - u - gap * kBarreGapHalves / 2), grid.right, fretTop - u);
    int left = 0;
    int right = 0;
    const int found = FindBarre(page, band, gap, left, right);
    if (found != 1)
        return found;
    std::size_t from = 0;
    std::size_t to = 0;
    for (std::size_t j = 1; j < strings.size(); ++j) {
        if (std::abs(strings[j].end - left) < std::abs(strings[from].end - left))
            from = j;
        if (std::abs(strings[j].start - right) < std::abs(strings[to].start - right))
            to = j;
    }
    marks[from] = static_cast<std::uint16_t>(marks[from] | kBarreStart | (to << kBarreEndShift));
    return found;
}

} // namespace

int ReadChordDiagram(ChordDiagramScan& scan, SRect grid, int gap)
{
    const CRecognitionPage& page = scan.m_Page;
    const int u = page.RecUnit();
    const SRect* stave = GetStaveRect(scan.m_pContext, scan.m_nCursor);
    if (stave == nullptr)
        return 0;
    const int hs = stave->bottom - stave->top;
    const int j = (hs + 2) >> 2;

    // Steps 1 and 2: the lines.
    std::vector<GridLine> frets = FindFretLines(page, grid, j, scan.m_Lists.m_Profile);
    if (frets.empty())
        return 0;
    grid.top = static_cast<std::int16_t>(frets.front().start);
    std::vector<GridLine> strings = FindStringLines(page, grid, scan.m_Lists.m_Profile);
    if (strings.empty())
        return 0;
    grid.left = static_cast<std::int16_t>(strings.front().start);
    grid.right = static_cast<std::int16_t>(strings.back().end);

    // Steps 3 to 5.
    if (!PassesChecks(scan, strings, frets, hs, gap))
        return 0;
    AddMissingLastFret(page, strings, frets, grid);
    // A last fret line put back where the strokes end must not reach into
    // the staff either: stems running down from a run of ledger lines
    // above the staff would otherwise be read as a diagram's strings.
    if (ReachesIntoStaff(scan, frets))
        return 0;
    RegularizeLines(strings, j, u);
    RegularizeLines(frets, j, u);
    // Byte 38 holds each count in a nibble: a larger grid is not written.
    if (strings.size() < 2 || static_cast<int>(strings.size()) > kMaxRecordedLines ||
        static_cast<int>(frets.size()) > kMaxRecordedLines)
        return 0;
    // The grouping bridges a missing string by a double gap; a grid that
    // still has fewer (or more) strings than asked for is something else,
    // such as beamed notes with their ledger lines.
    if (scan.m_nStrings > 0 && static_cast<int>(strings.size()) != scan.m_nStrings)
        return 0;

    // Steps 6 to 8.
    int top = grid.top;
    std::vector<std::uint16_t> marks = ReadStringMarks(page, strings, frets, gap, top);
    grid.top = static_cast<std::int16_t>(top);
    const int barre = MarkBarre(page, strings, grid, frets.front().start, gap, marks);

    // Step 9: the record, at the diagram's left in the stave.
    SRect box = grid;
    OffsetSRect(box, -stave->left, -stave->top);
    if (SeekObjectAtX(scan.m_pContext, scan.m_nCursor, box.left) == nullptr)
        return 0;
    std::uint8_t* record = NewObject(scan.m_pContext, scan.m_nCursor, sizeof(ChordDiagramRecord), OT_GUCH);
    if (record == nullptr)
        return 0;
    ChordDiagramRecord& diagram = RecordView<ChordDiagramRecord>(record);
    diagram.m_Header.m_rcBox = box;
    diagram.m_Chord.m_bGrid = static_cast<std::uint8_t>((strings.size() << 4) | frets.size());
    for (std::size_t k = 0; k < marks.size(); ++k)
        diagram.m_Chord.m_awStrings[k] = marks[k];
    return barre;
}
