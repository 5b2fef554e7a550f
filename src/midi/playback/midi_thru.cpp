/*
 * Sends received MIDI messages on to the outputs. Publishing packs the current document's output
 * mask and thru channel into one atomic word, and MidiThru reads that word instead of the
 * document, so a device's thread gets a mask and channel that belong together. The message then
 * goes to the link timer if one is set, else to the timer library.
 */
#include "midi/playback/midi_thru.h"

#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_device_masks.h"
#include "platform/timer_dll.h"

#include <atomic>

namespace
{

constexpr std::uint32_t kSendCommand = 0x7F000000;
// The snapshot word: the output mask in bits 0..31, the thru channel + 1 in
// bits 32..39 (0: none).
constexpr int kChannelShift = 32;

std::atomic<std::uint64_t> g_nThruSnapshot{1};
std::atomic<IMidiTimer*> g_pLinkTimer{nullptr};

std::uint64_t snapshotOf(std::uint32_t mask, int channel)
{
    // Channels 0 to 15 are stored as 1 to 16, which leaves 0 for "keep the channel". Mask 3 with
    // channel 9 gives 0xA00000003.
    const std::uint64_t channelField = channel >= 0 && channel < 16 ? channel + 1 : 0;
    return static_cast<std::uint64_t>(mask) | channelField << kChannelShift;
}

} // namespace

void PublishMidiThruTarget()
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    std::uint32_t mask = doc != nullptr ? doc->m_dwOutputMask : 0;
    // The document's mask comes first, then the stored devices, then port 0 alone, so the
    // published mask is never 0.
    if (mask == 0)
        mask = ReadMidiDeviceMasks().dwOutputs;
    if (mask == 0)
        mask = 1;
    const int channel = doc != nullptr ? doc->m_nThruChannel : -1;
    g_nThruSnapshot.store(snapshotOf(mask, channel), std::memory_order_release);
}

void MidiThruSetTarget(int port, int channel)
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    doc->m_nThruValue = port;
    doc->m_nThruChannel = channel;
    PublishMidiThruTarget();
}

void MidiThru(std::uint32_t message)
{
    const std::uint64_t snapshot = g_nThruSnapshot.load(std::memory_order_acquire);
    const auto mask = static_cast<std::uint32_t>(snapshot);
    const auto channelField = static_cast<std::uint32_t>(snapshot >> kChannelShift) & 0xFF;
    std::uint32_t word = message & 0x00FFFFFF;
    // System messages, 0xF0 and up, have no channel in their low bits and stay as they are. With
    // channel 3, 0x403C90 becomes 0x403C93.
    if (channelField != 0 && (word & 0xF0) != 0xF0)
        word = (word & ~0x0Fu) | (channelField - 1);
    MidiLinkSendTimer(word | kSendCommand, mask);
}

IMidiTimer* SetMidiLinkTimer(IMidiTimer* timer)
{
    return g_pLinkTimer.exchange(timer);
}

void MidiLinkSendTimer(std::uint32_t word, std::uint32_t second)
{
    if (IMidiTimer* timer = g_pLinkTimer.load()) {
        timer->MidiMessage(word, second);
        return;
    }
    if (platform::CTimerLibrary* library = platform::GetTimerLibrary())
        library->MidiMessage(word, second);
}
