/*
 * Opens sequencer ports through RtMidi and passes their messages to the callback given for each
 * device. A device number is an index into List, which Open turns into an RtMidi port by comparing
 * names. The calls go Open, Start, Stop, Close: messages arrive on RtMidi's thread and are dropped
 * unless the device is started, while the Open and Close notices come on the caller's thread. The
 * two threads share the Device, whose start flag and start time are atomic for that reason.
 */
#include "platform/alsa_midi_inputs.h"

#include "platform/alsa_midi_ports.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace platform
{

namespace
{

constexpr unsigned char kSysExStart = 0xF0;
// The longest short message: a status and two data bytes.
constexpr std::size_t kShortMessageBytes = 3;

// A steady clock keeps message times from jumping when the system time is changed.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ALSA's answer to a subscription of the sequencer port `name` ("Client:Port
// C:P", as RtMidi names it): 0, or the negative error code.
int subscribeError(const std::string& name)
{
    int client = 0;
    int port = 0;
    // Port names may hold spaces themselves, so the numbers are read after the last one:
    // "Keys:Keys MIDI 1 20:0" gives client 20, port 0. A name without them answers 0, as does a
    // probe that cannot be set up, and Open then reports a plain failure.
    const std::size_t space = name.rfind(' ');
    if (space == std::string::npos ||
        std::sscanf(name.c_str() + space + 1, "%d:%d", &client, &port) != 2)
        return 0;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) < 0)
        return 0;
    const int own = snd_seq_create_simple_port(seq, "probe",
                                               SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                               SND_SEQ_PORT_TYPE_APPLICATION);
    int error = 0;
    if (own >= 0) {
        error = snd_seq_connect_from(seq, own, client, port);
        // The subscription was only a test and is undone at once.
        if (error == 0)
            snd_seq_disconnect_from(seq, own, client, port);
    }
    snd_seq_close(seq);
    return error;
}

} // namespace

// RtMidi holds a raw pointer to this object for both of its callbacks, so it must stay at one
// address while the port is open; the unique_ptr can move without moving it.
struct CAlsaMidiInputs::Device {
    int nDevice = 0;
    MidiInCallback fnCallback = nullptr;
    void* pInstance = nullptr;
    std::unique_ptr<RtMidiIn> pIn;
    std::string strError;
    std::atomic<bool> bStarted{false};
    std::atomic<std::int64_t> nStartMs{0};
};

namespace
{

void recordError(RtMidiError::Type /*type*/, const std::string& text, void* data)
{
    static_cast<CAlsaMidiInputs::Device*>(data)->strError = text;
}

// On RtMidi's thread.
void received(double /*delta*/, std::vector<unsigned char>* bytes, void* data)
{
    auto& device = *static_cast<CAlsaMidiInputs::Device*>(data);
    // The acquire pairs with the release in Start: a thread that sees the flag set also sees the
    // start time stored before it.
    if (!device.bStarted.load(std::memory_order_acquire) || bytes == nullptr || bytes->empty())
        return;
    // Milliseconds since Start, cut to 32 bits, so the count wraps after about 49 days.
    const auto time =
        static_cast<std::uint32_t>(nowMs() - device.nStartMs.load(std::memory_order_relaxed));
    // For long messages the callback learns only that one came and when; the bytes are not passed
    // on.
    if ((*bytes)[0] == kSysExStart || bytes->size() > kShortMessageBytes) {
        device.fnCallback(device.nDevice, MidiInMessage::LongData, device.pInstance, 0, time);
        return;
    }
    std::uint32_t message = 0;
    // The first byte goes lowest: 90 3C 40 (hex) becomes 0x403C90.
    for (std::size_t i = 0; i < bytes->size(); ++i)
        message |= static_cast<std::uint32_t>((*bytes)[i]) << (8 * i);
    device.fnCallback(device.nDevice, MidiInMessage::Data, device.pInstance, message, time);
}

MidiInResult failed(std::string text)
{
    return {MidiInError::Failed, std::move(text)};
}

} // namespace

CAlsaMidiInputs::CAlsaMidiInputs() = default;

CAlsaMidiInputs::~CAlsaMidiInputs()
{
    // Slots that are not open answer with a failure, which is ignored here.
    for (int i = 0; i < kMaxMidiInputs; ++i) {
        Stop(i);
        Close(i);
    }
}

std::vector<std::string> CAlsaMidiInputs::List()
{
    return ListAlsaMidiInputs();
}

MidiInResult CAlsaMidiInputs::Open(int device, MidiInCallback callback, void* instance)
{
    if (device < 0 || device >= kMaxMidiInputs || callback == nullptr)
        return failed("there is no such MIDI input");
    if (m_aDevices[static_cast<std::size_t>(device)] != nullptr)
        return failed("the MIDI input is open already");
    const std::vector<std::string> names = List();
    if (static_cast<std::size_t>(device) >= names.size())
        return failed("the MIDI input is no longer there");
    auto open = std::make_unique<Device>();
    open->nDevice = device;
    open->fnCallback = callback;
    open->pInstance = instance;
    try {
        open->pIn = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kAlsaClientName);
        // Once this is set RtMidi reports errors to recordError instead of throwing, so the
        // exception handler below mainly serves the constructor above.
        open->pIn->setErrorCallback(recordError, open.get());
        // Clock and active sensing come through: thru passes the clock on.
        open->pIn->ignoreTypes(false, false, false);
        const unsigned int count = open->pIn->getPortCount();
        unsigned int port = 0;
        while (port < count && open->pIn->getPortName(port) != names[static_cast<std::size_t>(device)])
            ++port;
        if (port == count)
            return failed("the MIDI input is no longer there");
        // Set before the port opens, so even the first message goes through received, which drops
        // it until Start.
        open->pIn->setCallback(received, open.get());
        open->pIn->openPort(port, kAlsaClientName);
    } catch (const RtMidiError& error) {
        open->strError = error.getMessage();
    }
    // The port itself is asked, since an error may have left only a text and no exception. pIn is
    // null when its constructor threw.
    if (open->pIn == nullptr || !open->pIn->isPortOpen()) {
        // RtMidi's text does not tell a port in use from other failures, so a subscription of our
        // own is tried to get ALSA's code.
        if (subscribeError(names[static_cast<std::size_t>(device)]) == -EBUSY)
            return {MidiInError::Busy, open->strError};
        return failed(open->strError.empty() ? "the MIDI input cannot be opened" : open->strError);
    }
    // The slot is filled only after this call, so a Start from inside the callback would still
    // find the device not open.
    callback(device, MidiInMessage::Open, instance, 0, 0);
    m_aDevices[static_cast<std::size_t>(device)] = std::move(open);
    return {};
}

MidiInResult CAlsaMidiInputs::Start(int device)
{
    if (device < 0 || device >= kMaxMidiInputs || m_aDevices[static_cast<std::size_t>(device)] == nullptr)
        return failed("the MIDI input is not open");
    Device& open = *m_aDevices[static_cast<std::size_t>(device)];
    // The time is stored before the flag, so no message is measured against an old start. A
    // repeated Start counts from zero again.
    open.nStartMs.store(nowMs(), std::memory_order_relaxed);
    open.bStarted.store(true, std::memory_order_release);
    return {};
}

MidiInResult CAlsaMidiInputs::Stop(int device)
{
    if (device < 0 || device >= kMaxMidiInputs || m_aDevices[static_cast<std::size_t>(device)] == nullptr)
        return failed("the MIDI input is not open");
    Device& open = *m_aDevices[static_cast<std::size_t>(device)];
    // This does not wait for RtMidi's thread: a message already past the flag test can still reach
    // the callback after Stop returns.
    open.bStarted.store(false, std::memory_order_release);
    return {};
}

MidiInResult CAlsaMidiInputs::Close(int device)
{
    if (device < 0 || device >= kMaxMidiInputs || m_aDevices[static_cast<std::size_t>(device)] == nullptr)
        return failed("the MIDI input is not open");
    // The slot is empty from here on, while the local pointer keeps the device alive through the
    // Close notice.
    std::unique_ptr<Device> open = std::move(m_aDevices[static_cast<std::size_t>(device)]);
    // Closing the port ends RtMidi's thread before the device goes.
    open->pIn->closePort();
    open->fnCallback(device, MidiInMessage::Close, open->pInstance, 0, 0);
    return {};
}

} // namespace platform
