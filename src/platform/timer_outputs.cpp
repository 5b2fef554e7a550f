/*
 * Routes packed MIDI words to the output devices while tracking, for each key, which pitch each
 * incoming note really sounds at. SendNow and SendPlayed meet in SendThroughKey, which applies
 * muting and transposition and passes the result to Deliver; SendThru goes straight to Deliver, so
 * its notes are not remembered. Deliver opens a closed port only for callers that allow it.
 * Closing depends on order: Silence sends its note-offs while the port is still marked open, then
 * the device closes and the mark is cleared.
 */
#include "platform/timer_outputs.h"

#include <utility>

namespace platform
{

namespace
{

constexpr std::uint8_t kMutedFlag = 0x80;
// Lies above the last real key, 511, so validKey refuses it and the setters must test for it
// first.
constexpr int kAllKeys = 0xFFF;
constexpr std::uint32_t kAllSoundOff = 120;
constexpr std::uint32_t kResetControllers = 121;

bool validPort(int port)
{
    return port >= 0 && port < kTimerPorts;
}

bool validKey(int key)
{
    return key >= 0 && key < kTimerKeys;
}

// Packs a message with its status in the low byte; the masks keep each data byte to 7 bits. Status
// 0x90, note 60 and velocity 100 give 0x643C90.
std::uint32_t shortMessage(std::uint32_t status, std::uint32_t data1, std::uint32_t data2)
{
    return status | (data1 & 0x7F) << 8 | (data2 & 0x7F) << 16;
}

} // namespace

CTimerOutputs::CTimerOutputs(TimerOutputPorts ports) : m_aPorts(std::move(ports))
{
    // The devices are not told here; TellVolume does that when a volume is set or the defaults are
    // restored.
    for (auto& volumes : m_anPortVolumes)
        volumes = {kDefaultPortVolume, kDefaultPortVolume};
}

CTimerOutputs::~CTimerOutputs()
{
    // Runs while m_aPorts still owns the devices, so sounding notes get their note-offs before the
    // devices are destroyed.
    DisableSound();
}

void CTimerOutputs::SendNow(std::uint32_t word)
{
    SendThroughKey(word, false);
}

void CTimerOutputs::SendPlayed(std::uint32_t word)
{
    SendThroughKey(word, true);
}

void CTimerOutputs::SendThru(std::uint32_t message, std::uint32_t mask)
{
    for (int port = 0; port < kTimerPorts; ++port) {
        if ((mask >> port) & 1)
            Deliver(port, message & 0xFFFFFF, true);
    }
}

// The word 0x02643C91 is note 60 at velocity 100 on port 2, channel 1, hence key 33. A played
// message needs its port's sound bit and is delivered without permission to open, so it is dropped
// while the port is closed.
void CTimerOutputs::SendThroughKey(std::uint32_t word, bool played)
{
    const int port = static_cast<int>(word >> 24);
    const std::uint32_t status = word & 0xFF;
    // The library's own records, such as tempo, have 0x80 or more in the top byte, so they fail
    // the port test and end here.
    if (!validPort(port) || status < 0x80)
        return;
    if (played && !((m_dwSoundMask >> port) & 1))
        return;
    const std::uint32_t message = word & 0xFFFFFF;
    const std::uint32_t kind = status & 0xF0;
    // Messages without a note number, such as controllers and program changes, bypass the key's
    // state and go out even when the key is muted.
    if (kind != 0x80 && kind != 0x90 && kind != 0xA0) {
        Deliver(port, message, !played);
        return;
    }

    KeyState& key = m_aKeys[static_cast<std::size_t>(port << 4 | (status & 0x0F))];
    const std::uint32_t note = (word >> 8) & 0x7F;
    const std::uint32_t value = (word >> 16) & 0x7F;
    std::int8_t& sounding = key.anSounding[note];
    // Kept as an int so that a sum below 0 or above 127 can still be recognised before it is
    // packed into 7 bits.
    const int moved = static_cast<int>(note) + key.nTransposition + m_nGeneralTransposition;
    // In MIDI a note-on with velocity 0 is a note-off, so muting must not drop it.
    const bool noteOn = kind == 0x90 && value != 0;
    const bool noteOff = kind == 0x80 || (kind == 0x90 && value == 0);

    // Note-offs and key pressure follow the pitch that went out: if 60 sounded as 62 and the
    // transposition then became 5, the note-off still ends 62, not 65.
    int target = sounding >= 0 ? sounding : moved;
    if (noteOn) {
        if (key.bFlags & kMutedFlag)
            return;
        target = moved;
    }
    if (target < 0 || target > 127)
        return;
    // There is one slot per incoming note, so when it is struck again at another pitch the old one
    // must end before the slot is overwritten, or it would hang.
    if (noteOn && sounding >= 0 && sounding != target)
        Deliver(port, shortMessage(0x80u | (status & 0x0F), static_cast<std::uint32_t>(sounding), 0),
                !played);
    if (noteOn)
        sounding = static_cast<std::int8_t>(target);
    else if (noteOff)
        sounding = -1;
    Deliver(port, shortMessage(status, static_cast<std::uint32_t>(target), value), !played);
}

void CTimerOutputs::Deliver(int port, std::uint32_t message, bool open)
{
    const auto index = static_cast<std::size_t>(port);
    // An open mark implies a device, since Opens sets it only after the null test; that is why
    // Send needs no check of its own.
    if (!m_abOpen[index] && !(open && Opens(port)))
        return;
    m_aPorts[index]->Send(message);
}

// A failed open is not remembered, so the next message that may open the port tries again.
bool CTimerOutputs::Opens(int port)
{
    const auto index = static_cast<std::size_t>(port);
    if (m_abOpen[index])
        return true;
    if (m_aPorts[index] == nullptr || !((m_dwOutputMask >> port) & 1))
        return false;
    m_abOpen[index] = m_aPorts[index]->Open();
    return m_abOpen[index];
}

void CTimerOutputs::Close(int port)
{
    const auto index = static_cast<std::size_t>(port);
    if (!m_abOpen[index])
        return;
    Silence(port);
    m_aPorts[index]->Close();
    m_abOpen[index] = false;
}

// The slots hold transposed pitches, so these note-offs match what was sent to the device.
void CTimerOutputs::Silence(int port)
{
    for (int channel = 0; channel < 16; ++channel) {
        KeyState& key = m_aKeys[static_cast<std::size_t>(port << 4 | channel)];
        for (std::int8_t& sounding : key.anSounding) {
            if (sounding < 0)
                continue;
            if (m_abOpen[static_cast<std::size_t>(port)])
                m_aPorts[static_cast<std::size_t>(port)]->Send(
                    shortMessage(0x80u | static_cast<std::uint32_t>(channel),
                                 static_cast<std::uint32_t>(sounding), 0));
            sounding = -1;
        }
    }
}

void CTimerOutputs::EnableSound(std::uint32_t mask)
{
    m_dwSoundMask = mask;
    for (int port = 0; port < kTimerPorts; ++port) {
        if ((mask >> port) & 1)
            Opens(port);
    }
}

void CTimerOutputs::DisableSound()
{
    m_dwSoundMask = 0;
    for (int port = 0; port < kTimerPorts; ++port)
        Close(port);
}

void CTimerOutputs::SetOutputMask(std::uint32_t mask)
{
    m_dwOutputMask = mask;
    for (int port = 0; port < kTimerPorts; ++port) {
        if ((mask >> port) & 1)
            continue;
        // Close comes before Release so that the note-offs go out first; Release is called even if
        // the port was not open.
        Close(port);
        if (m_aPorts[static_cast<std::size_t>(port)] != nullptr)
            m_aPorts[static_cast<std::size_t>(port)]->Release();
    }
}

void CTimerOutputs::SetKeyFlags(int key, std::uint8_t flags)
{
    if (key == kAllKeys) {
        for (KeyState& state : m_aKeys)
            state.bFlags = flags;
        return;
    }
    if (validKey(key))
        m_aKeys[static_cast<std::size_t>(key)].bFlags = flags;
}

void CTimerOutputs::SetTransposition(int key, int semitones)
{
    const auto value = static_cast<std::int8_t>(semitones);
    if (key == kAllKeys)
        m_nGeneralTransposition = value;
    else if (validKey(key))
        m_aKeys[static_cast<std::size_t>(key)].nTransposition = value;
}

void CTimerOutputs::SetPortVolume(int port, bool left, bool right, int volume)
{
    if (!validPort(port))
        return;
    auto& volumes = m_anPortVolumes[static_cast<std::size_t>(port)];
    if (left)
        volumes[0] = volume;
    if (right)
        volumes[1] = volume;
    TellVolume(port);
}

void CTimerOutputs::SetGeneralPortVolume(int port, int volume)
{
    // An invalid port also has no side volumes, so it passes this test and is refused by
    // SetPortVolume.
    if (!HasSideVolumes(port))
        SetPortVolume(port, true, true, volume);
}

bool CTimerOutputs::HasSideVolumes(int port) const
{
    return validPort(port) && m_aPorts[static_cast<std::size_t>(port)] != nullptr &&
           m_aPorts[static_cast<std::size_t>(port)]->HasSideVolumes();
}

void CTimerOutputs::TellVolume(int port)
{
    const auto index = static_cast<std::size_t>(port);
    if (m_aPorts[index] != nullptr)
        m_aPorts[index]->SetVolume(m_anPortVolumes[index][0], m_anPortVolumes[index][1]);
}

void CTimerOutputs::ResetOutputs()
{
    for (int port = 0; port < kTimerPorts; ++port) {
        if (!m_abOpen[static_cast<std::size_t>(port)])
            continue;
        for (std::uint32_t channel = 0; channel < 16; ++channel) {
            m_aPorts[static_cast<std::size_t>(port)]->Send(
                shortMessage(0xB0u | channel, kAllSoundOff, 0));
            m_aPorts[static_cast<std::size_t>(port)]->Send(
                shortMessage(0xB0u | channel, kResetControllers, 0));
        }
        // The notes have just been cut off, so their slots are emptied; a later note-on would
        // otherwise end a pitch that no longer sounds.
        for (int channel = 0; channel < 16; ++channel)
            m_aKeys[static_cast<std::size_t>(port << 4 | channel)].anSounding.fill(-1);
    }
}

void CTimerOutputs::RestoreDefaults()
{
    // The sounding slots are left alone, so notes still held can be ended at the pitch they were
    // sent with.
    for (KeyState& key : m_aKeys) {
        key.bFlags = 0;
        key.nTransposition = 0;
    }
    m_nGeneralTransposition = 0;
    for (auto& volumes : m_anPortVolumes)
        volumes = {kDefaultPortVolume, kDefaultPortVolume};
    for (int port = 0; port < kTimerPorts; ++port)
        TellVolume(port);
}

void CTimerOutputs::MoveKey(int from, int to)
{
    // Equal keys must leave here, since the reset of `from` would otherwise wipe the state just
    // copied.
    if (!validKey(from) || !validKey(to) || from == to)
        return;
    m_aKeys[static_cast<std::size_t>(to)] = m_aKeys[static_cast<std::size_t>(from)];
    m_aKeys[static_cast<std::size_t>(from)] = KeyState();
}

void CTimerOutputs::StartNote(int port, int channel, int note, int velocity)
{
    // Checked before the shift, which would lose high bits: port 256 would end up as port 0.
    if (!validPort(port))
        return;
    SendNow(static_cast<std::uint32_t>(port) << 24 |
            shortMessage(0x90u | (static_cast<std::uint32_t>(channel) & 0x0F),
                         static_cast<std::uint32_t>(note), static_cast<std::uint32_t>(velocity)));
}

void CTimerOutputs::StopNote(int port, int channel, int note)
{
    if (!validPort(port))
        return;
    SendNow(static_cast<std::uint32_t>(port) << 24 |
            shortMessage(0x80u | (static_cast<std::uint32_t>(channel) & 0x0F),
                         static_cast<std::uint32_t>(note), 0));
}

bool CTimerOutputs::IsOpen(int port) const
{
    return validPort(port) && m_abOpen[static_cast<std::size_t>(port)];
}

std::uint8_t CTimerOutputs::GetKeyFlags(int key) const
{
    return validKey(key) ? m_aKeys[static_cast<std::size_t>(key)].bFlags : 0;
}

int CTimerOutputs::GetTransposition(int key) const
{
    return validKey(key) ? m_aKeys[static_cast<std::size_t>(key)].nTransposition : 0;
}

int CTimerOutputs::GetPortVolume(int port, bool right) const
{
    return validPort(port) ? m_anPortVolumes[static_cast<std::size_t>(port)][right ? 1 : 0] : 0;
}

// Gaps are counted: devices on ports 0 and 3 alone give 4.
int CTimerOutputs::CountPorts() const
{
    int count = 0;
    for (int port = 0; port < kTimerPorts; ++port) {
        if (m_aPorts[static_cast<std::size_t>(port)] != nullptr)
            count = port + 1;
    }
    return count;
}

std::string CTimerOutputs::PortError(int port) const
{
    if (!validPort(port) || m_aPorts[static_cast<std::size_t>(port)] == nullptr)
        return {};
    return m_aPorts[static_cast<std::size_t>(port)]->OpenError();
}

std::string CTimerOutputs::PortName(int port) const
{
    if (!validPort(port) || m_aPorts[static_cast<std::size_t>(port)] == nullptr)
        return {};
    return m_aPorts[static_cast<std::size_t>(port)]->Name();
}

} // namespace platform
