#pragma once
// A timer library on the virtual clock with recording outputs on ports 0, 1
// and 2 and a queue for its messages, and short ways to fill a ring and let
// the clock play it.

#include "platform/timer_library.h"
#include "support/queued_message_target.h"
#include "support/recording_midi_output.h"
#include "support/virtual_timer_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TimerFixture : public ::testing::Test
{
protected:
    static constexpr int kRecordedPorts = 3;

    TimerFixture()
    {
        auto clock = std::make_unique<CVirtualTimerClock>();
        m_pClock = clock.get();
        platform::TimerLibrarySetup setup;
        setup.pClock = std::move(clock);
        for (int port = 0; port < kRecordedPorts; ++port) {
            auto output =
                std::make_unique<CRecordingMidiOutput>(*m_pClock, "Port " + std::to_string(port));
            m_apOutputs[static_cast<std::size_t>(port)] = output.get();
            setup.aPorts[static_cast<std::size_t>(port)] = std::move(output);
        }
        m_pLibrary = std::make_unique<platform::CTimerLibrary>(std::move(setup));
        EXPECT_TRUE(m_pLibrary->InitializeDll());
    }

    platform::CTimerLibrary& Library() { return *m_pLibrary; }
    CRecordingMidiOutput& Output(int port) { return *m_apOutputs[static_cast<std::size_t>(port)]; }

    // A ring of `capacity` records whose first record is the start record at
    // `startTick`.
    std::uint32_t NewRing(int capacity = platform::CTimerRing::kPlayerCapacity,
                          std::int32_t startTick = 0)
    {
        const std::uint32_t ring = m_pLibrary->AllocCircularBuffer(capacity);
        EXPECT_NE(ring, 0u);
        Put(ring, startTick, 0x80000000u);
        return ring;
    }
    void Put(std::uint32_t ring, std::int32_t tick, std::uint32_t message, std::int32_t key = -1)
    {
        const platform::RingRecord record{tick, message, message, key, key};
        EXPECT_EQ(m_pLibrary->PutEvent(ring, &record), 1);
    }
    // Enables sound on the recorded ports and starts the clock on `ring`
    // with a period of 1 ms.
    void Start(std::uint32_t ring, std::int32_t startTick = 0)
    {
        m_pLibrary->EnableSound(0b111);
        EXPECT_EQ(m_pLibrary->StartTimer(1, 0, 0, 0, startTick, &m_Window, ring, 0, 0b111), 1);
    }
    // Lets the library do all it has to do.
    void Settle() { ASSERT_TRUE(m_pClock->WaitUntilParked()); }
    // The messages posted since the last call, of one kind or of all.
    std::vector<PostedMessage> Posted(std::uint32_t only = 0)
    {
        std::vector<PostedMessage> all = m_Window.Drain();
        if (only == 0)
            return all;
        std::vector<PostedMessage> kept;
        for (const PostedMessage& message : all) {
            if (message.nMessage == only)
                kept.push_back(message);
        }
        return kept;
    }

    CVirtualTimerClock* m_pClock = nullptr;
    std::array<CRecordingMidiOutput*, kRecordedPorts> m_apOutputs{};
    CQueuedMessageTarget m_Window;
    std::unique_ptr<platform::CTimerLibrary> m_pLibrary;
};

// A note-on on `port`, channel `channel`.
constexpr std::uint32_t NoteOn(int port, int channel, int note, int velocity = 100)
{
    return static_cast<std::uint32_t>(port) << 24 | static_cast<std::uint32_t>(velocity) << 16 |
           static_cast<std::uint32_t>(note) << 8 | 0x90u | static_cast<std::uint32_t>(channel);
}
constexpr std::uint32_t NoteOff(int port, int channel, int note)
{
    return static_cast<std::uint32_t>(port) << 24 | static_cast<std::uint32_t>(note) << 8 |
           0x80u | static_cast<std::uint32_t>(channel);
}
