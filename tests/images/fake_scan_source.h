#pragma once
// A scanner for the acquisition's tests: it hands out the pages given to it
// in order (then reports an empty feeder), records every setting in the
// order it came, answers a frame with what `frameFit` makes of it, and, when
// told to hold, keeps a transfer going until it is cancelled.

#include "platform/scan_source.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CFakeScanSource final : public platform::IScanSource
{
public:
    struct Setting {
        platform::ScanCapability capability;
        std::int32_t value;
    };
    // What every session records and hands out; shared with the test.
    struct Device {
        platform::ScanOpenResult openResult = platform::ScanOpenResult::Opened;
        std::deque<platform::ScannedPage> pages;
        std::vector<Setting> settings;
        std::vector<platform::ScanFrame> frames;
        std::vector<bool> greyModes;
        // The device's own settings, and the changes made to them.
        std::vector<platform::ScanDeviceSetting> deviceSettings;
        std::vector<std::pair<std::string, std::string>> deviceChanges;
        bool bFeeder = false;
        bool bHasFeeder = true;
        int nOpened = 0;
        int nClosed = 0;
        std::string openedName;
        // The frame the device takes for one requested, and how.
        std::function<platform::ScanFit(const platform::ScanFrame&, platform::ScanFrame*)> frameFit;
        // ReadPage waits for Cancel.
        bool bHold = false;
        // Called by ReadPage first: throws as a failing driver may.
        std::function<void()> readThrows;
        std::mutex mutex;
        std::condition_variable changed;
        bool bReading = false;
        bool bCancelled = false;

        // Blocks until a held transfer has started.
        void WaitUntilReading()
        {
            std::unique_lock lock{mutex};
            changed.wait(lock, [this] { return bReading; });
        }
    };

    explicit CFakeScanSource(Device& device) : m_Device(device) {}

    bool IsInstalled() override { return true; }
    std::vector<platform::ScanDeviceInfo> ListDevices() override
    {
        return {{"fake:0", "Fake scanner"}};
    }
    platform::ScanOpenResult Open(const std::string& name,
                                  std::unique_ptr<platform::IScanSession>* session) override
    {
        if (m_Device.openResult != platform::ScanOpenResult::Opened)
            return m_Device.openResult;
        ++m_Device.nOpened;
        m_Device.openedName = name;
        *session = std::make_unique<Session>(m_Device);
        return platform::ScanOpenResult::Opened;
    }

private:
    class Session final : public platform::IScanSession
    {
    public:
        explicit Session(Device& device) : m_Device(device) {}
        ~Session() override { ++m_Device.nClosed; }

        bool SetGrey(bool grey) override
        {
            m_Device.greyModes.push_back(grey);
            return true;
        }
        platform::ScanFit SetCapability(platform::ScanCapability capability, std::int32_t value,
                                        std::int32_t* actual) override
        {
            m_Device.settings.push_back({capability, value});
            if (actual != nullptr)
                *actual = value;
            return platform::ScanFit::Exact;
        }
        platform::ScanFit SetFrame(const platform::ScanFrame& requested,
                                   platform::ScanFrame* actual) override
        {
            m_Device.frames.push_back(requested);
            if (m_Device.frameFit)
                return m_Device.frameFit(requested, actual);
            *actual = requested;
            return platform::ScanFit::Exact;
        }
        bool UseFeeder(bool feeder) override
        {
            m_Device.bFeeder = feeder;
            return !feeder || m_Device.bHasFeeder;
        }
        platform::ScanReadResult ReadPage(platform::ScannedPage* page) override
        {
            std::unique_lock lock{m_Device.mutex};
            if (m_Device.readThrows)
                m_Device.readThrows();
            if (m_Device.bHold) {
                m_Device.bReading = true;
                m_Device.changed.notify_all();
                m_Device.changed.wait(lock, [this] { return m_Device.bCancelled; });
            }
            if (m_Device.bCancelled)
                return platform::ScanReadResult::Cancelled;
            if (m_Device.pages.empty())
                return m_Device.bFeeder ? platform::ScanReadResult::NoDocuments
                                        : platform::ScanReadResult::Failed;
            *page = std::move(m_Device.pages.front());
            m_Device.pages.pop_front();
            return platform::ScanReadResult::Page;
        }
        void Cancel() override
        {
            std::lock_guard lock{m_Device.mutex};
            m_Device.bCancelled = true;
            m_Device.changed.notify_all();
        }
        std::string LastError() const override { return "no page"; }
        std::vector<platform::ScanDeviceSetting> DeviceSettings() override
        {
            return m_Device.deviceSettings;
        }
        bool SetDeviceSetting(const std::string& name, const std::string& value) override
        {
            m_Device.deviceChanges.emplace_back(name, value);
            return true;
        }

    private:
        Device& m_Device;
    };

    Device& m_Device;
};
