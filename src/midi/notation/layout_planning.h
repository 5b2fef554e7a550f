#pragma once
// Layout planning of a converted score: the number of staves, the staff
// height, the gaps between staves and systems, measures per system, systems
// per page, the pages and the nominal barline positions of a system, from
// the song and the density chosen in the options. The page is a
// 300-per-inch Letter page (2550 x 3300 units) with 2700 units for systems
// that run from x 100 to x 2450.

class CMidiContext;
struct MidiToVovContext;

// Results of PlanMidiLayout.
inline constexpr int kLayoutStop = 0;
inline constexpr int kLayoutGoOn = 1;
inline constexpr int kLayoutAskAgain = -1;

// The most staves a converted score takes (exclusive), and pages.
inline constexpr int kMaxConvertedStaves = 32;
inline constexpr int kMaxConvertedPages = 64;

// x + 0.5, truncated: the rounding of the planning.
int Nearest(double x);
// Truncation toward zero.
int Truncate(double x);

// The nominal barline x of a system of `measures` measures (barX): the
// system's width shared evenly, the last barline at the system's end. A
// system of fewer measures than planned (the song's last) spans the width
// too, so that no stretch of empty staff follows its final barline.
void PlanSystemBarlines(MidiToVovContext& ctx, int measures);

// Fills the layout fields of the conversion's context from the song of
// `doc` and the options already in the context. Refuses 32 staves or more
// ("Too many tracks"; kLayoutStop) and asks before a layout of more than 64
// pages (OK: kLayoutAskAgain, Cancel: kLayoutStop).
int PlanMidiLayout(MidiToVovContext& ctx, CMidiContext& doc);
