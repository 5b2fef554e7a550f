#pragma once
// CVovFile: the byte level of score files. Reading walks the file with a
// bounds-checked position: a file on disk is read a window at a time as the
// position moves on (opening a score never holds the whole file beside the
// score it becomes, nor touches its bytes twice), bytes given in memory are
// walked where they are. Writing collects the whole file in memory and puts
// it in place through a temporary file beside the target, so a failed or
// cancelled save never leaves a partial file over a good one.
//
// Numbers on the file are big-endian; raw blocks are copied as they lie.

#include "platform/input_file.h"
#include "store/srect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Why reading stopped.
enum class VovError {
    None,
    CannotOpen,    // the file cannot be opened or read
    CannotWrite,   // the file or its temporary copy cannot be written
    Truncated,     // a field runs past the end of the file
    BadFormat,     // the magic is neither "VOV " nor "EMNF"
    BadVersion,    // a version outside the accepted ranges
    Corrupted,     // a count, length, size or offset that the score cannot hold
    RecordRefused, // an unknown record the user chose not to skip
    StaveFull,     // a stave cannot grow to hold its records
    Cancelled,     // the user closed the progress display
    OutOfMemory,   // the score read so far, or the file itself, does not fit
};

// The largest score file read: far beyond any real score (a 64-page score
// takes about 1.5 MB), so that a huge or endless file is refused before it is
// read.
inline constexpr std::uint64_t kMaxScoreFileBytes = 256ull << 20;

// Thrown by the reading primitives and by the checks of the readers; caught
// at the top of a load.
struct CVovFileException {
    VovError m_eCause;
    std::size_t m_nOffset;               // where in the file
    const char* m_pszWhat;               // the field being read
    std::optional<std::int64_t> m_nValue; // the value found there, when it was wrong

    // "<field> at offset <n>[: <value>]", for the message's detail and the log.
    std::string Describe() const;
};

class CVovFile
{
public:
    // ---- Reading ---------------------------------------------------------------
    // The bytes read from a file on disk at a time (more when a single field
    // is longer): a window that stays in the processor's cache.
    static constexpr std::size_t kReadWindowBytes = std::size_t{256} << 10;

    CVovFile() = default;
    // Reads `bytes` (or writes after them).
    explicit CVovFile(std::vector<std::uint8_t> bytes);

    // Opens `path` for reading from its start: only a regular file of at
    // most kMaxScoreFileBytes. Its length is the size found now; a file that
    // shrinks while it is read is truncated there, one that grows is cut.
    platform::InputFileError OpenForReading(const std::string& path);
    // The file OpenForReading opened (empty for bytes handed in), which the
    // reading's messages name.
    const std::string& Path() const { return m_strPath; }

    std::size_t GetPosition() const { return m_nPosition; }
    std::size_t GetLength() const { return m_bFromFile ? m_nFileLength : m_aBytes.size(); }
    std::size_t Remaining() const { return GetLength() - m_nPosition; }

    // Each throws Truncated when fewer bytes are left than it needs (and
    // CannotOpen when the system fails to read the file).
    std::uint8_t ReadByte(const char* what);
    std::uint16_t ReadWord(const char* what);
    std::uint32_t ReadDWord(const char* what);
    // Four bytes as they lie (magic and tags).
    void ReadRaw(void* destination, std::size_t count, const char* what);
    void Skip(std::size_t count, const char* what);
    SRect ReadSRect(const char* what);
    // The next `count` bytes as they lie, fewer only where the file ends; the
    // position stays, so that several fields can be decoded from them at
    // once and then skipped. Valid until the next read.
    std::span<const std::uint8_t> Peek(std::size_t count);

    // Throws `cause` at the current position, with the wrong value read.
    [[noreturn]] void Fail(VovError cause, const char* what) const;
    [[noreturn]] void Fail(VovError cause, const char* what, std::int64_t value) const;
    // Throws `cause` for the field that begins at `offset` (read already).
    [[noreturn]] void FailAt(std::size_t offset, VovError cause, const char* what,
                             std::optional<std::int64_t> value = std::nullopt) const;

    // ---- Writing ---------------------------------------------------------------
    // Room for `count` more bytes, so that a large file is not copied as it
    // grows.
    void Reserve(std::size_t count) { m_aBytes.reserve(m_aBytes.size() + count); }
    void WriteByte(std::uint8_t value) { m_aBytes.push_back(value); }
    void WriteWord(std::uint16_t value);
    void WriteDWord(std::uint32_t value);
    void WriteRaw(const void* source, std::size_t count);
    void WriteSRect(const SRect& rect);

    const std::vector<std::uint8_t>& Bytes() const { return m_aBytes; }
    // Writes the collected bytes to a temporary file beside `path` and renames
    // it into place; false (the target untouched, the reason in `error`) on
    // any failure.
    bool CommitTo(const std::string& path, std::string* error) const;

private:
    // The next `count` bytes, the position moved past them.
    const std::uint8_t* take(std::size_t count, const char* what);
    // Reads on from the file so that the window holds the `count` bytes at
    // the position (the count is within the length), or as many as the file
    // still has where it shrank since it was opened.
    void refill(std::size_t count, const char* what);

    // The written bytes, or the bytes read when they were given in memory.
    std::vector<std::uint8_t> m_aBytes;
    // A file being read, its length, and its window: the bytes from file
    // offset m_nWindowStart to m_nWindowEnd, at the start of m_pWindow.
    bool m_bFromFile = false;
    platform::CInputFile m_Input;
    std::size_t m_nFileLength = 0;
    std::unique_ptr<std::uint8_t[]> m_pWindow;
    std::size_t m_nWindowCapacity = 0;
    std::size_t m_nWindowStart = 0;
    std::size_t m_nWindowEnd = 0;
    std::size_t m_nPosition = 0;
    std::string m_strPath;
};

// Writes `bytes` to `path` through a temporary file in the same folder and a
// rename; false (nothing left behind, the reason in `error`) on failure.
bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string* error);
