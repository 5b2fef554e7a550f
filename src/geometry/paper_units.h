#pragma once
// Units of length and the paper sizes of the page dialogs.

// Units of ConvertUnits: device units (dots) at a resolution, inches,
// metres.
inline constexpr int kUnitDots = 0;
inline constexpr int kUnitInches = 1;
inline constexpr int kUnitMetres = 2;

// Converts a length. Dots and inches convert at `resolution` dots per inch;
// dots and metres at `resolution` dots per metre, as page images keep it.
// 0.0 for a unit other than these three and for a resolution that is not
// positive where one is needed.
double ConvertUnits(double value, int from, int to, double resolution);

// The paper combo box of the page dialogs: rows 1..4, in this order.
inline constexpr int kPaperLetter = 1;
inline constexpr int kPaperA4 = 2;
inline constexpr int kPaperLegal = 3;
inline constexpr int kPaperCustom = 4;

// The row's text in the combo box (UTF-8); empty outside 1..4.
const char* GetPaperName(int index);
// The row's size in inches (A4 is 8.284 x 11.716, not the exact
// 8.268 x 11.693); 0.0 outside 1..4.
double GetPaperWidthInches(int index);
double GetPaperHeightInches(int index);
// The same times `unitsPerInch`, truncated toward zero.
int GetPaperWidth(int index, int unitsPerInch);
int GetPaperHeight(int index, int unitsPerInch);
