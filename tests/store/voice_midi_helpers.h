#pragma once
// Helpers of the part and MIDI-assignment suites.

#include "platform/memory_block.h"
#include "store/midi_ports.h"
#include "store/score_tree.h"

#include <cstring>
#include <gtest/gtest.h>

// The `raw` argument of SetVoiceMidiChannel: the port is taken as given.
inline constexpr int kRaw = 1;

// Keeps score part `index` locked while it lives, to look into it directly.
class ScorePartView
{
public:
    ScorePartView(ScoreContext* context, int index) : m_hBlock(context->m_ahScoreParts[index])
    {
        m_pPart = static_cast<ScorePart*>(platform::BlockLock(m_hBlock));
    }
    ~ScorePartView() { platform::BlockUnlock(m_hBlock); }
    ScorePartView(const ScorePartView&) = delete;
    ScorePartView& operator=(const ScorePartView&) = delete;

    ScorePart& operator*() const { return *m_pPart; }
    ScorePart* operator->() const { return m_pPart; }
    VoiceMidi& Voice(int part, int voice) const { return m_pPart->m_aMidi[part][voice]; }

private:
    platform::HBLOCK m_hBlock;
    ScorePart* m_pPart;
};

// Appends an instrument template with the given names, program and
// transposition; returns its index.
inline int AddTemplate(ScoreContext* context, const char* name, const char* abbreviation,
                       int program, int transposition)
{
    InstrumentTemplateTable& table = context->m_Templates;
    const int index = table.m_awHeader[0]++;
    InstrumentTemplate& entry = table.m_aEntries[index];
    entry.m_nIndex = static_cast<std::uint16_t>(index);
    std::strncpy(entry.m_szName, name, sizeof entry.m_szName - 1);
    std::strncpy(entry.m_szAbbrev, abbreviation, sizeof entry.m_szAbbrev - 1);
    entry.m_nProgram = static_cast<std::int16_t>(program);
    entry.m_nTransposition = static_cast<std::int16_t>(transposition);
    return index;
}

// The invariants of the MIDI bookkeeping: the usage count of each pair is
// the number of in-use voices on it, and a solo pair is a pair some voice is
// on.
inline void ExpectBookkeepingConsistent(ScoreContext* context)
{
    std::uint8_t expected[kMidiPorts][kMidiChannels] = {};
    const MidiBookkeeping& midi = context->m_Midi;
    bool soloHeld = false;
    for (int s = 0; s < context->m_nScorePartCount; ++s) {
        ScorePartView view(context, s);
        for (const auto& voices : view->m_aMidi) {
            for (const VoiceMidi& voice : voices) {
                const bool paired = voice.m_bPort < kMidiPorts && voice.m_bChannel < kMidiChannels;
                if (paired && voice.m_bInUse != 0)
                    ++expected[voice.m_bPort][voice.m_bChannel];
                if (paired && voice.m_bPort == midi.m_bSoloPort &&
                    voice.m_bChannel == midi.m_bSoloChannel)
                    soloHeld = true;
            }
        }
    }
    EXPECT_EQ(std::memcmp(expected, midi.m_abUsage, sizeof expected), 0)
        << "usage counts differ from the in-use voices";
    if (midi.m_bSoloPort != 255 || midi.m_bSoloChannel != 255) {
        EXPECT_TRUE(soloHeld) << "solo pair " << int(midi.m_bSoloPort) << ","
                              << int(midi.m_bSoloChannel) << " is on no voice";
    }
}

// Sets the enabled-output mask for a scope and puts back the one before.
class OutputMaskScope
{
public:
    explicit OutputMaskScope(std::uint32_t mask) : m_dwPrevious(GetEnabledOutputMask())
    {
        SetEnabledOutputMask(mask);
    }
    ~OutputMaskScope() { SetEnabledOutputMask(m_dwPrevious); }
    OutputMaskScope(const OutputMaskScope&) = delete;
    OutputMaskScope& operator=(const OutputMaskScope&) = delete;

private:
    std::uint32_t m_dwPrevious;
};
