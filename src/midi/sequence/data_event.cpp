#include "midi/sequence/data_event.h"

#include <utility>

CMidiDataEvent& CMidiDataEvent::operator=(const CMidiDataEvent& other)
{
    // The data is copied first: when that fails, no field has changed.
    CMidiEventData data(other.m_Data);
    CMidiEvent::operator=(other);
    m_Data = std::move(data);
    return *this;
}
