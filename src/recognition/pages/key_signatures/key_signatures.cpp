#include "recognition/pages/key_signatures/key_signatures.h"

#include "recognition/pages/key_signatures/accidental_shapes.h"
#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>

namespace
{

constexpr int kBottomLine = 128;
constexpr int kTopLine = 136;
// Octave steps of the retry for clefs without a fixed key row.
constexpr int kOctave = 7;
constexpr int kRetryUpUntil = 130;  // a code at most this retries an octave higher
constexpr int kRetryDownFrom = 134; // a code at least this retries an octave lower
// The seventh flat of treble and bass stands on either F (136 or 129, 134 or
// 127): engravers differ, so it alone of their fixed places retries an octave.
constexpr int kSeventhAccidental = 6;
// The walk at a barline reaches this many units further for each next
// accidental than a space and an eighth of the staff: a scan's sharps
// stand a little wider than engraved ones, and a window ending on the
// next sharp's right stem loses it (a key change after a natural read
// one sharp of two).
constexpr int kChangeWalkSlackUnits = 1;

// Cutting a search window in front of a column the staff fills.
constexpr int kFullColumnMargin = 3;    // a column of more than h - 3 black fills the staff
constexpr int kFullColumnTolerance = 4; // tolerance of the search for that fullest column
constexpr int kFirstCuttingColumn = 3;  // a full column before this index cuts nothing
constexpr int kCutBefore = 2;           // the window ends this many columns before the cut
// A part of the staff above or below an accidental holds a barline or a
// stem when one of its columns is black over this share of its height.
constexpr int kTallNumerator = 3;
constexpr int kTallDenominator = 4;

// The sharp: its measure m is a fifth of the staff height.
constexpr int kSharpMeasureDivisor = 5;
// Strong contrast of the band across the sharp's bars: its minimum this
// much below its mean, its mean this much below its maximum.
constexpr int kBandContrast = 2;
// Tolerance of the search for the band's fullest column (a stem).
constexpr int kStemTolerance = 7;
// The box reaches m left and 2m right of that stem: an engraved sharp's
// right edge lies 0.9 line spacings (1.1 m) right of its left stem, and the
// walk across the bars only stops at that edge when the box's right half
// ends in white.
constexpr int kSharpRightReach = 2;
constexpr int kSharpHalfDivisor = 4; // the bars' halves: h/4 above and below the position
// An engraved sharp reaches 1.5 line spacings (1.9 m) above and below its
// position: its box reaches this many m either side.
constexpr int kSharpHalfHeight = 2;
constexpr int kNarrowestReach = 3; // narrower reaches are widened to their union
// The box is at least m/16 + m/8 + m/4 and at most 2m wide.
constexpr int NarrowestSharp(int m)
{
    return m / 16 + m / 8 + m / 4;
}
constexpr int kWidestSharp = 2;      // in m
constexpr int kSharpAspect = 4;      // the box is at least a quarter as wide as high
constexpr int kSharpPartDivisor = 8; // parts above and below lower than h/8 are not tested

// The flat, in fractions of the staff height h.
constexpr int kSmallestFlatStaff = 8; // a lower staff has no eighths to measure by
constexpr int kFlatBandDivisor = 4;   // the band searched: h/4 either side of the position
constexpr int kFlatStemTolerance = 8; // tolerance h/8 of the search for its stem
constexpr int kFlatBowlDivisor = 8;   // the bowl's rows: h/8 either side of the position
constexpr int kFlatStemDivisor = 4;   // the band holds a column of more than h/4
constexpr int kFlatPartDivisor = 4;   // parts above and below lower than h/4 are not tested
constexpr int kFlatAboveDivisor = 2;  // the part above ends h/2 above the position
constexpr int kFlatBottomDivisor = 4; // the box ends h/4 below the position
// The box is first h/2 + h/8 wide, then ends between h/16 and h/4 + h/8.
constexpr int FlatSearchWidth(int h)
{
    return h / 2 + h / 8;
}
constexpr int NarrowestFlat(int h)
{
    return h / 16;
}
constexpr int WidestFlat(int h)
{
    return h / 4 + h / 8;
}
// The scorer's box starts h/4 + h/8 above the position: an engraved flat's
// stem rises 0.46 h (1.8 line spacings) above its position, and the scorer
// looks for the stem's top around the box's top, needing it to cross that
// top.
constexpr int FlatTop(int h)
{
    return h / 4 + h / 8;
}

struct KeyRow {
    KeyPositions sharps;
    KeyPositions flats;
};

// Rows by clef type: 1 and 7 treble, 2 and 8 bass, 3 mezzo-soprano, 4 alto,
// 5 tenor.
constexpr KeyRow kTreble{{136, 133, 137, 134, 131, 135, 132}, {132, 135, 131, 134, 130, 133, 136}};
constexpr KeyRow kBass{{134, 131, 135, 132, 129, 133, 130}, {130, 133, 129, 132, 128, 131, 134}};
constexpr KeyRow kMezzo{{133, 130, 134, 131, 135, 132, 136}, {129, 132, 128, 131, 134, 137, 133}};
constexpr KeyRow kAlto{{135, 132, 136, 133, 137, 134, 131}, {131, 134, 130, 133, 129, 132, 128}};
constexpr KeyRow kTenor{{130, 134, 131, 135, 132, 136, 133}, {133, 136, 132, 135, 131, 134, 130}};

const KeyRow* RowOf(int clefType)
{
    switch (clefType) {
    case 1:
    case 7:
        return &kTreble;
    case 2:
    case 8:
        return &kBass;
    case 3:
        return &kMezzo;
    case 4:
        return &kAlto;
    case 5:
        return &kTenor;
    default:
        return nullptr;
    }
}

// Whether `positions` is a list of a clef whose key positions are fixed
// (no octave retry).
bool FixedOctave(const KeyPositions& positions)
{
    return &positions == &kTreble.sharps || &positions == &kTreble.flats ||
           &positions == &kBass.sharps || &positions == &kBass.flats;
}

StaffBreakpoint LinesAt(const StaffRecord& staff, int x)
{
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, staff);
    return lines;
}

// Moves the window's right edge in front of a column the staff fills
// (a barline, a stem): the first empty column, or a nearly full one.
int CutWindow(const CRecognitionPage& page, int x0, int x1, const StaffBreakpoint& lines, int h,
              bool& cut)
{
    const PartProfile window = ColumnProfile(page, x0, lines.y[0], x1, lines.y[4]);
    cut = false;
    for (int i = 0; i < window.size(); ++i)
        if (window.at(i) == 0) {
            cut = true;
            return x0 + i - kCutBefore;
        }
    if (window.max > h - kFullColumnMargin) {
        const int j = FindProfileValue(window.counts, window.max, kFullColumnTolerance);
        if (j >= kFirstCuttingColumn) {
            cut = true;
            return x0 + j - kCutBefore;
        }
    }
    return x1;
}

// Walking from the middle column of `p` while the counts exceed `level`:
// the number of columns reached on that side.
int Reach(const PartProfile& p, int middle, int step, int level)
{
    int i = middle;
    while (i + step >= 0 && i + step < p.size() && p.at(i + step) > level)
        i += step;
    return (i - middle) * step;
}

bool SomeContrast(const PartProfile& p)
{
    return p.min < p.mean - 1 || p.mean + 1 < p.max;
}

// Whether no column of the part [left, right) x [top, bottom) holds three
// quarters of its height, when the part is at least `minHeight` high.
bool NoTallColumn(const CRecognitionPage& page, int left, int top, int right, int bottom,
                  int minHeight)
{
    if (bottom - top < minHeight || bottom <= top)
        return true;
    return kTallDenominator * ColumnProfile(page, left, top, right, bottom).max <
           kTallNumerator * (bottom - top);
}

} // namespace

const KeyPositions* SharpPositions(int clefType)
{
    const KeyRow* row = RowOf(clefType);
    return row != nullptr ? &row->sharps : nullptr;
}

const KeyPositions* FlatPositions(int clefType)
{
    const KeyRow* row = RowOf(clefType);
    return row != nullptr ? &row->flats : nullptr;
}

int ExpectedPositionRow(const StaffBreakpoint& lines, int code)
{
    const int h = lines.y[4] - lines.y[0];
    if (code < kBottomLine)
        return ExpectedPositionRow(lines, code + 8) + h;
    if (code > kTopLine)
        return ExpectedPositionRow(lines, code - 8) - h;
    return (lines.y[(137 - code) / 2] + lines.y[(136 - code) / 2]) / 2;
}

int FindSharpAtPosition(const CRecognitionPage& page, SRect& entry, int code,
                        const StaffRecord& staff)
{
    const int x0 = entry.left;
    const StaffBreakpoint lines = LinesAt(staff, (entry.left + entry.right) / 2);
    const int h = lines.y[4] - lines.y[0];
    const int e = ExpectedPositionRow(lines, code);
    const int m = h / kSharpMeasureDivisor;
    if (m <= 0)
        return 0;
    bool cut = false;
    const int windowRight = CutWindow(page, x0, entry.right, lines, h, cut);
    const PartProfile band = ColumnProfile(page, x0, e - m, windowRight, e + m);
    if (!(band.min < band.mean - kBandContrast && band.mean + kBandContrast < band.max))
        return 0;
    const int v = x0 + FindProfileValue(band.counts, band.max, kStemTolerance);
    const int boxLeft = v - m;
    const int boxRight = cut ? windowRight : std::min(windowRight, v + kSharpRightReach * m);
    if (boxRight <= v)
        return 0;
    const int middle = v - boxLeft;
    // The upper and the lower half of the box: how far the bars reach
    // either side of its middle.
    const auto reaches = [&](int top, int bottom, int& left, int& right) {
        const PartProfile half = ColumnProfile(page, boxLeft, top, boxRight, bottom);
        if (!SomeContrast(half))
            return false;
        const int leftMin = ProfileMinimum(half.counts, 0, middle);
        const int rightMin = ProfileMinimum(half.counts, middle, half.size());
        left = Reach(half, middle, -1, (half.mean + leftMin) / 2);
        const int rightLevel =
            code % 2 == 0 ? (half.mean + rightMin) / 2 : (half.mean + 3 * rightMin) / 4;
        right = Reach(half, middle, 1, rightLevel);
        return true;
    };
    int lu = 0, ru = 0, ll = 0, rl = 0;
    const int halfHeight = h / kSharpHalfDivisor;
    if (!reaches(e - halfHeight, e, lu, ru) || !reaches(e, e + halfHeight, ll, rl))
        return 0;
    int left = std::max(v - ll, v - lu);
    int right = std::min(v + rl, v + ru);
    if (right - left < kNarrowestReach) {
        left = std::min(v - ll, v - lu);
        right = std::max(v + rl, v + ru);
    }
    const int width = right - left;
    const int top = e - kSharpHalfHeight * m;
    const int bottom = e + kSharpHalfHeight * m;
    if (width < NarrowestSharp(m) || width > kWidestSharp * m || (left + right) / 2 < x0 ||
        kSharpAspect * width < bottom - top)
        return 0;
    // A barline or a stem crosses the staff beyond the sharp's own stems.
    if (!NoTallColumn(page, left, bottom, right, lines.y[4], h / kSharpPartDivisor) ||
        !NoTallColumn(page, left, lines.y[0], right, top, h / kSharpPartDivisor))
        return 0;
    const PartProfile bars = ColumnProfile(page, left, e - m, right, e + m);
    if (IsSinglePeaked(bars.counts, bars.size()))
        return 0;
    const SRect box{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
    return ScoreSharpShape(page, box, entry, e, width / 2, m, h);
}

int FindFlatAtPosition(const CRecognitionPage& page, SRect& entry, int code,
                       const StaffRecord& staff)
{
    const int x0 = entry.left - page.RecUnit();
    const StaffBreakpoint lines = LinesAt(staff, (x0 + entry.right) / 2);
    const int h = lines.y[4] - lines.y[0];
    const int e = ExpectedPositionRow(lines, code);
    if (h < kSmallestFlatStaff)
        return 0;
    bool cut = false;
    const int windowRight = CutWindow(page, x0, entry.right, lines, h, cut);
    const int bandHalf = h / kFlatBandDivisor;
    const PartProfile band = ColumnProfile(page, x0, e - bandHalf, windowRight, e + bandHalf);
    const int peak = FindProfileValue(band.counts, band.max, h / kFlatStemTolerance);
    if (band.size() == 0 || peak < 0)
        return 0;
    int start = peak;
    while (start > 0 && band.at(start - 1) >= band.mean)
        --start;
    const int left = x0 + start;
    const int limit = std::min(left + FlatSearchWidth(h), windowRight);
    const int bowlHalf = h / kFlatBowlDivisor;
    const PartProfile bowl = ColumnProfile(page, left, e - bowlHalf, limit, e + bowlHalf);
    if (!bowl.Contrast())
        return 0;
    int end = -1;
    for (int i = bowlHalf; i < bowl.size() && end < 0; ++i)
        if (bowl.at(i) <= (bowl.min + 2 * bowl.mean) / 3)
            end = i;
    if (end < 0 || end < NarrowestFlat(h) || end > WidestFlat(h))
        return 0;
    const int right = left + end;
    if (ColumnProfile(page, left, e - bandHalf, right, e + bandHalf).max <= h / kFlatStemDivisor)
        return 0;
    // A barline or a stem crosses the staff below the flat or above its stem.
    const int halfRight = (left + right) / 2;
    if (!NoTallColumn(page, left, e + bandHalf, halfRight, lines.y[4], h / kFlatPartDivisor) ||
        !NoTallColumn(page, left, lines.y[0], halfRight, e - h / kFlatAboveDivisor,
                      h / kFlatPartDivisor))
        return 0;
    const int top = e - FlatTop(h);
    const int bottom = e + h / kFlatBottomDivisor;
    const SRect box{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
    return ScoreFlatShape(page, box, entry, e, h);
}

namespace
{

// The check sets the top and bottom of the box it is given to the staff's
// lines: it works on a copy, so that the accidental keeps its own box.
bool IsOtherThanAccidental(KeyAccidentalCheck check, const CRecognitionPage& page, const SRect& box,
                           std::span<std::int16_t> profile, const StaffRecord& staff)
{
    if (check == nullptr)
        return false;
    SRect probe = box;
    return check(page, probe, profile, staff) != 0;
}

} // namespace

int WalkKeySignature(const CRecognitionPage& page, KeySignatureBoxes& record,
                     const KeyPositions& positions, std::span<std::int16_t> profile,
                     const StaffRecord& staff, bool strict, KeyAccidentalCheck check)
{
    const bool sharps = record[0].top == kSharpKind;
    const auto find = sharps ? FindSharpAtPosition : FindFlatAtPosition;
    const int h = staff.Breaks[0].y[4] - staff.Breaks[0].y[0];
    const int c = (h + 2) / 4;
    const int rightLimit = page.Width() - page.RecUnit();
    const auto clip = [&](int x) { return static_cast<std::int16_t>(std::min(x, rightLimit)); };
    // Finds accidental i at its listed place, retrying an octave away for a
    // clef without fixed key positions, and for a seventh flat.
    const auto findAt = [&](SRect& entry, int i) {
        const int code = positions[static_cast<std::size_t>(i)];
        const SRect start = entry;
        if (find(page, entry, code, staff) != 0)
            return true;
        if (FixedOctave(positions) && (sharps || i != kSeventhAccidental))
            return false;
        entry = start;
        if (code <= kRetryUpUntil)
            return find(page, entry, code + kOctave, staff) != 0;
        if (code >= kRetryDownFrom)
            return find(page, entry, code - kOctave, staff) != 0;
        return false;
    };
    SRect& first = record[0];
    first.right = clip(first.left + (strict ? h : (h + 1) / 2 + c));
    if (!findAt(first, 0))
        return 0;
    if (strict && IsOtherThanAccidental(check, page, first, profile, staff))
        return 0;
    // The walk starts again from the first accidental's left edge.
    first.right = first.left = static_cast<std::int16_t>(first.left - page.RecUnit());
    int previousLeft = first.left;
    SRect* entry = &first;
    for (int i = 0; i < kKeyAccidentals; ++i) {
        entry->right = clip(entry->right + c + (h + 4) / 8 +
                            (strict ? 0 : kChangeWalkSlackUnits * page.RecUnit()));
        if (!findAt(*entry, i))
            return i;
        if (strict && entry->left - previousLeft > h / 4 &&
            IsOtherThanAccidental(check, page, *entry, profile, staff))
            return 0;
        previousLeft = entry->left;
        if (i + 1 < static_cast<int>(record.size())) {
            record[i + 1] = SRect{entry->right, record[0].top, entry->right, entry->bottom};
            entry = &record[i + 1];
        }
    }
    return kKeyAccidentals;
}

int FindKeySignature(const CRecognitionPage& page, int mode, int clefType, int clefRight,
                     int clefBottom, KeySignatureBoxes& record, const StaffRowSet& staff,
                     const SignWorkBuffers& buffers, KeyAccidentalCheck check)
{
    const KeyPositions* sharpList = SharpPositions(clefType);
    const KeyPositions* flatList = FlatPositions(clefType);
    if (sharpList == nullptr || flatList == nullptr || staff.m_pStaff == nullptr)
        return 0;
    const auto start = [&](int x, int kind) {
        KeySignatureBoxes r{};
        r[0] = SRect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(kind),
                     static_cast<std::int16_t>(x), static_cast<std::int16_t>(clefBottom)};
        return r;
    };
    int flatX = clefRight;
    int sharpX = clefRight;
    if (mode != 0) {
        if (clefType == 1 || clefType == 4 || clefType == 5 || clefType == 7)
            flatX += page.RecUnit();
        if (clefType == 1)
            sharpX -= page.RecUnit();
    }
    KeySignatureBoxes sharps = start(sharpX, kSharpKind);
    KeySignatureBoxes flats = start(flatX, kFlatKind);
    int sharpCount = WalkKeySignature(page, sharps, *sharpList, buffers.m_Profile, *staff.m_pStaff,
                                      mode != 0, check);
    int flatCount = WalkKeySignature(page, flats, *flatList, buffers.m_Profile, *staff.m_pStaff,
                                     mode != 0, check);
    if (sharpCount > 0 && flatCount > 0) {
        if (sharps[0].left < flats[0].left + page.RecUnit())
            flatCount = 0;
        else
            sharpCount = 0;
    }
    if (sharpCount > flatCount) {
        record = sharps;
        return sharpCount | kKeySharps;
    }
    if (flatCount > sharpCount) {
        record = flats;
        return flatCount | kKeyFlats;
    }
    return 0;
}
