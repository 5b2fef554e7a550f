// MIDI thru from the input thread while the UI thread makes, retargets and
// deletes MIDI documents and reopens the inputs: the input thread reads only
// the published snapshot and the application flags, so ThreadSanitizer
// (tools/test runs this program under it) sees no race, and every message
// leaves with a mask and channel that some document published.

#include "app/app_flags.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/playback/midi_input.h"
#include "midi/playback/midi_thru.h"
#include "midi/sequence/midi_context.h"
#include "platform/settings_test_file.h"
#include "support/fake_midi_inputs.h"
#include "support/score_fixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Counts what reaches the library and keeps any word whose channel or mask
// no document published.
class CountingTimer : public IMidiTimer
{
public:
    void MidiMessage(std::uint32_t word, std::uint32_t second) override
    {
        m_nSent.fetch_add(1, std::memory_order_relaxed);
        const std::uint32_t channel = word & 0x0F;
        if ((word >> 24) != 0x7F || (channel != 0 && channel != 3 && channel != 5) ||
            (second != 1 && second != 0b110))
            m_nStrange.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int> m_nSent{0};
    std::atomic<int> m_nStrange{0};
};

TEST(MidiThruThreads, InputThreadSendsWhileDocumentsComeAndGo)
{
    const TempSettingsFile settings;
    CountingTimer timer;
    IMidiTimer* previous = SetMidiLinkTimer(&timer);
    PublishMidiThruTarget();

    std::atomic<bool> stop{false};
    std::thread input([&] {
        while (!stop.load(std::memory_order_relaxed))
            MidiThru(0x00403C90);
    });

    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        TestScore score;
        ASSERT_EQ(MidiLinkCreateDoc(score.header, score.context), 1);
        CMidDoc* doc = MidiLinkFind(score.header, score.context);
        doc->m_dwOutputMask = 0b110;
        MidiThruSetTarget(0, round % 2 == 0 ? 3 : 5);
        ASSERT_EQ(MidiLinkRemoveDoc(score.header), 1);
    }
    // Let the input thread send after the last document went.
    const int before = timer.m_nSent.load();
    while (timer.m_nSent.load() == before)
        std::this_thread::yield();
    stop.store(true);
    input.join();
    SetMidiLinkTimer(previous);

    EXPECT_GT(timer.m_nSent.load(), 0);
    EXPECT_EQ(timer.m_nStrange.load(), 0);
}

TEST(MidiThruThreads, InputCallbackRunsWhileInputsReopenAndDocumentsGo)
{
    const TempSettingsFile settings;
    CountingTimer timer;
    IMidiTimer* previous = SetMidiLinkTimer(&timer);
    CFakeMidiInputs inputs({"Keys", "Pads"});
    platform::IMidiInputs* previousInputs = SetMidiInputs(&inputs);
    SetAppFlag(kAppFlagMidiThru, true);
    PublishMidiThruTarget();

    // The device's own thread, as RtMidi's calls the callback; active
    // sensing in between never reaches the timer.
    std::atomic<bool> stop{false};
    std::thread input([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            MidiInCallback(0, platform::MidiInMessage::Data, nullptr, 0x00403C90, 0);
            MidiInCallback(0, platform::MidiInMessage::Data, nullptr, 0xFE, 0);
        }
    });

    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        OpenMidiInputs(round % 2 == 0 ? 0b01u : 0b11u);
        TestScore score;
        ASSERT_EQ(MidiLinkCreateDoc(score.header, score.context), 1);
        CMidDoc* doc = MidiLinkFind(score.header, score.context);
        doc->m_dwOutputMask = 0b110;
        MidiThruSetTarget(0, 3);
        ASSERT_EQ(MidiLinkRemoveDoc(score.header), 1);
    }
    const int before = timer.m_nSent.load();
    while (timer.m_nSent.load() == before)
        std::this_thread::yield();
    stop.store(true);
    input.join();
    CloseMidiInputs();
    SetMidiInputs(previousInputs);
    SetMidiLinkTimer(previous);

    EXPECT_GT(timer.m_nSent.load(), 0);
    EXPECT_EQ(timer.m_nStrange.load(), 0) << "no active sensing, no channel nobody published";
}

} // namespace
