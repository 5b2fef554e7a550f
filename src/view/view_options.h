#pragma once
// What the drawing of the score reads of the "VOVView" settings block
// (setting 14, 176 bytes): the view option word, the measure-number mode,
// the colours and the graphical controllers' display byte. The defaults are
// the block's built-in ones (RCDATA 14). Qt-free.
//
//   offset size field (default)
//   0      2    view option word (0x82F0): bits 0..1 colour mode, 0x40 show
//               the active staff, 0x200 print in black, 0x2000 draw rectangles
//   2      1    measure numbers: 0 none, 1 every staff, 2 every measure (2)
//   8      4    background of the score pane (white)
//   16     4    default notation colour (black), the staff colour
//   20     4    dimmed colour (RGB(220, 220, 220)), also the staves' while
//               the controllers are laid over them
//   56     4    light grey of the current system (RGB(232, 232, 232))
//   60     4    hidden-symbol colour (RGB(192, 128, 0))
//   68     4    colour of records without a voice (black)
//   72     16   voice colours 1..4
//   88     16   hidden-voice colours 1..4
//   104    1    graphical controllers: low four bits the display mode
//   105    1    controller band sizes in eighths: low four bits velocity,
//               high four bits tempo (0x66)
//   106    1    chord-diagram display flags (3); 107 its value (90)
//   108    2    page numbers: bits 0..1 which pages (0 all, 1 all but the
//               first, 2 none), bits 2..3 where (0 middle, 1 left, 2 right)
//   110    60   chord-symbol text style: a font description (below)
//   170    4    chord-symbol colour (black)

#include "platform/device_context.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int kVovViewBlockSize = 176;

// The chord-symbol font description at offset 110: 32-bit height, width,
// escapement, orientation and weight, then bytes for italic and underline,
// and the face name in 32 bytes ending with a zero.
inline constexpr std::size_t kVovViewChordFont = 110;
inline constexpr std::size_t kVovViewChordColour = 170;
inline constexpr std::size_t kChordFontHeight = 0;
inline constexpr std::size_t kChordFontWidth = 4;
inline constexpr std::size_t kChordFontWeight = 16;
inline constexpr std::size_t kChordFontItalic = 20;
inline constexpr std::size_t kChordFontUnderline = 21;
inline constexpr std::size_t kChordFontFace = 28;
inline constexpr std::size_t kChordFontFaceBytes = 32;

// View option word bits.
inline constexpr std::uint16_t kViewColourModeMask = 0x0003;
inline constexpr std::uint16_t kViewPartNamesMask = 0x000C;
inline constexpr std::uint16_t kViewShowActiveStaff = 0x0040;
// View > Cross-measure Beams > Do Not Break: beams may cross barlines.
inline constexpr std::uint16_t kViewBeamsCrossBarlines = 0x0080;
inline constexpr std::uint16_t kViewPrintInBlack = 0x0200;
inline constexpr std::uint16_t kViewDrawRectangles = 0x2000;

// Colour modes.
inline constexpr int kColourBlack = 0;
inline constexpr int kColourByVoice = 1;
inline constexpr int kColourByPart = 2;

// Part-name modes.
inline constexpr int kPartNamesNone = 0;
inline constexpr int kPartNumbers = 1;
inline constexpr int kPartNamesOnly = 2;
inline constexpr int kPartNamesAndAbbreviations = 3;

// Measure-number modes.
inline constexpr int kMeasureNumbersNone = 0;
inline constexpr int kMeasureNumbersEveryStaff = 1;
inline constexpr int kMeasureNumbersEveryMeasure = 2;

struct ViewDrawOptions {
    std::uint16_t m_wOptions = 0x82F0;
    std::uint8_t m_bMeasureNumbers = kMeasureNumbersEveryMeasure;
    COLORREF m_crPageBackground = RGB(255, 255, 255);
    COLORREF m_crDefault = RGB(0, 0, 0);
    COLORREF m_crDimmed = RGB(220, 220, 220);
    COLORREF m_crHighlight = RGB(232, 232, 232);
    COLORREF m_crHidden = RGB(192, 128, 0);
    COLORREF m_crNoVoice = RGB(0, 0, 0);
    std::array<COLORREF, 4> m_acrVoice = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 192, 0),
                                          RGB(0, 0, 255)};
    std::array<COLORREF, 4> m_acrHiddenVoice = {RGB(128, 128, 128), RGB(128, 0, 128),
                                                RGB(255, 255, 0), RGB(0, 255, 255)};
    std::uint8_t m_bControllers = 0x10;
    std::uint8_t m_bControllerSizes = 0x66;
    std::uint8_t m_bChordFlags = 3;
    std::uint8_t m_bChordValue = 90;
    std::uint16_t m_wPageNumbers = 0;
    // The chord symbols' text style. Read only: the chord font command
    // writes it into the block itself.
    LogFont m_ChordFont{-16, 0, 400, false, false, "Times New Roman"};
    COLORREF m_crChordColour = RGB(0, 0, 0);

    int ColourMode() const { return m_wOptions & kViewColourModeMask; }
    int PartNameMode() const { return (m_wOptions & kViewPartNamesMask) >> 2; }
    // The graphical controllers are laid over the staves (Filled View or Line
    // View), which then draw dimmed.
    bool ControllerOverlay() const
    {
        const int mode = m_bControllers & 0x0F;
        return mode == 2 || mode == 3;
    }

    // The fields from the settings block; a block shorter than 176 bytes
    // leaves the options as they are and answers false.
    bool Decode(std::span<const std::uint8_t> block);
    // The fields back into the block, its other bytes kept; false (nothing
    // written) for a block shorter than 176 bytes.
    bool Encode(std::span<std::uint8_t> block) const;
};

// The chord-symbol font description of a settings block; the default one
// for a block shorter than 176 bytes.
LogFont DecodeChordFont(std::span<const std::uint8_t> block);
