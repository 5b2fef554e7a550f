/*
 * Keeps a time-stamped log of sent messages behind one mutex, so a test may read it while another
 * thread is still sending. Send does not look at whether the port is open, so messages sent before
 * Open or after Close are logged too.
 */
#include "support/recording_midi_output.h"

#include <utility>

CRecordingMidiOutput::CRecordingMidiOutput(const platform::ITimerClock& clock, std::string name)
    : m_Clock(clock), m_strName(std::move(name))
{
    // Room for the benchmark's records, so that recording allocates nothing
    // while the clock plays.
    m_aMessages.reserve(16384);
}

bool CRecordingMidiOutput::Open()
{
    const std::lock_guard lock(m_Mutex);
    // A refused open leaves the open count and the open state as they were.
    if (m_bRefuseOpen)
        return false;
    ++m_nOpens;
    m_bOpen = true;
    return true;
}

void CRecordingMidiOutput::Close()
{
    const std::lock_guard lock(m_Mutex);
    ++m_nCloses;
    m_bOpen = false;
}

void CRecordingMidiOutput::Send(std::uint32_t message)
{
    // Read before taking the lock, so that waiting for a reader does not make the stamp late.
    const std::int64_t now = m_Clock.Now();
    const std::lock_guard lock(m_Mutex);
    m_aMessages.push_back({now, message});
}

void CRecordingMidiOutput::RefuseOpen(bool refuse)
{
    const std::lock_guard lock(m_Mutex);
    m_bRefuseOpen = refuse;
}

std::vector<RecordedMidiMessage> CRecordingMidiOutput::Messages() const
{
    const std::lock_guard lock(m_Mutex);
    return m_aMessages;
}

std::vector<std::uint32_t> CRecordingMidiOutput::Words() const
{
    const std::lock_guard lock(m_Mutex);
    std::vector<std::uint32_t> words;
    words.reserve(m_aMessages.size());
    for (const RecordedMidiMessage& message : m_aMessages)
        words.push_back(message.dwMessage);
    return words;
}

void CRecordingMidiOutput::Clear()
{
    const std::lock_guard lock(m_Mutex);
    // The vector keeps its capacity, so recording after a clear still needs no allocation up to
    // the reserved size.
    m_aMessages.clear();
}

std::size_t CRecordingMidiOutput::Count() const
{
    const std::lock_guard lock(m_Mutex);
    return m_aMessages.size();
}

int CRecordingMidiOutput::Opens() const
{
    const std::lock_guard lock(m_Mutex);
    return m_nOpens;
}

int CRecordingMidiOutput::Closes() const
{
    const std::lock_guard lock(m_Mutex);
    return m_nCloses;
}

bool CRecordingMidiOutput::IsOpen() const
{
    const std::lock_guard lock(m_Mutex);
    return m_bOpen;
}
