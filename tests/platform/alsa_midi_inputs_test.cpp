// The ALSA sequencer's inputs through RtMidi: a machine without a sequencer
// has none and says why an open fails; with one (skipped elsewhere), a
// note-on sent from a virtual port of our own reaches a started input's
// callback as one short message.

#include "platform/alsa_midi_inputs.h"
#include "platform/alsa_midi_ports.h"

#include <RtMidi.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace
{

// Looked up as a substring of the listed names, so an input's name may carry more text around it.
constexpr const char* kVirtualPort = "Orvanta input test";

// The error_code overload makes a failed lookup answer false instead of throwing. The two tests
// skip on opposite answers, so a machine runs the body of just one of them.
bool sequencerPresent()
{
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error);
}

struct Received {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint32_t> messages;
};

// Keeps param1 of Data messages only, under the mutex because the test reads the same vector;
// instance is the address given to Open.
void record(int /*device*/, platform::MidiInMessage message, void* instance,
            std::uint32_t param1, std::uint32_t /*param2*/)
{
    if (message != platform::MidiInMessage::Data)
        return;
    auto& received = *static_cast<Received*>(instance);
    const std::lock_guard lock(received.mutex);
    received.messages.push_back(param1);
    received.arrived.notify_all();
}

TEST(AlsaMidiInputsTest, WithoutASequencerThereIsNoInput)
{
    if (sequencerPresent())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    platform::QuietAlsaLog();
    platform::CAlsaMidiInputs inputs;
    EXPECT_TRUE(inputs.List().empty());
    Received received;
    const platform::MidiInResult result = inputs.Open(0, record, &received);
    EXPECT_EQ(result.eError, platform::MidiInError::Failed);
    EXPECT_FALSE(result.strText.empty());
    EXPECT_FALSE(inputs.Start(0).Ok()) << "a device that did not open cannot start";
    EXPECT_FALSE(inputs.Close(0).Ok());
}

TEST(AlsaMidiInputsTest, ANoteFromAVirtualPortReachesTheCallback)
{
    if (!sequencerPresent())
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq)";
    RtMidiOut sender(RtMidi::LINUX_ALSA, "Orvanta test sender");
    // The port has to exist before List is called, or the search below finds nothing.
    sender.openVirtualPort(kVirtualPort);
    platform::CAlsaMidiInputs inputs;
    const std::vector<std::string> names = inputs.List();
    const auto found = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return name.find(kVirtualPort) != std::string::npos;
    });
    ASSERT_NE(found, names.end());
    // The position in the list is the device number that Open, Start, Stop and Close take.
    const int device = static_cast<int>(found - names.begin());
    Received received;
    ASSERT_TRUE(inputs.Open(device, record, &received).Ok());
    ASSERT_TRUE(inputs.Start(device).Ok());
    const std::vector<unsigned char> noteOn = {0x90, 0x3C, 0x40};
    sender.sendMessage(&noteOn);
    {
        std::unique_lock lock(received.mutex);
        // The predicate is checked before sleeping, so a message that came before the wait is not
        // missed. Waiting releases the mutex, which lets record push.
        received.arrived.wait(lock, [&] { return !received.messages.empty(); });
        // The first byte sent sits lowest: 0x90 | 0x3C << 8 | 0x40 << 16 gives 0x00403C90.
        EXPECT_EQ(received.messages.front(), 0x00403C90U);
    }
    EXPECT_TRUE(inputs.Stop(device).Ok());
    EXPECT_TRUE(inputs.Close(device).Ok());
}

} // namespace
