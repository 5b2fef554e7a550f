#pragma once
// The image toolbar's black and white pen switch (33173) drawn with a
// diagonal stroke in the pen's colour, so the bar shows which pen draws.
#include <cstdint>

// Redraws the switch's buttons in `colour` (0 black, 0xFFFFFF white);
// nothing without a main frame.
void SetPenSwitchColor(std::uint32_t colour);
