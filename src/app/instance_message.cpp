/*
 * Packs file names into one length-prefixed byte string and reads them back from a buffer that may
 * still be filling. Decoding keeps no state between calls, so each call starts again at the first
 * byte. Quotes are stripped separately, one name at a time.
 */
#include "app/instance_message.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr std::string_view kMagic = "OVH1";

void appendNumber(std::string& out, std::uint32_t value)
{
    // Low byte first whatever the machine's own order: 258 goes out as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The number at `at`; false when the bytes end before it.
bool readNumber(std::string_view bytes, std::size_t at, std::uint32_t& value)
{
    // The size test comes first because the unsigned subtraction would wrap if `at` lay past the
    // end.
    if (bytes.size() < at || bytes.size() - at < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return true;
}

} // namespace

std::string EncodeHandOver(const std::vector<std::string>& files)
{
    std::string out{kMagic};
    appendNumber(out, static_cast<std::uint32_t>(files.size()));
    for (const std::string& file : files) {
        appendNumber(out, static_cast<std::uint32_t>(file.size()));
        out += file;
    }
    return out;
}

HandOverStatus DecodeHandOver(std::string_view bytes, std::vector<std::string>& files)
{
    // Compares only as much of the magic as has arrived: "OV" goes on to Incomplete, "OX" is
    // refused at once.
    const std::size_t magic = std::min(bytes.size(), kMagic.size());
    if (bytes.substr(0, magic) != kMagic.substr(0, magic))
        return HandOverStatus::Malformed;
    std::uint32_t count = 0;
    if (!readNumber(bytes, kMagic.size(), count))
        return HandOverStatus::Incomplete;
    if (count > kHandOverMaxFiles)
        return HandOverStatus::Malformed;

    // Collected apart, so `files` stays untouched unless the whole message is good.
    std::vector<std::string> names;
    std::size_t at = kMagic.size() + 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (!readNumber(bytes, at, length))
            return HandOverStatus::Incomplete;
        if (length == 0 || length > kHandOverMaxName)
            return HandOverStatus::Malformed;
        at += 4;
        if (bytes.size() - at < length)
            return HandOverStatus::Incomplete;
        names.emplace_back(bytes.substr(at, length));
        at += length;
    }
    if (at != bytes.size())
        return HandOverStatus::Malformed;
    files = std::move(names);
    return HandOverStatus::Complete;
}

std::string StripHandOverQuotes(std::string_view name)
{
    // The second test sees what the first left: "a" in quotes loses both, but a bare pair of
    // quotes keeps one.
    if (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    if (name.size() >= 2 && name.back() == '"')
        name.remove_suffix(1);
    return std::string{name};
}
