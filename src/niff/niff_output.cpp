/*
 * Collects small writes in a fixed buffer and passes it to the sink when it is full and more bytes
 * arrive. The last block leaves through Finish, so a caller must end with it. A sink failure sets
 * a flag, after which bytes are dropped and Finish gives the reason.
 */
#include "niff/niff_output.h"

#include <algorithm>
#include <cstring>
#include <new>

bool CNiffMemorySink::Write(std::string_view bytes, std::string* error)
{
    try {
        m_strBytes.append(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "there is not enough memory";
        return false;
    }
}

void CNiffOutput::Put(const void* data, std::size_t count)
{
    if (m_bFailed)
        return;
    const char* from = static_cast<const char*>(data);
    while (count > 0) {
        if (m_nUsed == m_buffer.size()) {
            flush();
            if (m_bFailed)
                return;
        }
        const std::size_t part = std::min(count, m_buffer.size() - m_nUsed);
        std::memcpy(m_buffer.data() + m_nUsed, from, part);
        m_nUsed += part;
        from += part;
        count -= part;
    }
}

void CNiffOutput::PutByte(std::uint8_t value)
{
    // A shortcut for a byte that fits; a full buffer or an earlier failure is left to Put.
    if (m_nUsed < m_buffer.size() && !m_bFailed) {
        m_buffer[m_nUsed++] = char(value);
        return;
    }
    Put(&value, 1);
}

void CNiffOutput::PutLong(std::uint32_t value)
{
    // High byte first whatever the machine's order: 0x00000104 goes out as 00 00 01 04.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    Put(bytes, sizeof bytes);
}

void CNiffOutput::flush()
{
    if (m_nUsed == 0 || m_bFailed)
        return;
    if (!m_sink.Write(std::string_view(m_buffer.data(), m_nUsed), &m_strError))
        m_bFailed = true;
    m_nUsed = 0;
}

bool CNiffOutput::Finish(std::string* error)
{
    flush();
    if (m_bFailed && error)
        *error = m_strError;
    return !m_bFailed;
}
