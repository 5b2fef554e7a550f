#pragma once
// MIDI input devices for tests and benchmarks: a list of names, devices
// that can be told to fail (busy, or with a text) at open, stop or close,
// a log of the calls, and Deliver, which calls a started device's callback
// as its input thread would.

#include "platform/midi_input.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class CFakeMidiInputs : public platform::IMidiInputs
{
public:
    explicit CFakeMidiInputs(std::vector<std::string> names = {"Keyboard"})
        : m_aNames(std::move(names))
    {
    }

    std::vector<std::string> List() override { return m_aNames; }
    platform::MidiInResult Open(int device, platform::MidiInCallback callback,
                                void* instance) override
    {
        m_aLog.push_back("open " + std::to_string(device));
        if (device < 0 || device >= static_cast<int>(m_aNames.size()))
            return {platform::MidiInError::Failed, "no such device"};
        if (const auto failure = m_OpenFailures.find(device); failure != m_OpenFailures.end())
            return failure->second;
        Device& open = m_aDevices[static_cast<std::size_t>(device)];
        open = {callback, instance, true, false};
        return {};
    }
    platform::MidiInResult Start(int device) override
    {
        m_aLog.push_back("start " + std::to_string(device));
        m_aDevices[static_cast<std::size_t>(device)].bStarted = true;
        return {};
    }
    platform::MidiInResult Stop(int device) override
    {
        m_aLog.push_back("stop " + std::to_string(device));
        m_aDevices[static_cast<std::size_t>(device)].bStarted = false;
        return {};
    }
    platform::MidiInResult Close(int device) override
    {
        m_aLog.push_back("close " + std::to_string(device));
        if (const auto failure = m_CloseFailures.find(device); failure != m_CloseFailures.end())
            return failure->second;
        m_aDevices[static_cast<std::size_t>(device)] = {};
        return {};
    }

    // A short message arriving at `device`; nothing unless it is started.
    void Deliver(int device, std::uint32_t message,
                 platform::MidiInMessage kind = platform::MidiInMessage::Data)
    {
        const Device& open = m_aDevices[static_cast<std::size_t>(device)];
        if (open.bStarted)
            open.fnCallback(device, kind, open.pInstance, message, 0);
    }
    bool IsOpen(int device) const { return m_aDevices[static_cast<std::size_t>(device)].bOpen; }

    std::vector<std::string> m_aNames;
    std::map<int, platform::MidiInResult> m_OpenFailures;
    std::map<int, platform::MidiInResult> m_CloseFailures;
    std::vector<std::string> m_aLog;

private:
    struct Device {
        platform::MidiInCallback fnCallback = nullptr;
        void* pInstance = nullptr;
        bool bOpen = false;
        bool bStarted = false;
    };
    std::array<Device, 16> m_aDevices{};
};
