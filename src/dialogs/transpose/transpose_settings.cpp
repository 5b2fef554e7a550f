/*
 * Moves the Transpose choices between a CTransposeSettings object and the bytes of a settings
 * block. Load unpacks the flags word and the signed bytes and clamps each number; Store packs them
 * again without clamping, so it relies on fields already in range. ApplyToGlobals stores into the
 * shared g_TranspBlock, and ApplyDefaultTransposeSettings does the same from a default-built
 * object.
 */
#include "dialogs/transpose/transpose_settings.h"

#include "app/app_settings.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr std::uint16_t kEnharmonic = 0x0001;
constexpr std::uint16_t kAdjustStems = 0x0002;
constexpr std::uint16_t kTransposeSymbols = 0x0004;
constexpr std::uint16_t kAskNewChordSymbol = 0x0008;
constexpr std::uint16_t kMoveRests = 0x0010;
constexpr std::uint16_t kNeverStored = 0x8000;

constexpr int kFlagsAt = 0;
constexpr int kTypeAt = 2;
constexpr int kDirectionAt = 3;
constexpr int kHalfStepsAt = 4;
constexpr int kOctavesAt = 5;
constexpr int kStrategyAt = 6;

int signedByte(const TranspBlock& block, int offset)
{
    // The cast makes the byte signed before it widens to int: 0xFE reads as -2, not 254.
    return static_cast<std::int8_t>(block.Byte(offset));
}

void setSignedByte(TranspBlock& block, int offset, int value)
{
    block.SetByte(offset, static_cast<std::uint8_t>(static_cast<std::int8_t>(value)));
}

} // namespace

void CTransposeSettings::Load(const TranspBlock& block)
{
    const std::uint16_t flags = block.Word(kFlagsAt);
    // With bit 15 set no other byte of the block is read, and whatever the object held before is
    // dropped too.
    if ((flags & kNeverStored) != 0) {
        *this = CTransposeSettings();
        return;
    }
    m_bEnharmonic = (flags & kEnharmonic) != 0;
    m_bAdjustStems = (flags & kAdjustStems) != 0;
    m_bTransposeSymbols = (flags & kTransposeSymbols) != 0;
    m_bAskNewChordSymbol = (flags & kAskNewChordSymbol) != 0;
    m_bMoveRests = (flags & kMoveRests) != 0;
    m_nType = std::clamp(signedByte(block, kTypeAt), int{kTransposeClef}, int{kTransposePitch});
    m_nDirection = std::clamp(signedByte(block, kDirectionAt), int{kDown}, int{kClosest});
    // A stored 0xF0 reads as -16 and comes out as -12.
    m_nHalfSteps = std::clamp(signedByte(block, kHalfStepsAt), -kMostHalfSteps, kMostHalfSteps);
    m_nOctaves = std::clamp(signedByte(block, kOctavesAt), -kMostOctaves, kMostOctaves);
    m_nStrategy = std::clamp(signedByte(block, kStrategyAt), int{kKeepLineOrSpace},
                             int{kLinkAccidentalsToKey});
}

void CTransposeSettings::Store(TranspBlock& block) const
{
    // Built from zero, not from the block's old word: a leftover bit 15 would make the next Load
    // discard the bytes written below.
    std::uint16_t flags = 0;
    if (m_bEnharmonic)
        flags |= kEnharmonic;
    if (m_bAdjustStems)
        flags |= kAdjustStems;
    if (m_bTransposeSymbols)
        flags |= kTransposeSymbols;
    if (m_bAskNewChordSymbol)
        flags |= kAskNewChordSymbol;
    if (m_bMoveRests)
        flags |= kMoveRests;
    block.SetWord(kFlagsAt, flags);
    setSignedByte(block, kTypeAt, m_nType);
    setSignedByte(block, kDirectionAt, m_nDirection);
    setSignedByte(block, kHalfStepsAt, m_nHalfSteps);
    setSignedByte(block, kOctavesAt, m_nOctaves);
    setSignedByte(block, kStrategyAt, m_nStrategy);
}

void CTransposeSettings::ApplyToGlobals() const
{
    Store(g_TranspBlock);
}

void ApplyDefaultTransposeSettings()
{
    CTransposeSettings().ApplyToGlobals();
}
