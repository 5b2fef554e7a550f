#pragma once
// The Orvanta toolbar's two voice buttons drawn with the state they stand
// for: Voice Color (32839) shows a note in the current voice's colour with
// the voice's number ("A" for all voices, in the colour of records without
// a voice); Voice Visibility (33189) shows a black note, with a red mark
// while the score is coloured by voice. Only the latest state is shown.

#include "platform/device_context.h"

#include <QPixmap>

class CCommandBars;
struct ViewDrawOptions;

inline constexpr int ID_VOICE_COLOR = 32839;
inline constexpr int ID_VOICE_VISIBILITY = 33189;
// The voice number that stands for all voices.
inline constexpr int kAllVoices = 5;
// A picture's side in pixels; the toolbar shows it at its icon size.
inline constexpr int kVoiceButtonSide = 24;

// The colour of voice 1..4, or of records without a voice for kAllVoices.
COLORREF VoiceButtonColour(const ViewDrawOptions& options, int voice);
QPixmap DrawVoiceColourPicture(const ViewDrawOptions& options, int voice);
QPixmap DrawVoiceVisibilityPicture(bool voiceMode);

// Redraws both buttons wherever the bars show them; `voice` 1..4 or
// kAllVoices (another value draws nothing), `voiceMode` whether the
// score is coloured other than black.
void UpdateVoiceButtons(CCommandBars& bars, int voice, bool voiceMode,
                        const ViewDrawOptions& options);
