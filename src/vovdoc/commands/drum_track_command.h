#pragma once
// The drum commands of the score document: the Automatic Drum Track (the
// document's drum patterns edited in their dialog and played from the
// score's MIDI image) and the Drum Set (the program's drum keys).

#include "platform/service_slot.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CDrumPatternList;
class CEMFDoc;

// The Automatic Drum Track dialog over a copy of the patterns; true for OK.
class IDrumTrackDialog
{
public:
    virtual ~IDrumTrackDialog() = default;
    virtual bool DoModal(CDrumPatternList& patterns) = 0;
};

// The Drum Set dialog over a copy of the 25 drum keys; true for OK.
inline constexpr std::size_t kDrumSetKeys = 25;
using DrumSetKeys = std::array<std::uint8_t, kDrumSetKeys>;
class IDrumSetDialog
{
public:
    virtual ~IDrumSetDialog() = default;
    virtual bool DoModal(DrumSetKeys& keys) = 0;
};

// The dialogs the MIDI subsystem shows for these commands; each Set returns
// the one it replaces. None is installed until that subsystem gives them,
// and the commands stay disabled until then.
IDrumTrackDialog* SetDrumTrackDialog(IDrumTrackDialog* dialog);
IDrumTrackDialog* DrumTrackDialog();
IDrumSetDialog* SetDrumSetDialog(IDrumSetDialog* dialog);
IDrumSetDialog* DrumSetDialog();
platform::CServiceSlot<IDrumTrackDialog*>& DrumTrackDialogSlot();
platform::CServiceSlot<IDrumSetDialog*>& DrumSetDialogSlot();

// The dialog edits a copy of the document's drum track; OK makes the copy
// the document's, rebuilds the MIDI image with every score cursor kept
// where it stood, and marks the document modified. 1 on OK, else 0 (the
// track unchanged).
int OnAutomaticDrumTrack(CEMFDoc& doc, IDrumTrackDialog& dialog);

// The dialog edits a copy of the program's drum keys; OK stores them in
// `keys` and rebuilds the MIDI image of cursor 1's score part, so the score
// plays with them. 1 on OK, else 0 (the keys unchanged).
int OnDrumSet(CEMFDoc& doc, IDrumSetDialog& dialog, DrumSetKeys& keys);
