#pragma once
// The two places the score file reader takes a record's fields from, each
// giving numbers in the machine's order: the file itself, a call per field,
// or the bytes the file holds ahead of its position, decoded in place.
//
// Reading from the bytes ahead never throws: a field that runs past them, or
// a string the file path would refuse, leaves the source incomplete, and the
// caller reads the same fields again from the file, whose reading says what
// is wrong and where.

#include "store/srect.h"
#include "vovdoc/vov_file.h"
#include "vovdoc/vov_file_words.h"
#include "vovdoc/vov_records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// Fields read from the file at its position, which moves past each.
class CFileFields
{
public:
    explicit CFileFields(CVovFile& file) : m_file(file) {}

    std::uint8_t Byte(const char* what) { return m_file.ReadByte(what); }
    std::uint16_t Word(const char* what) { return m_file.ReadWord(what); }
    std::uint32_t DWord(const char* what) { return m_file.ReadDWord(what); }
    SRect Rect(const char* what) { return m_file.ReadSRect(what); }
    void Raw(void* destination, std::size_t count, const char* what)
    {
        m_file.ReadRaw(destination, count, what);
    }
    void Skip(std::size_t count, const char* what) { m_file.Skip(count, what); }
    void String(char* field, int capacity, const char* what)
    {
        ReadStringField(m_file, field, capacity, what);
    }

private:
    CVovFile& m_file;
};

// Fields decoded from bytes already in memory (CVovFile::Peek), without
// moving the file's position: the caller skips Taken() bytes when the
// fields it wanted were Complete().
class CBytesAhead
{
public:
    explicit CBytesAhead(std::span<const std::uint8_t> bytes)
        : m_pBegin(bytes.data()), m_pAt(bytes.data()), m_pEnd(bytes.data() + bytes.size())
    {
    }

    // Whether every field so far lay whole in the bytes, and every string was
    // one the file path accepts. Once false, nothing more is read.
    bool Complete() const { return m_bComplete; }
    std::size_t Taken() const { return static_cast<std::size_t>(m_pAt - m_pBegin); }
    // The bytes after those taken.
    std::span<const std::uint8_t> Rest() const
    {
        return {m_pAt, static_cast<std::size_t>(m_pEnd - m_pAt)};
    }

    std::uint8_t Byte(const char*)
    {
        const std::uint8_t* at = take(1);
        return at != nullptr ? *at : 0;
    }
    std::uint16_t Word(const char*)
    {
        const std::uint8_t* at = take(2);
        return at != nullptr ? BigEndianWord(std::span<const std::uint8_t, 2>(at, 2)) : 0;
    }
    std::uint32_t DWord(const char*)
    {
        const std::uint8_t* at = take(4);
        return at != nullptr ? BigEndianDWord(std::span<const std::uint8_t, 4>(at, 4)) : 0;
    }
    SRect Rect(const char* what)
    {
        SRect r;
        r.left = static_cast<std::int16_t>(Word(what));
        r.top = static_cast<std::int16_t>(Word(what));
        r.right = static_cast<std::int16_t>(Word(what));
        r.bottom = static_cast<std::int16_t>(Word(what));
        return r;
    }
    void Raw(void* destination, std::size_t count, const char*)
    {
        const std::uint8_t* at = take(count);
        if (at != nullptr && count > 0)
            std::memcpy(destination, at, count);
    }
    void Skip(std::size_t count, const char*) { take(count); }
    // As ReadStringField, which gives the error for what is left undone here.
    void String(char* field, int capacity, const char* what)
    {
        const std::uint16_t length = Word(what);
        if (length == 0)
            return;
        if (length > capacity) {
            m_bComplete = false;
            return;
        }
        Raw(field, length, what);
        if (std::memchr(field, 0, static_cast<std::size_t>(capacity)) == nullptr)
            m_bComplete = false;
    }

private:
    // The next `count` bytes, nullptr (and incomplete) past the end.
    const std::uint8_t* take(std::size_t count)
    {
        if (!m_bComplete || count > static_cast<std::size_t>(m_pEnd - m_pAt)) {
            m_bComplete = false;
            return nullptr;
        }
        const std::uint8_t* at = m_pAt;
        m_pAt += count;
        return at;
    }

    const std::uint8_t* m_pBegin;
    const std::uint8_t* m_pAt;
    const std::uint8_t* m_pEnd;
    bool m_bComplete = true;
};
