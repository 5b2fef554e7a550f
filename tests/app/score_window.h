#pragma once
// What the window tests that edit a score on the screen share: where the
// score window shows the first page of a new document's size, and Ctrl+S
// waited on until the file is written.

#include "program_window.h"

#include <string>

// The program shows a page at 25 %: four page units to a pixel.
inline constexpr int kPageUnitsPerPixel = 4;
// The grey of the desk around the pages.
inline constexpr int kDeskColour = 160;

// A page shown at 25 % on the screen, and the screenshot it was found in.
struct ShownPage {
    int left = -1;
    int top = -1;
    std::string shot;
    // The screen point of a page point.
    int X(int pageX) const { return left + pageX / kPageUnitsPerPixel; }
    int Y(int pageY) const { return top + pageY / kPageUnitsPerPixel; }
    // The same as xdotool's "x y".
    std::string At(int pageX, int pageY) const
    {
        return std::to_string(X(pageX)) + " " + std::to_string(Y(pageY));
    }
};

class ScoreWindowTest : public ProgramTest
{
protected:
    // Where the score window shows its first page once it has drawn it
    // (screenshot `file`): the page's right edge meets the grey desk on a
    // row through the window, its top is the white margin's first row left
    // of the staves. Left at -1 when no page came.
    ShownPage FindPage(const std::string& file) const;
    // Ctrl+S in window `main`; true once the file at `path` is newer. The
    // program replaces the file whole, so a newer file is the saved one.
    bool SaveWithKeys(const std::string& main, const std::string& path) const;
};
