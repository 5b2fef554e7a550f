// The page format of a recognised page brought to inches and to the paper
// size of its job.

#include "recognition/driver/recognised_parts.h"

#include "recognition/pages/page/recognition_job.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/srect.h"

#include <algorithm>
#include <cmath>

namespace
{

// Page-format words.
constexpr int kStaffSizeClassWord = 1;
constexpr int kStaffSizeFlagWord = 2;
constexpr int kUnitWord = 3;
constexpr int kResolutionWord = 4;
constexpr int kWord5 = 5;
constexpr int kWidthWord = 6;
constexpr int kHeightWord = 7;
constexpr int kTopMarginWord = 8;
constexpr int kBottomMarginWord = 9;
constexpr int kLeftMarginWord = 10;
constexpr int kRightMarginWord = 11;
// Unit codes, and the length of a unit in the recognition's reckoning.
constexpr int kInches = 3;
constexpr int kCentimetres = 2;
constexpr int kMillimetres = 1;
constexpr double kCentimetresPerInch = 2.53995;
constexpr double kMillimetresPerInch = 25.3995;
// A score part's format is kept at this many dots per inch.
constexpr int kScorePartDpi = 300;
constexpr std::uint16_t kScorePartWord5 = 4;

// Units per inch of a unit code, and the resolution it means when none is
// given.
double UnitsPerInch(int unit)
{
    // Any code other than 1 or 2, zero included, counts as inches.
    return unit == kCentimetres ? kCentimetresPerInch : unit == kMillimetres ? kMillimetresPerInch : 1.0;
}
int DefaultResolution(int unit)
{
    // Dots per unit, each close to 300 per inch: 118 per centimetre gives 118 * 2.53995, about
    // 299.7.
    return unit == kCentimetres ? 118 : unit == kMillimetres ? 12 : 300;
}

std::uint16_t Word(double value)
{
    return static_cast<std::uint16_t>(std::lround(value));
}

void MoveRect(SRect& rect, int dx, int dy)
{
    // Opposite edges move by the same amount, so the rectangle keeps its size.
    rect.left = static_cast<std::int16_t>(rect.left + dx);
    rect.right = static_cast<std::int16_t>(rect.right + dx);
    rect.top = static_cast<std::int16_t>(rect.top + dy);
    rect.bottom = static_cast<std::int16_t>(rect.bottom + dy);
}

// Moves every system and stave of the page selected at cursor 0.
void MovePage(ScoreContext* context, int dx, int dy)
{
    // Systems and staves take the same offset, which keeps their relative places. Each selection
    // is undone, so the cursor ends at page level again, as the caller's later GetPageIndex
    // expects.
    for (int s = 0; SelectSystem(context, 0, s) != 0; ++s) {
        MoveRect(*GetSystemRect(context, 0), dx, dy);
        for (int t = 0; SelectStave(context, 0, t) != 0; ++t) {
            MoveRect(*GetStaveRect(context, 0), dx, dy);
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
}

} // namespace

void NormalisePageFormat(ScoreContext* context, const RecognitionJob& job)
{
    // A cursor inside a system is first raised; unless that leaves it on a page, nothing is
    // changed.
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    PageFormat* page = GetPageFormat(context, 0);
    if (page == nullptr || GetCursorLevel(context, 0) != SL_PAGE)
        return;
    std::uint16_t* w = page->m_awWords;
    const int unit = w[kUnitWord];
    const double perInch = UnitsPerInch(unit);
    const int resolution = w[kResolutionWord] != 0 ? w[kResolutionWord] : DefaultResolution(unit);
    // The stored resolution counts dots per unit, so the unit's length turns it into dots per
    // inch.
    const double dotsPerInch = resolution * perInch;
    const int width = w[kWidthWord];
    const int height = w[kHeightWord];
    // The page only grows, never shrinks: at 300 dots per inch a minimum of 8.5 inches is 2550
    // dots, so a width of 2400 becomes 2550 and one of 2600 stays.
    const int newWidth = std::max<int>(width, static_cast<int>(std::lround(job.m_dMinWidth * dotsPerInch)));
    const int newHeight = std::max<int>(height, static_cast<int>(std::lround(job.m_dMinHeight * dotsPerInch)));
    // Half the growth goes on each side, rounded up: 150 extra dots shift the contents by 75, 151
    // by 76.
    const int dx = (newWidth - width + 1) / 2;
    const int dy = (newHeight - height + 1) / 2;
    w[kWidthWord] = static_cast<std::uint16_t>(newWidth);
    w[kHeightWord] = static_cast<std::uint16_t>(newHeight);
    // Both margins of a pair widen by the shift, in step with the systems moved below.
    w[kLeftMarginWord] = static_cast<std::uint16_t>(w[kLeftMarginWord] + dx);
    w[kRightMarginWord] = static_cast<std::uint16_t>(w[kRightMarginWord] + dx);
    w[kTopMarginWord] = static_cast<std::uint16_t>(w[kTopMarginWord] + dy);
    w[kBottomMarginWord] = static_cast<std::uint16_t>(w[kBottomMarginWord] + dy);
    if (dx != 0 || dy != 0)
        MovePage(context, dx, dy);
    // Width, height and margins stay in dots; only the resolution and unit are restated, now per
    // inch.
    w[kResolutionWord] = Word(dotsPerInch);
    w[kUnitWord] = kInches;
    w[kStaffSizeClassWord] = job.m_nStaffSizeClass;
    w[kStaffSizeFlagWord] = job.m_nStaffSizeFlag;

    ScorePart& part = *GetScoreCursor(context, 0)->m_pScorePart;
    std::uint16_t* p = part.m_Format.m_awWords;
    p[kUnitWord] = kInches;
    p[kResolutionWord] = kScorePartDpi;
    p[kWord5] = kScorePartWord5;
    // Dots become inches, then dots at the score part's resolution: 1700 at 200 per inch is 8.5
    // inches, stored as 2550.
    p[kWidthWord] = Word(newWidth / dotsPerInch * kScorePartDpi);
    p[kHeightWord] = Word(newHeight / dotsPerInch * kScorePartDpi);
    // The first page alone sets the score part's size class and flag, whereas its width and height
    // are overwritten by each page normalised.
    if (GetPageIndex(context, 0) == 0) {
        p[kStaffSizeClassWord] = job.m_nStaffSizeClass;
        p[kStaffSizeFlagWord] = job.m_nStaffSizeFlag;
    }
}
