#pragma once
// The message a second start of the program hands to the first one: the
// files of its command line, each name whole.
//
// Layout (all numbers 32-bit little-endian):
//   offset  size  meaning
//   0       4     magic "OVH1"
//   4       4     count of file names, at most kHandOverMaxFiles
//   8       ...   count times: the name's length in bytes (1 ..
//                 kHandOverMaxName), then its bytes (no terminator)
// Nothing may follow the last name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kHandOverMaxFiles = 1024;
// A path the system can open is at most this long.
inline constexpr std::size_t kHandOverMaxName = 4096;

std::string EncodeHandOver(const std::vector<std::string>& files);

enum class HandOverStatus {
    Complete,   // `files` holds every name
    Incomplete, // the bytes so far are a correct beginning: wait for more
    Malformed,  // not a hand-over: wrong magic, a count, a length or bytes
                // after the last name out of bounds
};

// Reads a hand-over from the bytes received so far. `files` is filled only
// when the message is complete.
HandOverStatus DecodeHandOver(std::string_view bytes, std::vector<std::string>& files);

// A name as the first instance opens it: one leading double quote dropped,
// and one trailing double quote when at least two characters remain.
std::string StripHandOverQuotes(std::string_view name);
