#pragma once
// What the Page Setup dialog decides, without its window: the working page
// format edited from a reference format, the paper type and orientation
// rules, the limits every change ends with, the keep-music-area rule of a
// score's page, and the margins dragged on the preview.

#include "store/page_format.h"

// The words of a page format the dialog edits.
inline constexpr int kPageWordType = 1;
inline constexpr int kPageWordOrientation = 2;
inline constexpr int kPageWordResolution = 4;
inline constexpr int kPageWordWidth = 6;
inline constexpr int kPageWordHeight = 7;
inline constexpr int kPageWordTop = 8;
inline constexpr int kPageWordBottom = 9;
inline constexpr int kPageWordLeft = 10;
inline constexpr int kPageWordRight = 11;

// Orientation word values.
inline constexpr int kOrientationPortrait = 1;
inline constexpr int kOrientationLandscape = 2;

// A format without a resolution is edited and stored at this many units per
// inch, so that no length turns into zero inches.
inline constexpr int kDefaultPageResolution = 300;

// The page size limits, device units.
inline constexpr int kMinPageSize = 128;
inline constexpr int kMaxPageSize = 16384;

// The spins' ranges, tenths of an inch.
inline constexpr int kSizeSpinMin = 40;
inline constexpr int kSizeSpinMax = 160;
inline constexpr int kMarginSpinMax = 160;

// The hit flags of a point over the preview.
inline constexpr int kHitBottom = 0x01;
inline constexpr int kHitRight = 0x02;
inline constexpr int kHitTop = 0x10;
inline constexpr int kHitLeft = 0x20;

// The lengths an edit and its spin show, by their place in the format.
enum class PageLength : int {
    Width = kPageWordWidth,
    Height = kPageWordHeight,
    Top = kPageWordTop,
    Bottom = kPageWordBottom,
    Left = kPageWordLeft,
    Right = kPageWordRight,
};

// The first of Letter, A4 and Legal whose size at the format's resolution is
// exactly the format's width and height, else Custom. Orientation is not
// considered: a landscape A4 page is Custom.
int FindPaperType(const PageFormat& format);

class CPageSetupModel
{
public:
    // `keepMusicArea`: changes of the page size move the margins so that the
    // music keeps its width (set for a score's pages).
    explicit CPageSetupModel(bool keepMusicArea = false);

    // Starts over from `reference` (a format of resolution 0 is taken at
    // kDefaultPageResolution); the working format is its copy, the paper
    // type its FindPaperType.
    void SetReference(const PageFormat& reference);
    const PageFormat& Reference() const { return m_Reference; }
    const PageFormat& Working() const { return m_Working; }
    // The working format back to the reference ("Restore Original
    // Settings").
    void Restore();

    int Resolution() const { return m_Working.m_awWords[kPageWordResolution]; }
    int PaperType() const { return m_Working.m_awWords[kPageWordType]; }
    int Orientation() const;
    int Length(PageLength which) const { return m_Working.m_awWords[static_cast<int>(which)]; }

    // A paper type chosen: Letter, A4 and Legal set their size; then, as for
    // Custom, the orientation rule; then the music area and the limits.
    void ChoosePaperType(int type);
    // An orientation chosen: portrait puts the smaller side across.
    void ChooseOrientation(int orientation);
    // A length typed, in inches: only limited.
    void TypeLength(PageLength which, double inches);
    // A spin moved to `tenths` of an inch: the size spins and the left
    // margin's keep the music area as well.
    void SpinLength(PageLength which, int tenths);

    // The edges a point (page units) is near, kHit* flags.
    int HitFlags(int x, int y) const;
    // The margins of `flags` dragged to a point (page units).
    void Drag(int flags, int x, int y);

    // Device units of `inches` at the working resolution, cut to an integer.
    int ToUnits(double inches) const;
    // Inches of `units` at the working resolution.
    double ToInches(int units) const;
    // The spin position of a length: tenths of an inch, rounded.
    int SpinPosition(PageLength which) const;

private:
    struct Lengths {
        long long width, height, top, bottom, left, right;
    };
    Lengths lengths() const;
    // Limits `l` and stores it in the working format.
    void store(Lengths l);
    void keepAreaAfterSize(Lengths& l) const;
    void keepAreaAfterLeft(Lengths& l) const;
    void orient(Lengths& l) const;

    bool m_bKeepMusicArea;
    PageFormat m_Reference{};
    PageFormat m_Working{};
};
