#pragma once
// The state the score-to-MIDI conversion keeps between its calls: one
// instance for the program, reached through TheConversionState(). The
// driver, the staff and measure conversions read and change it; nothing
// else of the conversion is kept outside a measure buffer. UI thread only.

#include <array>
#include <cstdint>

// A pending glissando start note of one voice of one staff.
struct GlissandoStart {
    std::int32_t noteOffset = 0; // offset of the start note in its stave; 0: none
    std::int32_t tick = 0;
    std::uint8_t pitch = 0;
};

inline constexpr int kGlissandoStaves = 36;
inline constexpr int kGlissandoVoices = 4;

struct ConversionState {
    // Automatic conversion is switched off: every entry point does nothing.
    bool syncOff = false;
    // A walk over several staves runs; a staff conversion that finds it
    // clear widens itself to its linked staves first.
    bool walkInProgress = false;
    // A staff, system or page conversion that finds it set ends the MIDI
    // document's update and sets it again.
    bool endUpdatePending = false;
    // Every measure conversion pushes the staff's voice settings first; a
    // full rebuild clears it while it runs.
    bool pushMeasureSettings = true;
    // Pending glissando starts by staff id and voice; emptied at the start
    // of every walk.
    std::array<std::array<GlissandoStart, kGlissandoVoices>, kGlissandoStaves> glissandos{};

    void ClearGlissandos() { glissandos = {}; }
};

ConversionState& TheConversionState();
