/*
 * Lists the sequencer's ports and sends short MIDI messages to one output port through RtMidi.
 * Listing and opening first look for the sequencer's device and then catch RtMidi's exceptions,
 * ending in an empty list or a text in m_strOpenError. A successful Open leaves the connection in
 * m_pOut, which Send and Close share; both do nothing while it is null.
 */
#include "platform/alsa_midi_ports.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <filesystem>

namespace platform
{

namespace
{

// RtMidi prints to standard error when it cannot reach the sequencer, before
// a caller can quiet it: without the sequencer's device it is not asked.
constexpr const char* kSequencerDevice = "/dev/snd/seq";
// Controller 123: all notes off, sent on every channel when sound stops.
constexpr unsigned char kAllNotesOff = 123;

void quietRtMidi(RtMidiError::Type /*type*/, const std::string& /*text*/, void* /*data*/) {}

void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
               const char* /*format*/, ...)
{
}

bool hasSequencer()
{
    // With an error code, exists does not throw: a failed look-up counts as no sequencer.
    std::error_code error;
    return std::filesystem::exists(kSequencerDevice, error);
}

template <typename Port> std::vector<std::string> listPorts()
{
    std::vector<std::string> names;
    if (!hasSequencer())
        return names;
    try {
        Port port(RtMidi::LINUX_ALSA, kAlsaClientName);
        port.setErrorCallback(quietRtMidi, nullptr);
        const unsigned int count = port.getPortCount();
        for (unsigned int i = 0; i < count; ++i)
            names.push_back(port.getPortName(i));
    } catch (const RtMidiError&) {
        // A failure part way through gives no names rather than some of them.
        names.clear();
    }
    return names;
}

// The number of bytes of a short message by its status.
std::size_t messageLength(unsigned char status)
{
    // The high half is the kind of message, the low half its channel: 0x93 becomes 0x90, three
    // bytes.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        // System messages have no channel, so the whole byte decides: 0xF2 takes three bytes, 0xF8
        // one.
        return status == 0xF2 ? 3 : status == 0xF1 || status == 0xF3 ? 2 : 1;
    default:
        return 3;
    }
}

} // namespace

std::vector<std::string> ListAlsaMidiOutputs()
{
    return listPorts<RtMidiOut>();
}

std::vector<std::string> ListAlsaMidiInputs()
{
    return listPorts<RtMidiIn>();
}

void QuietAlsaLog()
{
    snd_lib_error_set_handler(quietAlsa);
}

CAlsaMidiOutput::CAlsaMidiOutput(std::string name) : m_strName(std::move(name)) {}

// Defined here because unique_ptr needs the complete RtMidiOut, which the header only declares.
CAlsaMidiOutput::~CAlsaMidiOutput() = default;

bool CAlsaMidiOutput::Open()
{
    if (m_pOut != nullptr && m_pOut->isPortOpen())
        return true;
    if (!hasSequencer()) {
        m_strOpenError = std::string("there is no ALSA sequencer (") + kSequencerDevice + ")";
        return false;
    }
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kAlsaClientName);
        out->setErrorCallback(quietRtMidi, nullptr);
        const unsigned int count = out->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            // Of several ports with the same name, the first is taken.
            if (out->getPortName(i) != m_strName)
                continue;
            out->openPort(i, kAlsaClientName);
            // With a callback set, RtMidi reports errors there instead of throwing, so a failed
            // openPort shows only here.
            if (!out->isPortOpen())
                break;
            m_pOut = std::move(out);
            m_strOpenError.clear();
            return true;
        }
        m_strOpenError = "the port is no longer there";
    } catch (const RtMidiError& error) {
        m_strOpenError = error.getMessage();
    }
    return false;
}

void CAlsaMidiOutput::Close()
{
    if (m_pOut == nullptr)
        return;
    // Channel 9, for example, is sent B9 7B 00.
    for (unsigned char channel = 0; channel < 16; ++channel) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(0xB0 | channel), kAllNotesOff, 0};
        m_pOut->sendMessage(bytes, sizeof bytes);
    }
}

void CAlsaMidiOutput::Release()
{
    // Must come before the reset: Close sends nothing once m_pOut is null.
    Close();
    m_pOut.reset();
}

void CAlsaMidiOutput::Send(std::uint32_t message)
{
    if (m_pOut == nullptr)
        return;
    // The status is the lowest byte: 0x00403C90 is sent as 90 3C 40. The top byte is ignored.
    const unsigned char bytes[3] = {static_cast<unsigned char>(message),
                                    static_cast<unsigned char>(message >> 8),
                                    static_cast<unsigned char>(message >> 16)};
    m_pOut->sendMessage(bytes, messageLength(bytes[0]));
}

} // namespace platform
