#include "barline_truth.h"
#include "staff_truth.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/runs/profile_fits.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// A bar crossing the space between two staves ends this close to their
// right end when it joins them there.
constexpr double kRightEndReach = 30;

void SetStaff(StaffRecord& staff, const nlohmann::json& lines)
{
    staff = StaffRecord{};
    const int x1 = static_cast<int>(std::lround(lines[0]["x1"].get<double>()));
    const int x2 = static_cast<int>(std::lround(lines[0]["x2"].get<double>()));
    staff.XStart = x1;
    staff.XEnd = x2;
    staff.BreakCount = 3;
    const int xs[3] = {x1, (x1 + x2) / 2, x2};
    for (int b = 0; b < 3; ++b) {
        staff.Breaks[b].x = xs[b];
        for (int k = 0; k < kStaffLineCount; ++k)
            staff.Breaks[b].y[k] = static_cast<int>(lines[k]["y"].get<double>());
    }
    staff.LineSpacing = (staff.Breaks[0].y[4] - staff.Breaks[0].y[0] + 2) / 4;
}

// The black count of a column crossing only the staff lines, as barline
// detection measures it over the staff rectangle.
int MeasureStrokeBase(const CRecognitionPage& page, const StaffRecord& staff)
{
    const SRect rect = StaffRectangle(page, staff);
    std::vector<std::int16_t> counts(static_cast<std::size_t>(BarlineCountBufferSize(page)));
    const WindowCounts measured =
        MeasureColumns(page, BarWindow{rect.left, rect.top, rect.right, rect.bottom}, counts);
    std::vector<std::int16_t> profile(static_cast<std::size_t>(kHistogramHeaderWords + measured.Height()));
    const int reference = BuildProfileHistogram(rect, counts, profile);
    profile[6] = static_cast<std::int16_t>(staff.LineSpacing);
    profile[7] = static_cast<std::int16_t>(reference);
    return FindProfileLevel(profile);
}

bool SpanBarJoins(const nlohmann::json& truth, const StaffRecord& upper, const StaffRecord& lower)
{
    for (const auto& bar : truth["barlines"])
        if (bar["kind"] == "SpanBar" && bar["top"].get<double>() < lower.Breaks[0].y[0] &&
            bar["bottom"].get<double>() > upper.Breaks[0].y[4] &&
            std::abs(bar["x"].get<double>() + bar["width"].get<double>() - upper.XEnd) < kRightEndReach)
            return true;
    return false;
}

} // namespace

void FillStaffTableFromTruth(const CRecognitionPage& page, PageStaffTable& table,
                             const nlohmann::json& truth)
{
    const auto& staves = truth["staves"];
    table.Count = static_cast<int>(std::min<std::size_t>(staves.size(), kMaxPageStaves));
    for (int s = 0; s < table.Count; ++s)
        SetStaff(table.Staves[s], staves[s]["lines"]);
    for (const auto& system : truth["systems"]) {
        if (system.size() < 2)
            continue;
        for (std::size_t i = 0; i < system.size(); ++i) {
            StaffRecord& staff = table.Staves[system[i].get<int>()];
            staff.Flags |= kStaffLeftStroke;
            if (i > 0)
                staff.Flags |= kStaffJoinAbove;
            if (i + 1 < system.size())
                staff.Flags |= kStaffJoinBelow;
        }
    }
    for (int s = 1; s < table.Count; ++s)
        if (SpanBarJoins(truth, table.Staves[s - 1], table.Staves[s])) {
            table.Staves[s - 1].Links |= kLinkConnector | kStaffJoinBelow;
            table.Staves[s].Links |= kLinkConnector | kStaffJoinAbove;
        }
    // The group rule: a group joined at the left whose staves are not all
    // connected at the right is checked; so is one of more than two staves
    // all joined at the right.
    for (int t = 0; t < table.Count;) {
        if ((table.Staves[t].Flags & kStaffJoinBelow) == 0) {
            ++t;
            continue;
        }
        int o = t + 1;
        while (o < table.Count && (table.Staves[o].Flags & kStaffJoinBelow) != 0)
            ++o;
        bool allConnected = true;
        bool allJoined = true;
        for (int m = t; m < o; ++m) {
            allConnected = allConnected && (table.Staves[m].Links & kLinkConnector) != 0;
            allJoined = allJoined && (table.Staves[m].Links & kStaffJoinBelow) != 0;
        }
        if (!allConnected)
            for (int m = t; m < o; ++m) {
                table.Staves[m].Links |= kLinkCheckDue | kStaffJoinBelow;
                table.Staves[m + 1].Links |= kLinkCheckDue | kStaffJoinAbove;
            }
        if (o - t + 1 > 2 && allJoined)
            for (int m = t; m <= o; ++m)
                table.Staves[m].Links |= kLinkCheckDue;
        t = o + 1;
    }
    for (int s = 0; s < table.Count; ++s)
        table.Staves[s].strokeBase = MeasureStrokeBase(page, table.Staves[s]);
}

namespace
{

// The x of a barline's left edge at row `y`. The truth of a turned page
// holds the box around the turned bar, whose left side is the bar's x at
// its bottom (turned clockwise) or its top: a bar through a tall system
// stands some pixels right (left) of that at its upper (lower) staves.
double BarXAtRow(const nlohmann::json& truth, const nlohmann::json& bar, double y)
{
    const double x = bar["x"].get<double>();
    if (!truth.contains("rotation"))
        return x;
    const double turn = truth["rotation"].get<double>() * std::acos(-1.0) / 180;
    const double rise = turn > 0 ? bar["bottom"].get<double>() - y : y - bar["top"].get<double>();
    return x + rise * std::tan(std::abs(turn));
}

} // namespace

std::vector<TruthBarline> TruthBarlinesOf(const nlohmann::json& truth, int staff)
{
    const auto& lines = truth["staves"][staff]["lines"];
    std::vector<TruthBarline> bars;
    for (const auto& bar : truth["barlines"]) {
        if (bar["kind"] == "SpanBar")
            continue;
        // Crossing the staff from its top line to its bottom line, where
        // the bar stands (a turned page's lines slant).
        const double x = bar["x"].get<double>();
        const double top = TruthLineY(lines[0], x);
        const double bottom = TruthLineY(lines[4], x);
        if (bar["top"].get<double>() > top + 2 || bar["bottom"].get<double>() < bottom - 2)
            continue;
        bars.push_back(TruthBarline{BarXAtRow(truth, bar, (top + bottom) / 2), bar["width"].get<double>()});
    }
    std::sort(bars.begin(), bars.end(), [](const TruthBarline& a, const TruthBarline& b) { return a.x < b.x; });
    return bars;
}

std::vector<TruthDots> TruthDotsOf(const nlohmann::json& truth, int staff)
{
    const auto& lines = truth["staves"][staff]["lines"];
    std::vector<TruthDots> dots;
    for (const auto& bar : truth["barlines"])
        if (bar["kind"] == "BarLine" &&
            bar["top"].get<double>() > TruthLineY(lines[0], bar["x"].get<double>()) + 2 &&
            bar["bottom"].get<double>() < TruthLineY(lines[4], bar["x"].get<double>()) - 2)
            dots.push_back({bar["x"].get<double>(), bar["x"].get<double>() + bar["width"].get<double>()});
    return dots;
}

bool HasTruthDotsBeside(const std::vector<TruthDots>& dots, int left, int right, int u)
{
    return std::any_of(dots.begin(), dots.end(), [&](const TruthDots& d) {
        return (d.left >= right && d.left <= right + 3 * u) || (d.right <= left && d.right >= left - 3 * u);
    });
}

std::vector<int> ExpectedGroupWords(const nlohmann::json& truth, const char* key)
{
    const auto& staves = truth["staves"];
    std::vector<int> words(staves.size(), 0);
    for (const auto& box : truth[key]) {
        // The lines' rows where the box is: on a turned page they are not
        // the rows at the page's middle.
        const double x = (box[0].get<double>() + box[2].get<double>()) / 2;
        std::vector<std::size_t> covered;
        for (std::size_t s = 0; s < staves.size(); ++s)
            if (TruthLineY(staves[s]["lines"][0], x) >= box[1].get<double>() - 2 &&
                TruthLineY(staves[s]["lines"][4], x) <= box[3].get<double>() + 2)
                covered.push_back(s);
        for (std::size_t i = 1; i < covered.size(); ++i) {
            words[covered[i - 1]] |= kBracketToNext;
            words[covered[i]] |= kBracketToPrevious;
        }
    }
    return words;
}
