#pragma once
// What a press of the left button in the score view starts, by the edit
// mode and the current tool: the view keeps the answer for the whole
// gesture.

#include <cstdint>

// The view's mouse-action bits.
inline constexpr int kMouseTrackRect = 0x01;  // drag a rectangle with the tracker
inline constexpr int kMouseLiveSelect = 0x02; // select while dragging
inline constexpr int kMouseClearAtEnd = 0x04; // clear the marks again at the release
inline constexpr int kMouseApplyTool = 0x08;  // apply the tool over the rectangle
inline constexpr int kMouseKeepRect = 0x10;   // leave the rectangle shown
inline constexpr int kMouseSetVoice = 0x20;   // a click sets the voice under it

// The flags of a press with `tool` under the edit-mode word; `rightButton`
// says whether the right button is down too.
int GetMouseActionFlags(int tool, std::uint32_t modeWord, bool rightButton);
