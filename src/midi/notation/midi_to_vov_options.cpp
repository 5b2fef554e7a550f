/*
 * Turns grid list indices into divisors and texts, keeps the maximum number of voices between
 * conversions in a global, and holds the slot through which a dialog is installed and fetched.
 */
#include "midi/notation/midi_to_vov_options.h"

#include <array>

namespace
{

struct GridEntry {
    const char* text;
    int divisor;
};

constexpr std::array<GridEntry, kGridEntries> kGrids{{
    {"1/128", 128},
    {"1/1", 1},
    {"1/2", 2},
    {"1/4", 4},
    {"1/8", 8},
    {"1/8 Triplet", 24},
    {"1/16", 16},
    {"1/16 Triplet", 48},
    {"1/32", 32},
    {"1/32 Triplet", 96},
}};

// The divisor of an index outside the list: a sixteenth.
constexpr int kFallbackDivisor = 16;

constexpr int kVoicesLimit = 4;
// 4 until the options dialog first stores a choice.
int g_nMaxVoices = kVoicesLimit;

bool inList(int index)
{
    return index >= 0 && index < kGridEntries;
}

} // namespace

int GridDivisor(int index)
{
    return inList(index) ? kGrids[static_cast<std::size_t>(index)].divisor : kFallbackDivisor;
}

// These are positions in kGrids, so reordering that table means changing them too.
bool IsTripletGrid(int index)
{
    return index == 5 || index == 7 || index == 9;
}

const char* GridText(int index)
{
    return inList(index) ? kGrids[static_cast<std::size_t>(index)].text : "";
}

int MaxVoicesOf(int voices)
{
    return voices >= 1 && voices <= kVoicesLimit ? voices : kVoicesLimit;
}

int GetMaxVoices()
{
    return MaxVoicesOf(g_nMaxVoices);
}

// Stores the value unchecked; GetMaxVoices brings it into range on each read, so a stored 9 reads
// as 4.
void SetMaxVoices(int voices)
{
    g_nMaxVoices = voices;
}

// A function-local static is built on first use, so the slot exists however early a caller asks
// for it.
platform::CServiceSlot<IMidiToVovDialog*>& MidiToVovDialogSlot()
{
    static platform::CServiceSlot<IMidiToVovDialog*> slot;
    return slot;
}

IMidiToVovDialog* SetMidiToVovDialog(IMidiToVovDialog* dialog)
{
    return MidiToVovDialogSlot().Set(dialog);
}

IMidiToVovDialog* MidiToVovDialog()
{
    return MidiToVovDialogSlot().Installed();
}
