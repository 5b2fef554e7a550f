#pragma once
// The keys of the Step Time Recording Keyboard picture (300 x 236 pixels):
// where each key is drawn, the command a click on it gives and its label.
// The Right arrow and Enter share command 325, Shift+Right and + share 327.

#include <array>

struct StepTimeKey {
    int left;
    int top;
    int right;
    int bottom;
    int commandId;
    const char* label; // UTF-8; "\n" breaks the line
};

inline constexpr int kStepTimeKeyboardWidth = 300;
inline constexpr int kStepTimeKeyboardHeight = 236;

// In the order the regions are added, which decides overlaps.
inline constexpr std::array<StepTimeKey, 20> kStepTimeKeys = {{
    {150, 14, 199, 49, 310, "/"},
    {200, 14, 249, 49, 311, "*"},
    {250, 14, 298, 49, 312, "-"},
    {101, 50, 149, 99, 313, "7"},
    {150, 50, 199, 99, 314, "8"},
    {200, 50, 249, 99, 315, "9"},
    {101, 101, 149, 149, 320, "4"},
    {150, 101, 199, 149, 321, "5"},
    {200, 101, 249, 149, 322, "6"},
    {101, 150, 149, 199, 317, "1"},
    {150, 150, 199, 199, 318, "2"},
    {200, 150, 249, 199, 319, "3"},
    {101, 200, 199, 234, 316, "0"},
    {200, 200, 249, 234, 323, "."},
    {8, 53, 37, 80, 324, "\u2190"},
    {58, 53, 87, 80, 325, "\u2192"},
    {250, 126, 298, 234, 325, "Enter"},
    {8, 152, 37, 179, 326, "\u21e7\n\u2190"},
    {58, 152, 87, 179, 327, "\u21e7\n\u2192"},
    {250, 50, 298, 124, 327, "+"},
}};
