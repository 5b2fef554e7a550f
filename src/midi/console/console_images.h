#pragma once
// The resource ids of the images the console's controls share.

namespace console_images
{
// The bars: track, thumb and their masks.
inline constexpr int kBarTrack = 20810;
inline constexpr int kBarThumb = 20812;
inline constexpr int kBarTrackMask = 20809;
inline constexpr int kBarThumbMask = 20811;
// The bars' thumbs stop this many pixels inside each end.
inline constexpr int kBarInset = 3;
// The cursor over labels and combos that open something.
inline constexpr int kHandCursor = 219;
// The transposition lists run from +24 to -24 semitones.
inline constexpr int kTransposeRange = 24;
} // namespace console_images
