#pragma once
// An output port for tests and benchmarks: records every message it is sent
// with the clock's time at that moment, and counts its opens and closes. It
// can be told to refuse to open, as a device in use would.

#include "platform/midi_output.h"
#include "platform/timer_clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct RecordedMidiMessage {
    std::int64_t nTime;
    std::uint32_t dwMessage;
    bool operator==(const RecordedMidiMessage&) const = default;
};

class CRecordingMidiOutput : public platform::IMidiOutput
{
public:
    CRecordingMidiOutput(const platform::ITimerClock& clock, std::string name);

    bool Open() override;
    void Close() override;
    void Send(std::uint32_t message) override;
    std::string Name() const override { return m_strName; }

    void RefuseOpen(bool refuse);
    // Makes it a device with a volume of its own for each side.
    void GiveSideVolumes(bool on) { m_bSideVolumes = on; }
    bool HasSideVolumes() const override { return m_bSideVolumes; }
    std::vector<RecordedMidiMessage> Messages() const;
    // The messages alone, in order.
    std::vector<std::uint32_t> Words() const;
    void Clear();
    std::size_t Count() const;
    int Opens() const;
    int Closes() const;
    bool IsOpen() const;

private:
    const platform::ITimerClock& m_Clock;
    const std::string m_strName;
    mutable std::mutex m_Mutex;
    std::vector<RecordedMidiMessage> m_aMessages;
    int m_nOpens = 0;
    int m_nCloses = 0;
    bool m_bOpen = false;
    bool m_bRefuseOpen = false;
    std::atomic<bool> m_bSideVolumes = false;
};
