/*
 * Reads and writes the big-endian fields of a score file. Reads draw on either a byte buffer in
 * memory or a window that slides forward over an open file, and take hides the difference from the
 * typed readers. Writes append to the memory buffer, which CommitTo hands over as the new content
 * of a file. Opening reports its error as a return value, while failed reads throw a
 * CVovFileException carrying the cause, the offset and the field's description.
 */
#include "vov_file.h"

#include "platform/replacement_file.h"
#include "vov_file_words.h"

#include <algorithm>
#include <cstring>
#include <new>

CVovFile::CVovFile(std::vector<std::uint8_t> bytes) : m_aBytes(std::move(bytes)) {}

platform::InputFileError CVovFile::OpenForReading(const std::string& path)
{
    // The former bytes and position are dropped before the open is tried, so a failed open does
    // not leave earlier content to be read. The window's memory is kept for reuse.
    m_aBytes.clear();
    m_nPosition = m_nWindowStart = m_nWindowEnd = 0;
    m_bFromFile = false;
    m_strPath = path;
    const platform::InputFileError opened = m_Input.Open(path, kMaxScoreFileBytes);
    if (opened != platform::InputFileError::None)
        return opened;
    m_bFromFile = true;
    m_nFileLength = static_cast<std::size_t>(m_Input.Size());
    return platform::InputFileError::None;
}

// Makes the window start at the read position and fills it from the file. With a window over
// offsets 1000 to 1100 and the position at 1090, the 10 unread bytes move to the front and reading
// goes on from 1100. The window may still hold fewer than `count` bytes afterwards, so callers
// check again.
void CVovFile::refill(std::size_t count, const char* what)
{
    // The bytes not read yet move to the front; the window grows only for a
    // field longer than it.
    const std::size_t kept = m_nWindowEnd - m_nPosition;
    const std::size_t capacity = std::max({kReadWindowBytes, count, m_nWindowCapacity});
    if (capacity > m_nWindowCapacity) {
        // Not zero-filled: the read writes what is used.
        std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[capacity]);
        // The non-throwing allocation lets a lack of memory surface as the same exception type as
        // other read failures.
        if (grown == nullptr)
            Fail(VovError::OutOfMemory, what, static_cast<std::int64_t>(count));
        if (kept > 0)
            std::memcpy(grown.get(), m_pWindow.get() + (m_nPosition - m_nWindowStart), kept);
        m_pWindow = std::move(grown);
        m_nWindowCapacity = capacity;
    } else if (kept > 0) {
        // Source and target lie in the same buffer and may overlap, so memcpy would not do here.
        std::memmove(m_pWindow.get(), m_pWindow.get() + (m_nPosition - m_nWindowStart), kept);
    }
    m_nWindowStart = m_nPosition;
    m_nWindowEnd = m_nPosition + kept;
    // Limited by both the window's room and the file's end; the kept bytes are already part of
    // that stretch.
    const std::size_t wanted = std::min(m_nWindowCapacity, m_nFileLength - m_nWindowStart) - kept;
    const std::int64_t read = m_Input.ReadSome(m_pWindow.get() + kept, wanted);
    if (read < 0)
        Fail(VovError::CannotOpen, what);
    m_nWindowEnd += static_cast<std::size_t>(read);
    // A file that shrank since it was opened ends where its bytes end.
    if (static_cast<std::size_t>(read) < wanted)
        m_nFileLength = m_nWindowEnd;
}

std::string CVovFileException::Describe() const
{
    std::string text = std::string(m_pszWhat) + " at offset " + std::to_string(m_nOffset);
    // Tests whether a value was given, not whether it is nonzero, so a value of 0 is printed as
    // well.
    if (m_nValue)
        text += ": " + std::to_string(*m_nValue);
    return text;
}

void CVovFile::Fail(VovError cause, const char* what) const
{
    throw CVovFileException{cause, m_nPosition, what, std::nullopt};
}

void CVovFile::Fail(VovError cause, const char* what, std::int64_t value) const
{
    throw CVovFileException{cause, m_nPosition, what, value};
}

void CVovFile::FailAt(std::size_t offset, VovError cause, const char* what,
                      std::optional<std::int64_t> value) const
{
    throw CVovFileException{cause, offset, what, value};
}

// Hands out the next `count` bytes and moves past them. The position moves only on success, so an
// error names the offset where the field starts. When reading from a file, the pointer holds only
// until the next refill, so callers use or copy the bytes at once.
const std::uint8_t* CVovFile::take(std::size_t count, const char* what)
{
    if (count > Remaining())
        Fail(VovError::Truncated, what, static_cast<std::int64_t>(count));
    const std::uint8_t* at = nullptr;
    if (!m_bFromFile) {
        at = m_aBytes.data() + m_nPosition;
    } else {
        if (m_nPosition + count > m_nWindowEnd) {
            refill(count, what);
            if (m_nWindowEnd - m_nPosition < count)
                Fail(VovError::Truncated, what, static_cast<std::int64_t>(count));
        }
        at = m_pWindow.get() + (m_nPosition - m_nWindowStart);
    }
    m_nPosition += count;
    return at;
}

std::uint8_t CVovFile::ReadByte(const char* what)
{
    return *take(1, what);
}

std::uint16_t CVovFile::ReadWord(const char* what)
{
    return BigEndianWord(std::span<const std::uint8_t, 2>(take(2, what), 2));
}

std::uint32_t CVovFile::ReadDWord(const char* what)
{
    return BigEndianDWord(std::span<const std::uint8_t, 4>(take(4, what), 4));
}

void CVovFile::ReadRaw(void* destination, std::size_t count, const char* what)
{
    const std::uint8_t* p = take(count, what);
    // With a count of 0 the pointer may be null, which memcpy does not allow even for no bytes.
    if (count > 0)
        std::memcpy(destination, p, count);
}

// The position stays put, and near the end the span is shorter than asked. Use it before the next
// read, which may move the window's bytes.
std::span<const std::uint8_t> CVovFile::Peek(std::size_t count)
{
    const std::size_t wanted = std::min(count, Remaining());
    if (!m_bFromFile)
        return {m_aBytes.data() + m_nPosition, wanted};
    if (m_nPosition + wanted > m_nWindowEnd)
        refill(wanted, "bytes ahead");
    return {m_pWindow.get() + (m_nPosition - m_nWindowStart),
            std::min(wanted, m_nWindowEnd - m_nPosition)};
}

void CVovFile::Skip(std::size_t count, const char* what)
{
    // Skipped bytes go through take like read ones, so skipping past the end fails as Truncated.
    take(count, what);
}

SRect CVovFile::ReadSRect(const char* what)
{
    SRect r;
    // The cast brings back the sign: 0xFFFE becomes -2. The order of these reads is the order in
    // the file.
    r.left = static_cast<std::int16_t>(ReadWord(what));
    r.top = static_cast<std::int16_t>(ReadWord(what));
    r.right = static_cast<std::int16_t>(ReadWord(what));
    r.bottom = static_cast<std::int16_t>(ReadWord(what));
    return r;
}

void CVovFile::WriteWord(std::uint16_t value)
{
    // High byte first: 0x1234 is stored as 0x12, 0x34. Writing appends at the end, whatever the
    // read position.
    m_aBytes.push_back(static_cast<std::uint8_t>(value >> 8));
    m_aBytes.push_back(static_cast<std::uint8_t>(value));
}

void CVovFile::WriteDWord(std::uint32_t value)
{
    WriteWord(static_cast<std::uint16_t>(value >> 16));
    WriteWord(static_cast<std::uint16_t>(value));
}

void CVovFile::WriteRaw(const void* source, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(source);
    // The source must not lie inside this object's own buffer, since growing it may move the bytes
    // being copied.
    m_aBytes.insert(m_aBytes.end(), p, p + count);
}

void CVovFile::WriteSRect(const SRect& rect)
{
    WriteWord(static_cast<std::uint16_t>(rect.left));
    WriteWord(static_cast<std::uint16_t>(rect.top));
    WriteWord(static_cast<std::uint16_t>(rect.right));
    WriteWord(static_cast<std::uint16_t>(rect.bottom));
}

// Only the memory buffer is written. Opening a file for reading empties that buffer, so the opened
// file's content is not part of it.
bool CVovFile::CommitTo(const std::string& path, std::string* error) const
{
    return WriteFileReplacing(path, m_aBytes, error);
}

bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string* error)
{
    return platform::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}
