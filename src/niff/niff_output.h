#pragma once
// Where a NIFF file's bytes go. The tree writes through a CNiffOutput, which
// gathers small pieces into a buffer and hands it to a byte sink in large
// blocks; the first failure of the sink is kept and every later byte is
// dropped, so a failed write reports the sink's own reason once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CNiffByteSink
{
public:
    virtual ~CNiffByteSink() = default;
    // Takes the next bytes of the file; false, with the reason in `error`,
    // when they cannot be kept.
    virtual bool Write(std::string_view bytes, std::string* error) = 0;
};

// Keeps every byte in memory: the program writes a file whole from it.
class CNiffMemorySink final : public CNiffByteSink
{
public:
    bool Write(std::string_view bytes, std::string* error) override;
    void Reserve(std::size_t bytes) { m_strBytes.reserve(bytes); }
    const std::string& Bytes() const { return m_strBytes; }

private:
    std::string m_strBytes;
};

class CNiffOutput
{
public:
    explicit CNiffOutput(CNiffByteSink& sink) : m_sink(sink) {}
    CNiffOutput(const CNiffOutput&) = delete;
    CNiffOutput& operator=(const CNiffOutput&) = delete;

    void Put(const void* data, std::size_t count);
    void PutByte(std::uint8_t value);
    void PutLong(std::uint32_t value);

    // True once the sink refused bytes; writers stop walking the tree then.
    bool Failed() const { return m_bFailed; }
    // Hands the rest of the buffer to the sink; false with the sink's reason
    // when any of the bytes was refused.
    bool Finish(std::string* error);

private:
    void flush();

    // Enough to keep the sink's calls rare; small enough for the stack.
    static constexpr std::size_t kBufferBytes = 16 * 1024;

    CNiffByteSink& m_sink;
    std::array<char, kBufferBytes> m_buffer;
    std::size_t m_nUsed = 0;
    bool m_bFailed = false;
    std::string m_strError;
};
