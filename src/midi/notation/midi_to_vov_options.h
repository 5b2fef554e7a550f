#pragma once
// The options of one MIDI-to-notation conversion as the "MIDI To VOV"
// dialog collects them, the grid list its two grid combos share, the
// maximum number of voices the program keeps from one conversion to the
// next, and the seam through which the conversion shows the dialog (the
// program installs the Qt dialog; tests install a scripted one).

#include "platform/service_slot.h"

// Entries of the grid list: "1/128", "1/1", "1/2", "1/4", "1/8",
// "1/8 Triplet", "1/16", "1/16 Triplet", "1/32", "1/32 Triplet".
inline constexpr int kGridEntries = 10;
// The entry both grid combos start on ("1/16"), and the one None selects
// ("1/128").
inline constexpr int kGridDefaultIndex = 6;
inline constexpr int kGridNoneIndex = 0;
// Entries of Measures per System after "Auto".
inline constexpr int kMeasuresPerSystemChoices = 6;

// The divisor of a grid entry (grid = whole-note ticks / divisor); any
// other index gives 16.
int GridDivisor(int index);
// Whether the entry is one of the triplet grids (5, 7 and 9).
bool IsTripletGrid(int index);
// The entry's text.
const char* GridText(int index);

// The maximum number of voices per staff as a run takes it: 1..4; any other
// value reads as 4.
int MaxVoicesOf(int voices);
// The maximum number of voices the user chose last, kept between
// conversions as a program setting: the dialog starts from it and a run
// copies it into its context when it starts (MaxVoicesOf the value stored;
// 4 before the first store).
int GetMaxVoices();
void SetMaxVoices(int voices);

struct MidiToVovOptions {
    // Preset by the caller before every showing.
    int smoothVoices = 1;
    int divideByBeats = 1;
    // The numeric choices of Systems per Page ("1" .. the limit).
    int systemsPerPageLimit = 16;
    // The song has one track: By MIDI Channel is offered (and checked).
    bool singleTrack = false;

    // Filled on OK.
    int byChannel = 0;
    int tuplets = 0;
    int noQuantize = 0;
    int onsetIndex = -1;
    int durationIndex = -1;
    // 0 NoteOn / NoteOff, 1 NoteOn / NoteDuration.
    int endMode = -1;
    // 0 Shorten, 1 Lengthen, 2 Justify.
    int lengthMode = -1;

    // Preset by the caller and filled on OK; the dialog starts from the
    // preset (from the stored maximum voices and "Auto" when there is none).
    // 0..3 for 1..4 voices.
    int maxVoicesIndex = -1;
    // 0 "Auto", n = n.
    int measuresPerSystemIndex = -1;
    int systemsPerPageIndex = -1;
};

class IMidiToVovDialog
{
public:
    virtual ~IMidiToVovDialog() = default;
    // Shows the dialog over `options` (its start-up restores the defaults
    // but for the preset fields); true for OK, with the choice in `options`.
    virtual bool DoModal(MidiToVovOptions& options) = 0;
};

// The dialog the conversion shows; each Set returns the one it replaces.
IMidiToVovDialog* SetMidiToVovDialog(IMidiToVovDialog* dialog);
IMidiToVovDialog* MidiToVovDialog();
platform::CServiceSlot<IMidiToVovDialog*>& MidiToVovDialogSlot();
