#include "midi/notation/layout_planning.h"

#include "midi/notation/conversion_options.h"
#include "midi/notation/converted_staves.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/sequence/midi_context.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

#include <algorithm>
#include <string>

namespace
{

// "This version takes only 32-track files" / "Too many tracks".
constexpr int kIdsTooManyTracks = 49602;
constexpr int kIdsTooManyTracksCaption = 49603;
// "This layout forces more than 64 pages. \nTry to change the density."
constexpr int kIdsTooManyPages = 49604;
// Why, and the density that fits: "The song's %1 measures take %2 pages
// (measures per system: %3, systems per page: %4). With measures per system
// %5 and systems per page %6 they take %7 pages: OK shows the options with
// these, Cancel ends the conversion." (in short lines).
constexpr int kIdsPagesAndFittingDensity = 49606;
// "The song's %1 measures take more than %2 pages at any density: a score
// holds at most %3 measures (measures per system: %4, systems per page:
// %5)." (in short lines).
constexpr int kIdsNoDensityFits = 49607;

// The page height given to systems, and the system's left and right x.
constexpr int kSystemsHeight = 2700;
constexpr int kSystemLeft = 100;
constexpr int kSystemWidth = 2350;
constexpr int kLastBarlineX = 2449;
// Staff heights: the small and the full one, a step of growth, the largest
// planned from a chosen number of systems, and the entry value.
constexpr int kSmallStaffHeight = 40;
constexpr int kStaffHeightStep = 16;
constexpr int kMaxPlannedStaffHeight = 72;
constexpr int kStaffHeightQuantum = 8;
// Fewer staves and measures than these make the staves larger.
constexpr int kAutoStavesForGrowth = 16;
constexpr int kChosenStavesForGrowth = 12;
constexpr int kMeasuresForGrowth = 220;
constexpr int kStavesForSecondGrowth = 8;
constexpr int kMeasuresForSecondGrowth = 150;
// Gap ratios: staff gap / staff height, system gap / staff gap; the largest
// system ratio.
constexpr double kStaffRatio = 2.0;
constexpr double kSystemRatio = 1.5;
constexpr double kMaxSystemRatio = 1.8;

// The NoteOn grids of thirty-seconds, which need narrower measures.
bool IsFineGrid(int onsetDivisor)
{
    return onsetDivisor == 32 || onsetDivisor == 64 || onsetDivisor == 96;
}

int CeilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

int StavesOf(CMidiContext& doc, const MidiToVovContext& ctx)
{
    return static_cast<int>(ConvertedStaves(doc, ctx.byChannel != 0).size());
}

// A density the options offer (1..6 measures per system, 1..`systemsLimit`
// systems per page) that lays `measures` measures out on at most 64 pages:
// of those, the fewest measures on a page, and of equal ones the fewer
// measures per system. {0, 0} when none does.
struct Density {
    int measuresPerSystem = 0;
    int systemsPerPage = 0;
};

Density FittingDensity(int measures, int systemsLimit)
{
    Density best;
    for (int perSystem = 1; perSystem <= kMeasuresPerSystemChoices; ++perSystem) {
        for (int systems = 1; systems <= systemsLimit; ++systems) {
            const int perPage = perSystem * systems;
            if (CeilDiv(measures, perPage) > kMaxConvertedPages)
                continue;
            if (best.measuresPerSystem == 0 ||
                perPage < best.measuresPerSystem * best.systemsPerPage)
                best = {perSystem, systems};
        }
    }
    return best;
}

// Says why the layout is refused and proposes a density that fits: OK
// (kLayoutAskAgain) shows the options again with it, Cancel stops. When no
// density fits, says so and stops.
int AskForFittingDensity(MidiToVovContext& ctx, CMidiContext& doc)
{
    const int limit = SystemsPerPageLimit(ctx, doc);
    const Density fit = FittingDensity(ctx.measureCount, limit);
    ctx.fittingMeasuresPerSystem = fit.measuresPerSystem;
    ctx.fittingSystemsPerPage = fit.systemsPerPage;
    platform::Message message;
    message.textId = kIdsTooManyPages;
    if (fit.measuresPerSystem == 0) {
        const int most = kMeasuresPerSystemChoices * limit * kMaxConvertedPages;
        message.detail = platform::FormatString(
            kIdsNoDensityFits,
            {std::to_string(ctx.measureCount), std::to_string(kMaxConvertedPages),
             std::to_string(most), std::to_string(kMeasuresPerSystemChoices),
             std::to_string(limit)});
        message.icon = platform::MsgIcon::Warning;
        platform::ShowMessage(message);
        return kLayoutStop;
    }
    const int pages = CeilDiv(ctx.measureCount, fit.measuresPerSystem * fit.systemsPerPage);
    message.detail = platform::FormatString(
        kIdsPagesAndFittingDensity,
        {std::to_string(ctx.measureCount), std::to_string(ctx.pageCount),
         std::to_string(ctx.measuresPerSystem), std::to_string(ctx.systemsPerPage),
         std::to_string(fit.measuresPerSystem), std::to_string(fit.systemsPerPage),
         std::to_string(pages)});
    message.buttons = platform::MsgButtons::OkCancel;
    message.icon = platform::MsgIcon::Question;
    return platform::ShowMessage(message) == platform::MsgAnswer::Ok ? kLayoutAskAgain
                                                                     : kLayoutStop;
}

} // namespace

int Nearest(double x)
{
    return static_cast<int>(x + 0.5);
}

int Truncate(double x)
{
    return static_cast<int>(x);
}

void PlanSystemBarlines(MidiToVovContext& ctx, int measures)
{
    ctx.barX.assign(static_cast<std::size_t>(std::max(ctx.measuresPerSystem, measures) + 1),
                    kSystemLeft);
    if (measures <= 0)
        return;
    for (int k = 1; k < measures; ++k)
        ctx.barX[static_cast<std::size_t>(k)] =
            ctx.barX[static_cast<std::size_t>(k - 1)] + kSystemWidth / measures;
    ctx.barX[static_cast<std::size_t>(measures)] = kLastBarlineX;
}

int PlanMidiLayout(MidiToVovContext& ctx, CMidiContext& doc)
{
    ctx.staffCount = StavesOf(doc, ctx);
    if (ctx.staffCount >= kMaxConvertedStaves) {
        platform::ShowMessage(kIdsTooManyTracks, kIdsTooManyTracksCaption, platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
        return kLayoutStop;
    }
    const bool automatic = ctx.measuresPerSystem == 0 && ctx.systemsPerPage == 0;
    if (ctx.systemsPerPage != 0 && ctx.measuresPerSystem == 0)
        ctx.measuresPerSystem = IsFineGrid(ctx.onsetDivisor) ? 2 : 3;
    ctx.measureCount = std::max(1, CountSongMeasures(doc, ctx.durationGrid));
    const int staves = ctx.staffCount;
    const int measures = ctx.measureCount;
    if (automatic) {
        ctx.staffHeight = kSmallStaffHeight;
        ctx.measuresPerSystem = IsFineGrid(ctx.onsetDivisor) ? 3 : 4;
        if (staves < kAutoStavesForGrowth && measures < kMeasuresForGrowth) {
            ctx.staffHeight += kStaffHeightStep;
            ctx.measuresPerSystem -= 1;
        }
    } else if (ctx.systemsPerPage == 0) {
        ctx.staffHeight = kSmallStaffHeight;
        if (staves < kChosenStavesForGrowth && measures < kMeasuresForGrowth)
            ctx.staffHeight += kStaffHeightStep;
    }
    if (ctx.systemsPerPage == 0 && staves < kStavesForSecondGrowth &&
        measures < kMeasuresForSecondGrowth)
        ctx.staffHeight += kStaffHeightStep;

    if (ctx.systemsPerPage == 0) {
        const int systemHeight = Nearest(double(3 * staves - 2) * ctx.staffHeight);
        ctx.systemsPerPage = 1;
        if (2 * systemHeight + 2 * ctx.staffHeight <= kSystemsHeight)
            ctx.systemsPerPage = 1 + Truncate(double(kSystemsHeight - systemHeight) /
                                                  (3 * ctx.staffHeight + systemHeight) +
                                              0.1);
    }

    const int systems = ctx.systemsPerPage;
    double staffRatio = kStaffRatio;
    double systemRatio = kSystemRatio;
    if (systems == 1 && staves > 1) {
        const int gap = (kSystemsHeight - staves * ctx.staffHeight) / (staves - 1);
        staffRatio = double(std::min(gap, 3 * ctx.staffHeight)) / ctx.staffHeight;
    } else if (systems >= 2) {
        const int n = systems * staves;
        const int g = (staves - 1) * systems;
        if (!automatic) {
            const int height = Nearest(double(kSystemsHeight) / (3 * (systems - 1) + 2 * g + n));
            ctx.staffHeight = height > kMaxPlannedStaffHeight
                                  ? kMaxPlannedStaffHeight
                                  : height / kStaffHeightQuantum * kStaffHeightQuantum;
        }
        const double u =
            double(Nearest(double(kSystemsHeight - n * ctx.staffHeight - 2 * g * ctx.staffHeight)) /
                   (systems - 1)) /
            (2 * ctx.staffHeight);
        if (u > kMaxSystemRatio) {
            systemRatio = kMaxSystemRatio;
            staffRatio = double(Truncate(double(kSystemsHeight - n * ctx.staffHeight) /
                                         (kMaxSystemRatio * (systems - 1) + g))) /
                         ctx.staffHeight;
        } else {
            systemRatio = u;
            staffRatio = kStaffRatio;
        }
    }

    ctx.pageCount = CeilDiv(measures, ctx.measuresPerSystem * systems);
    ctx.lastPageSystems = CeilDiv(measures, ctx.measuresPerSystem) - (ctx.pageCount - 1) * systems;
    ctx.stepHeight = (ctx.staffHeight + 4) >> 3;
    ctx.staffGap = Nearest(ctx.staffHeight * staffRatio);
    ctx.systemGap = Nearest(ctx.staffGap * systemRatio);
    if (ctx.staffGap > 0 && double(ctx.systemGap) / ctx.staffGap > kMaxSystemRatio) {
        const int g = (staves - 1) * systems;
        const double share = kMaxSystemRatio * (systems - 1) + g;
        if (share > 0) {
            const int total = ctx.systemGap * (systems - 1) + ctx.staffGap * g;
            ctx.staffGap = Truncate(total / share);
            ctx.systemGap = Truncate(ctx.staffGap * kMaxSystemRatio);
        }
    }

    ctx.systemMeasure = 0;
    PlanSystemBarlines(ctx, ctx.measuresPerSystem);

    if (ctx.pageCount == 0)
        ctx.pageCount = 1;
    ctx.fittingMeasuresPerSystem = 0;
    ctx.fittingSystemsPerPage = 0;
    if (ctx.pageCount <= kMaxConvertedPages)
        return kLayoutGoOn;
    return AskForFittingDensity(ctx, doc);
}
