#include "vov_format.h"

bool IsAcceptedVovVersion(int version)
{
    return (version >= 264 && version <= 265) || (version >= 271 && version <= 276) ||
           (version >= 281 && version <= 299);
}

namespace
{

VovDocumentBytes makeBuiltIn()
{
    VovDocumentBytes b{};
    auto word = [&b](int at, std::uint16_t value) {
        b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        b[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(value >> 8);
    };
    const std::uint8_t hairpins[8] = {50, 105, 50, 105, 50, 105, 50, 105};
    for (int i = 0; i < 8; ++i)
        b[static_cast<std::size_t>(49 + i)] = hairpins[i];
    const std::uint8_t dynamics[16] = {0,  0,   0,   45,  55,  65, 75,  85,
                                       95, 105, 115, 110, 110, 35, 125, 80};
    for (int i = 0; i < 16; ++i)
        b[static_cast<std::size_t>(57 + i)] = dynamics[i];
    for (int kind = 1; kind <= 8; ++kind)
        word(74 + 2 * (kind - 1), static_cast<std::uint16_t>(kind * 30));
    word(90, 100);
    word(92, 150);
    word(94, 100);
    word(96, 35);
    b[98] = 132;
    b[99] = 25;
    word(100, 100);
    word(102, 35);
    b[104] = 72;
    b[105] = 25;
    b[106] = 50;
    b[107] = 25;
    b[109] = 64;
    return b;
}

VovDocumentBytes& inForce()
{
    static VovDocumentBytes bytes = BuiltInVovDocumentDefaults();
    return bytes;
}

} // namespace

const VovDocumentBytes& BuiltInVovDocumentDefaults()
{
    static const VovDocumentBytes bytes = makeBuiltIn();
    return bytes;
}

const VovDocumentBytes& GetVovDocumentDefaults()
{
    return inForce();
}

void SetVovDocumentDefaults(const VovDocumentBytes& bytes)
{
    inForce() = bytes;
}

std::uint8_t VovDefaultByte(int position)
{
    return inForce()[static_cast<std::size_t>(position)];
}

std::uint16_t VovDefaultWord(int position)
{
    const auto& b = inForce();
    return static_cast<std::uint16_t>(b[static_cast<std::size_t>(position)] |
                                      b[static_cast<std::size_t>(position + 1)] << 8);
}

int GetDynamicsVelocity(int code)
{
    return code >= 0 && code <= 15 ? VovDefaultByte(57 + code) : 85;
}

int GetTempoMarkBpm(int code)
{
    return code >= 1 && code <= 8 ? VovDefaultWord(74 + 2 * (code - 1)) : 120;
}
