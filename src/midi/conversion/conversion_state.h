#pragma once
// The state the score-to-MIDI conversion keeps between its calls: one
// instance for the program, reached through TheConversionState(). The
// driver, the staff and measure conversions read and change it; nothing
// else of the conversion is kept outside a measure buffer. UI thread only.

#include <array>
#include <cstdint>

// A glissando's start note waiting for its end, in one voice of one staff:
// its key and velocity, where it sounds (units from the song's start) and
// the measure event and record its notes hang from.
struct PendingGlissando {
    bool active = false;
    int key = 0;
    int velocity = 0;
    std::int64_t start = 0;        // units from the song's start
    std::int32_t duration = 0;     // units
    std::int32_t measureStart = 0; // ticks of its measure event
    std::uint16_t measureEvent = 0;
    std::int32_t stemOffset = 0;
    int scorePart = 0;
};

inline constexpr int kGlissandoStaves = 36;
// Header flag bit 4 of a stem whose beam counts emission changed in the
// recognition's voice-repair mode: the repair pass resets its direction.
inline constexpr std::uint8_t kStemRepairMark = 0x10;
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
    std::array<std::array<PendingGlissando, kGlissandoVoices>, kGlissandoStaves> glissandos{};
    // Stems emission marked for repair in the recognition's voice-repair
    // mode; reset at the start of every measure conversion.
    int repairCount = 0;

    void ClearGlissandos() { glissandos = {}; }
};

ConversionState& TheConversionState();

struct ScoreContext;
struct ScoreHeader;

// Switches walk in progress on for as long as it lives (emptying the
// glissando table when no walk was running) and then back.
class CWalk
{
public:
    CWalk() : m_bWas(TheConversionState().walkInProgress)
    {
        if (!m_bWas)
            TheConversionState().ClearGlissandos();
        TheConversionState().walkInProgress = true;
    }
    ~CWalk() { TheConversionState().walkInProgress = m_bWas; }
    CWalk(const CWalk&) = delete;
    CWalk& operator=(const CWalk&) = delete;
    bool Started() const { return !m_bWas; }

private:
    bool m_bWas;
};

// Clears end-update pending for as long as it lives; when it was set, ends
// the MIDI document's update at the end and sets it again.
class CEndUpdateScope
{
public:
    CEndUpdateScope(ScoreHeader* header, ScoreContext* context);
    ~CEndUpdateScope();
    CEndUpdateScope(const CEndUpdateScope&) = delete;
    CEndUpdateScope& operator=(const CEndUpdateScope&) = delete;

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
    bool m_bWas;
};
