#pragma once
// A value of a record's bytes as it lies in memory: records keep the
// machine's byte order (the score file's reader and writer convert), and a
// field need not be aligned.

#include <cstdint>
#include <cstring>

template <class T> T ReadNative(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T> void WriteNative(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}
