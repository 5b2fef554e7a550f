#pragma once
// The 16-bit fields of records written by the tests' stave writer.

#include "support/stave_stream_fixture.h"

#include <cstdint>
#include <cstring>

inline void SetWord(StaveWriter& writer, int offset, int index, int value)
{
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(writer.At(offset) + index, &v, 2);
}

inline std::int16_t WordAt(StaveWriter& writer, int offset, int index)
{
    std::int16_t value;
    std::memcpy(&value, writer.At(offset) + index, 2);
    return value;
}
