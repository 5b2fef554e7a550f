#pragma once
// The state the score-to-MIDI conversion keeps between its calls over one
// score: every score's MIDI binding owns one (midi_link_table.h), and the
// drivers, the staff and measure conversions and the emission of a measure
// take it as a parameter; nothing else of the conversion is kept outside a
// measure buffer. Whether the conversion runs at all is the program's sync
// option (playback_options.h), not a score's. UI thread only.

#include <array>
#include <cstdint>
#include <memory>

struct ScoreContext;
struct ScoreHeader;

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

// Pending glissando starts by staff id and voice.
using GlissandoTable = std::array<std::array<PendingGlissando, kGlissandoVoices>, kGlissandoStaves>;

struct ConversionState {
    // A walk over several staves runs; a staff conversion that finds it
    // clear widens itself to its linked staves first.
    bool walkInProgress = false;
    // A staff, system or page conversion that finds it set ends the MIDI
    // document's update and sets it again. Set by the score's first full
    // rebuild.
    bool endUpdatePending = false;
    // Every measure conversion pushes the staff's voice settings first; a
    // full rebuild clears it while it runs.
    bool pushMeasureSettings = true;
    // Emptied at the start of every walk.
    GlissandoTable glissandos{};
    // Stems emission marked for repair in the recognition's voice-repair
    // mode; reset at the start of every measure conversion.
    int repairCount = 0;

    void ClearGlissandos() { glissandos = {}; }
};

// The score a call names: `context`, or null for the active version of the
// current score (null when there is none).
ScoreContext* ResolveScoreContext(ScoreContext* context);

// The conversion state a call into the conversion from outside works with
// over the score of `context` (resolved as above): its binding's; a score
// without a binding (the binding table full, or the score never bound)
// has one of its own for the length of the call. The binding's state stays
// alive while the object lives, even if the binding goes meanwhile.
class CConversionStateOf
{
public:
    explicit CConversionStateOf(ScoreContext* context);
    CConversionStateOf(const CConversionStateOf&) = delete;
    CConversionStateOf& operator=(const CConversionStateOf&) = delete;

    ConversionState& Get() { return *m_pState; }

private:
    std::shared_ptr<ConversionState> m_pState;
};

// Switches the state's walk in progress on for as long as it lives
// (emptying the glissando table when no walk was running) and then back.
class CWalk
{
public:
    explicit CWalk(ConversionState& state) : m_State(state), m_bWas(state.walkInProgress)
    {
        if (!m_bWas)
            m_State.ClearGlissandos();
        m_State.walkInProgress = true;
    }
    ~CWalk() { m_State.walkInProgress = m_bWas; }
    CWalk(const CWalk&) = delete;
    CWalk& operator=(const CWalk&) = delete;
    bool Started() const { return !m_bWas; }

private:
    ConversionState& m_State;
    bool m_bWas;
};

// Clears the state's end-update pending for as long as it lives; when it
// was set, ends the MIDI document's update at the end and sets it again.
class CEndUpdateScope
{
public:
    CEndUpdateScope(ConversionState& state, ScoreHeader* header, ScoreContext* context);
    ~CEndUpdateScope();
    CEndUpdateScope(const CEndUpdateScope&) = delete;
    CEndUpdateScope& operator=(const CEndUpdateScope&) = delete;

private:
    ConversionState& m_State;
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
    bool m_bWas;
};
