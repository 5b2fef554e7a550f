#pragma once
// The binding table over the playback fixture's timer library and doubles:
// new MIDI documents get its console, save dialog and library; what the
// bridge sends the library directly is recorded; every binding made is
// removed when the test ends.

#include "midi/conversion/midi_link_table.h"
#include "midi/playback/midi_thru.h"
#include "playback_fixture.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class RecordingLinkTimer : public IMidiTimer
{
public:
    void MidiMessage(std::uint32_t word, std::uint32_t second) override
    {
        m_aSent.emplace_back(word, second);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_aSent;
};

// A note ended later: port, channel, note and delay in milliseconds.
struct LaterStop {
    int nPort = 0;
    int nChannel = 0;
    int nNote = 0;
    int nDelayMs = 0;
    bool operator==(const LaterStop&) const = default;
};

class TestLinkFrames : public IMidiLinkFrames
{
public:
    MidDocServices DocumentServices() override { return m_Services; }
    void StopNoteLater(int port, int channel, int note, int delayMs) override
    {
        m_aLaterStops.push_back({port, channel, note, delayMs});
    }
    MidDocServices m_Services;
    std::vector<LaterStop> m_aLaterStops;
};

class LinkFixture : public PlaybackFixture
{
public:
    LinkFixture();
    ~LinkFixture() override;

    // A score of its own, bound to a new MIDI document; its document.
    CMidDoc* Bind(TestScore& score);

    TestLinkFrames m_Frames;
    RecordingLinkTimer m_LinkTimer;
    std::vector<std::unique_ptr<TestScore>> m_aScores;

private:
    IMidiLinkFrames* m_pPreviousFrames = nullptr;
    IMidiTimer* m_pPreviousTimer = nullptr;
};
