#pragma once
// Marks printed above and below a chord's head group G (the heads united
// with the stem): tenuto lines, staccato dots and accents of the first
// kind. Each test looks in a window above and one below G, clipped to the
// page, and returns the bits of the marks it found with their boxes in
// `above` and `below`. `a` is the staff's stroke base (its thickness
// value), `w` the stave's mean filled-head width; `rows` and `edges` are
// the stave's transfer buffers 5 and 4, which must hold the page's width
// and height in values.

#include "store/srect.h"

#include <cstdint>

class CRecognitionPage;

// The mark bits of a chord (CLocStem::m_dwMarks); the mark rectangle of
// bit 2^k is m_rcMark[k].
inline constexpr std::uint32_t kMarkBowWedge = 0x1;
inline constexpr std::uint32_t kMarkBowBar = 0x2;
inline constexpr std::uint32_t kMarkFermataUp = 0x4;
inline constexpr std::uint32_t kMarkFermataDown = 0x8;
inline constexpr std::uint32_t kMarkAccentAbove = 0x10;
inline constexpr std::uint32_t kMarkAccentBelow = 0x20;
inline constexpr std::uint32_t kMarkWedgeAbove = 0x40;
inline constexpr std::uint32_t kMarkWedgeBelow = 0x80;
inline constexpr std::uint32_t kMarkTenutoAbove = 0x100;
inline constexpr std::uint32_t kMarkTenutoBelow = 0x200;
inline constexpr std::uint32_t kMarkStaccatoAbove = 0x400;
inline constexpr std::uint32_t kMarkStaccatoBelow = 0x800;

// A tenuto line in `window` (direction 1: the window below the chord,
// searched from its top; 0: above it, from its bottom): a thin band of
// rows, isolated, between w - w/4 and 2w long, centred within G's columns.
// 1 with its box in `out`.
int TestTenutoLine(const CRecognitionPage& page, const SRect& window, const SRect& group, int a, int w,
                   std::int16_t* rows, int direction, SRect& out);

// Tenutos in 3a rows below and above G (below first): bits 0x200, 0x100.
std::uint32_t FindTenutos(const CRecognitionPage& page, const SRect& group, int a, int w, std::int16_t* rows,
                          SRect& above, SRect& below);
// A staccato dot in a + (a + 1) / 2 rows below G, else above it: bit 0x800
// or 0x400, never both.
std::uint32_t FindStaccatos(const CRecognitionPage& page, const SRect& group, int a, std::int16_t* rows,
                            std::int16_t* edges, SRect& above, SRect& below);
// An accent of the first kind between 6a above the staff (or G, when
// higher) and G, and between G and 6a below the staff: bits 0x10, 0x20.
// yTop and yBottom are the staff's top and bottom line at G.
std::uint32_t FindAccentsA(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop, int yBottom,
                           std::int16_t* rows, std::int16_t* edges, SRect& above, SRect& below);

// A wedge accent (point toward the chord's far side: "^" above, "v"
// below) in the same windows, below first: bits 0x80, 0x40.
std::uint32_t FindAccentsB(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop, int yBottom,
                           SRect& above, SRect& below);

// A fermata (its arc and dot) within 6a above the staff or G, whichever is
// higher, and within 6a below the lower: bits 0x4 and 0x8.
std::uint32_t FindFermatas(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop, int yBottom,
                           std::int16_t* rows, std::int16_t* edges, SRect& above, SRect& below);
// Bowing signs above the chord: a down-bow's bar (bit 0x2, box in `bar`)
// and an up-bow's wedge (bit 0x1, box in `wedge`).
std::uint32_t FindBowings(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop,
                          std::int16_t* rows, SRect& bar, SRect& wedge);
// The down-bow's bar in `window`: a band of rows, searched from the
// bottom up, at least w long with a leg at each end; 1 with its box.
int TestBowBar(const CRecognitionPage& page, const SRect& window, int w, std::int16_t* rows, SRect& out);

// `rect` clipped to the page; false when nothing of it is on the page.
bool ClipToPage(const CRecognitionPage& page, SRect& rect);
