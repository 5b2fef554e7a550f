#pragma once
// A byte block of the settings: stored as it stands (little-endian, exact
// size) under its setting id, with little-endian accessors. Plain C++, so
// every layer can hold one.

#include <array>
#include <cstddef>
#include <cstdint>

// A block of N bytes. Accessors outside the block throw std::out_of_range.
template <std::size_t N> struct SettingsBlock {
    static constexpr std::size_t kSize = N;
    std::array<std::uint8_t, N> m_abBytes{};

    std::uint8_t* Data() { return m_abBytes.data(); }
    const std::uint8_t* Data() const { return m_abBytes.data(); }

    std::uint8_t Byte(std::size_t offset) const { return m_abBytes.at(offset); }
    void SetByte(std::size_t offset, std::uint8_t value) { m_abBytes.at(offset) = value; }
    std::uint16_t Word(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(m_abBytes.at(offset) | m_abBytes.at(offset + 1) << 8);
    }
    void SetWord(std::size_t offset, std::uint16_t value)
    {
        m_abBytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
        m_abBytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint32_t Dword(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(Word(offset)) |
               static_cast<std::uint32_t>(Word(offset + 2)) << 16;
    }
    void SetDword(std::size_t offset, std::uint32_t value)
    {
        SetWord(offset, static_cast<std::uint16_t>(value & 0xFFFF));
        SetWord(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }
};
