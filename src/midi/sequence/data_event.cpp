#include "midi/sequence/data_event.h"

#include "midi/sequence/midi_file_io.h"

#include <new>
#include <utility>

CMidiDataEvent& CMidiDataEvent::operator=(const CMidiDataEvent& other)
{
    // The data is copied first: when that fails, no field has changed.
    CMidiEventData data(other.m_Data);
    CMidiEvent::operator=(other);
    m_Data = std::move(data);
    return *this;
}

bool CMidiDataEvent::ReadData(CMidiFile& file, std::uint32_t length)
{
    m_Data.Free();
    // A count beyond the chunk is refused before anything is allocated.
    if (length > file.BytesLeft())
        return false;
    std::uint8_t* room = m_Data.Prepare(length);
    if (room == nullptr)
        throw std::bad_alloc();
    try {
        ReadMidiBytes(file, room, length);
    } catch (const CmmioError&) {
        m_Data.Free();
        throw;
    }
    return true;
}
