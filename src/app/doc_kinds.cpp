/*
 * Decides which kind of document opens a file. The first twelve bytes are compared with the known
 * signatures, and only when none matches does the extension decide. An extension missing from the
 * table means an image, so there is always an answer.
 */
#include "app/doc_kinds.h"

#include "platform/input_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

struct ExtensionKind {
    std::string_view extension;
    int kind;
};

// Searched in this order.
constexpr std::array<ExtensionKind, 4> kExtensionKinds = {{
    {"vov", kDocKindScore},
    {"rmi", kDocKindMidi},
    {"mid", kDocKindMidi},
    {"midi", kDocKindMidi},
}};

// The bytes a kind's signature needs: a RIFF file's form type follows its
// four-byte size.
constexpr std::size_t kSignatureBytes = 12;
// Four bytes of "RIFF" and four of size put the form type at offset 8; its own four end at 12, the
// length of the head that is read.
constexpr std::size_t kRiffFormOffset = 8;
// Only the signature is read: a file of any size may be looked at.
constexpr std::uint64_t kAnyFileSize = std::numeric_limits<std::uint64_t>::max();

// The kind whose signature opens `head`; 0 for none.
int kindOfSignature(const std::uint8_t* head, std::size_t size)
{
    // The size test keeps the comparison within the bytes really read, so a file shorter than a
    // tag simply does not match.
    const auto startsWith = [&](std::size_t at, const char* tag) {
        return size >= at + 4 && std::memcmp(head + at, tag, 4) == 0;
    };
    if (startsWith(0, "MThd") || (startsWith(0, "RIFF") && startsWith(kRiffFormOffset, "RMID")))
        return kDocKindMidi;
    if (startsWith(0, "VOV ") || startsWith(0, "EMNF"))
        return kDocKindScore;
    return 0;
}

// Folds only the first text, and only A to Z: "MID" equals "mid", but the second text must already
// be in lower case, as the table's extensions are.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

} // namespace

std::string ExtensionOfPath(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // A path such as ".mid" counts as having no extension and so falls to the image kind; "song."
    // gives an empty one with the same result.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string{path.substr(dot + 1)};
}

int DocKindOfPath(std::string_view path)
{
    const std::string extension = ExtensionOfPath(path);
    for (const ExtensionKind& row : kExtensionKinds) {
        if (equalsIgnoringCase(extension, row.extension))
            return row.kind;
    }
    return kDocKindImage;
}

int DocKindOfFile(const std::string& path)
{
    platform::CInputFile file;
    std::array<std::uint8_t, kSignatureBytes> head{};
    std::int64_t read = 0;
    // If opening fails, the count stays 0, no signature can match, and the path decides.
    if (file.Open(path, kAnyFileSize) == platform::InputFileError::None)
        read = file.ReadSome(head.data(), head.size());
    // A signature outranks the name: a file called "song.vov" that begins with "MThd" opens as
    // MIDI.
    if (const int kind =
            kindOfSignature(head.data(), read > 0 ? static_cast<std::size_t>(read) : 0))
        return kind;
    return DocKindOfPath(path);
}
