/*
 * Line positions and staff groupings are read from a page's truth, and the groupings also from a
 * detected staff table. Both grouping functions return runs of consecutive staff indices in
 * ascending order, so their results can be compared directly.
 */
#include "staff_truth.h"

#include <algorithm>

double TruthLineY(const nlohmann::json& line, double x)
{
    if (!line.contains("y1"))
        return line["y"].get<double>();
    const double x1 = line["x1"].get<double>();
    const double x2 = line["x2"].get<double>();
    const double y1 = line["y1"].get<double>();
    const double y2 = line["y2"].get<double>();
    // A line with equal ends would divide by zero, so it yields y1. Otherwise y1 = 100 at x1 = 0
    // and y2 = 110 at x2 = 1000 give 105 at x = 500; an x beyond the ends is extrapolated.
    return x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

double TruthLineSpacing(const nlohmann::json& lines)
{
    return (lines[4]["y"].get<double>() - lines[0]["y"].get<double>()) / 4;
}

std::vector<std::vector<int>> TruthSystems(const nlohmann::json& truth)
{
    const int staves = static_cast<int>(truth["staves"].size());
    // Staves that no system lists keep -1, which never joins.
    std::vector<int> systemOf(static_cast<std::size_t>(staves), -1);
    for (std::size_t k = 0; k < truth["systems"].size(); ++k)
        for (const auto& s : truth["systems"][k])
            systemOf[s.get<std::size_t>()] = static_cast<int>(k);
    std::vector<std::vector<int>> systems;
    for (int s = 0; s < staves; ++s) {
        // Staff 0 always opens a group, so back() below is valid. With four staves and one system
        // [1, 2] the result is {0}, {1, 2}, {3}.
        const bool joined = s > 0 && systemOf[static_cast<std::size_t>(s)] >= 0 &&
                            systemOf[static_cast<std::size_t>(s)] == systemOf[static_cast<std::size_t>(s - 1)];
        if (!joined)
            systems.emplace_back();
        systems.back().push_back(s);
    }
    return systems;
}

std::vector<std::vector<int>> DetectedSystems(const PageStaffTable& table)
{
    std::vector<std::vector<int>> systems;
    for (int s = 0; s < table.Count; ++s) {
        // Both neighbours must carry their flag; one flag alone starts a new group.
        const bool joined = s > 0 && (table.Staves[s - 1].Flags & kStaffJoinBelow) != 0 &&
                            (table.Staves[s].Flags & kStaffJoinAbove) != 0;
        if (!joined)
            systems.emplace_back();
        systems.back().push_back(s);
    }
    return systems;
}
