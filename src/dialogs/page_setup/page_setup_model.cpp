/*
 * Holds a reference page format and a working copy, and applies each choice, typed length, spin
 * step or drag to the copy. A change reads the page words through lengths(), alters them as wide
 * integers, may shift the margins to keep the music's width, and ends in store(), which brings
 * everything within limits. SetReference() comes first, because it supplies the resolution for the
 * inch conversions and the page that the music area is measured on.
 */
#include "dialogs/page_setup/page_setup_model.h"

#include "geometry/paper_units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

// A spin position is the inch value times ten, plus this, cut.
constexpr double kSpinRounding = 0.5;
constexpr double kTenthsPerInch = 10.0;
// The margin lines are caught within this part of the page width.
constexpr int kHitToleranceDivisor = 8;

} // namespace

// Sizes are compared at the format's own resolution and must agree to the unit; a page one unit
// off is Custom.
int FindPaperType(const PageFormat& format)
{
    const int resolution = format.Resolution();
    for (const int type : {kPaperLetter, kPaperA4, kPaperLegal}) {
        if (GetPaperWidth(type, resolution) == format.Width() &&
            GetPaperHeight(type, resolution) == format.Height())
            return type;
    }
    return kPaperCustom;
}

CPageSetupModel::CPageSetupModel(bool keepMusicArea) : m_bKeepMusicArea(keepMusicArea) {}

void CPageSetupModel::SetReference(const PageFormat& reference)
{
    m_Reference = reference;
    // The resolution is put right first, because FindPaperType() looks up sizes with it and
    // ToInches() divides by it.
    if (m_Reference.Resolution() <= 0 || m_Reference.Resolution() > INT16_MAX)
        m_Reference.SetResolution(kDefaultPageResolution);
    m_Reference.m_awWords[kPageWordType] = static_cast<std::uint16_t>(FindPaperType(m_Reference));
    m_Working = m_Reference;
}

void CPageSetupModel::Restore()
{
    m_Working = m_Reference;
}

int CPageSetupModel::Orientation() const
{
    // Any stored value other than landscape counts as portrait.
    return m_Working.m_awWords[kPageWordOrientation] == kOrientationLandscape
               ? kOrientationLandscape
               : kOrientationPortrait;
}

CPageSetupModel::Lengths CPageSetupModel::lengths() const
{
    // The words are unsigned 16-bit numbers; as long long they can go below zero during the
    // calculations, which the margin rules test for.
    const auto& w = m_Working.m_awWords;
    return {w[kPageWordWidth], w[kPageWordHeight], w[kPageWordTop],
            w[kPageWordBottom], w[kPageWordLeft],  w[kPageWordRight]};
}

void CPageSetupModel::store(Lengths l)
{
    // The order matters: each margin is limited by the final page size, and right and bottom by
    // what left and top leave over. On a width of 2000, a left of 1500 and a right of 800 end as
    // 1500 and 500.
    l.width = std::clamp<long long>(l.width, kMinPageSize, kMaxPageSize);
    l.height = std::clamp<long long>(l.height, kMinPageSize, kMaxPageSize);
    l.left = std::clamp<long long>(l.left, 0, l.width);
    l.right = std::clamp<long long>(l.right, 0, l.width - l.left);
    l.top = std::clamp<long long>(l.top, 0, l.height);
    l.bottom = std::clamp<long long>(l.bottom, 0, l.height - l.top);
    auto& w = m_Working.m_awWords;
    w[kPageWordWidth] = static_cast<std::uint16_t>(l.width);
    w[kPageWordHeight] = static_cast<std::uint16_t>(l.height);
    w[kPageWordTop] = static_cast<std::uint16_t>(l.top);
    w[kPageWordBottom] = static_cast<std::uint16_t>(l.bottom);
    w[kPageWordLeft] = static_cast<std::uint16_t>(l.left);
    w[kPageWordRight] = static_cast<std::uint16_t>(l.right);
}

// A page of 2200 by 1700 becomes 1700 by 2200 for portrait, and one already the right way round
// stays as it is.
void CPageSetupModel::orient(Lengths& l) const
{
    const long long smaller = std::min(l.width, l.height);
    const long long larger = std::max(l.width, l.height);
    const bool portrait = Orientation() == kOrientationPortrait;
    l.width = portrait ? smaller : larger;
    l.height = portrait ? larger : smaller;
}

// The margins after a change of the page size: the music keeps its width
// and its place in the middle of the page, and moves down by half the extra
// height.
void CPageSetupModel::keepAreaAfterSize(Lengths& l) const
{
    const long long w0 = m_Reference.Width();
    const long long h0 = m_Reference.Height();
    const long long l0 = m_Reference.m_awWords[kPageWordLeft];
    const long long r0 = m_Reference.m_awWords[kPageWordRight];
    const long long t0 = m_Reference.m_awWords[kPageWordTop];
    // Half the extra width goes to the left, always counted from the reference, so repeated
    // changes do not add up. From width 1700 with margins of 150 to width 2000, left and right
    // both become 300 and the music stays 1400 wide.
    l.left = std::max(l0 + (l.width - w0) / 2, 0LL);
    // If the shift would put the top above the page edge, the top margin stays as it was.
    if (const long long top = t0 + (l.height - h0) / 2; top >= 0)
        l.top = top;
    l.right = r0 + l0 + l.width - w0 - l.left;
    // The left margin gives way once the right one is used up. From width 1700 with left 300 and
    // right 0 to width 1600, left 250 would need right -50, so they become 200 and 0.
    if (l.right < 0) {
        l.right = 0;
        l.left = std::max(r0 + l0 + l.width - w0, 0LL);
    }
}

// The right margin after the left one moved by its spin: the music keeps
// the reference's width.
void CPageSetupModel::keepAreaAfterLeft(Lengths& l) const
{
    const long long music = static_cast<long long>(m_Reference.Width()) -
                            m_Reference.m_awWords[kPageWordRight] -
                            m_Reference.m_awWords[kPageWordLeft];
    if (l.width - l.left - l.right == music)
        return;
    // With width 1700 and music 1400, a left margin of 200 gives a right one of 100. A left of 400
    // would need -100, so right becomes 0 and left goes back to 300.
    l.right = l.width - music - l.left;
    if (l.right < 0) {
        l.right = 0;
        l.left = std::max(l.width - music, 0LL);
    }
}

void CPageSetupModel::ChoosePaperType(int type)
{
    if (type < kPaperLetter || type > kPaperCustom)
        return;
    m_Working.m_awWords[kPageWordType] = static_cast<std::uint16_t>(type);
    Lengths l = lengths();
    // Custom has no size of its own and goes on from the current one.
    if (type != kPaperCustom) {
        l.width = GetPaperWidth(type, Resolution());
        l.height = GetPaperHeight(type, Resolution());
    }
    orient(l);
    if (m_bKeepMusicArea)
        keepAreaAfterSize(l);
    store(l);
}

void CPageSetupModel::ChooseOrientation(int orientation)
{
    m_Working.m_awWords[kPageWordOrientation] = static_cast<std::uint16_t>(
        orientation == kOrientationLandscape ? kOrientationLandscape : kOrientationPortrait);
    Lengths l = lengths();
    orient(l);
    if (m_bKeepMusicArea)
        keepAreaAfterSize(l);
    store(l);
}

namespace
{

// Taking auto& lets this free function work on Lengths without naming that type. It returns a
// reference, so callers assign straight into the chosen length.
long long& field(auto& l, PageLength which)
{
    switch (which) {
    case PageLength::Width:
        return l.width;
    case PageLength::Height:
        return l.height;
    case PageLength::Top:
        return l.top;
    case PageLength::Bottom:
        return l.bottom;
    case PageLength::Left:
        return l.left;
    case PageLength::Right:
        break;
    }
    return l.right;
}

} // namespace

int CPageSetupModel::ToUnits(double inches) const
{
    const double units = inches * Resolution();
    // A typed length far outside any page ends at the limits, not in an
    // overflow.
    if (!std::isfinite(units))
        return 0;
    // The limit of 1e9 fits an int, so the cast stays defined; store() then brings the length
    // within the page limits. Fractions of a unit are cut off.
    return static_cast<int>(std::clamp(units, -1e9, 1e9));
}

double CPageSetupModel::ToInches(int units) const
{
    return static_cast<double>(units) / Resolution();
}

int CPageSetupModel::SpinPosition(PageLength which) const
{
    // A length of 1.74 inches gives position 17, and 1.75 gives 18.
    return static_cast<int>(ToInches(Length(which)) * kTenthsPerInch + kSpinRounding);
}

// Unlike a spin step, a typed length leaves the music area out of account; other lengths change
// only where store() has to cut them.
void CPageSetupModel::TypeLength(PageLength which, double inches)
{
    Lengths l = lengths();
    field(l, which) = ToUnits(inches);
    store(l);
}

void CPageSetupModel::SpinLength(PageLength which, int tenths)
{
    Lengths l = lengths();
    field(l, which) = ToUnits(tenths / kTenthsPerInch);
    if (m_bKeepMusicArea) {
        // A new size recentres the music and a new left margin moves the right one; top, bottom
        // and right change alone.
        if (which == PageLength::Width || which == PageLength::Height)
            keepAreaAfterSize(l);
        else if (which == PageLength::Left)
            keepAreaAfterLeft(l);
    }
    store(l);
}

int CPageSetupModel::HitFlags(int x, int y) const
{
    const Lengths l = lengths();
    // The same distance serves both directions: on a page 1600 wide, a line is caught up to 200
    // units away.
    const long long c = l.width / kHitToleranceDivisor;
    const auto near = [c](long long value, long long line) { return std::llabs(value - line) <= c; };
    int flags = 0;
    // A side line is caught only along the music area, extended by the tolerance at both ends.
    // Near a corner both blocks can match, which gives two flags; where left and right are both
    // near, left wins.
    if (y >= l.top - c && y <= l.height - l.bottom + c) {
        if (near(x, l.left))
            flags |= kHitLeft;
        else if (near(x, l.width - l.right))
            flags |= kHitRight;
    }
    if (x >= l.left - c && x <= l.width - l.right + c) {
        if (near(y, l.top))
            flags |= kHitTop;
        else if (near(y, l.height - l.bottom))
            flags |= kHitBottom;
    }
    return flags;
}

// Takes the flags from HitFlags() and a point in page units. Right and bottom are measured from
// the far edge, so y 2000 on a page 2200 high gives a bottom margin of 200.
void CPageSetupModel::Drag(int flags, int x, int y)
{
    Lengths l = lengths();
    if ((flags & kHitTop) != 0)
        l.top = y;
    else if ((flags & kHitBottom) != 0)
        l.bottom = l.height - y;
    if ((flags & kHitLeft) != 0)
        l.left = x;
    else if ((flags & kHitRight) != 0)
        l.right = l.width - x;
    store(l);
}
