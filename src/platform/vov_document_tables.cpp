/*
 * Writes single entries of the dynamics and tempo tables into the shared block, ignoring a kind
 * outside its table so that no neighbouring byte changes.
 */
#include "platform/vov_document_tables.h"

void SetDynamicsVelocity(int kind, int value)
{
    if (kind < 0 || kind >= kDynamicsKinds)
        return;
    g_VovDocBlock.SetByte(kDynamicsVolumeByte + static_cast<std::size_t>(kind),
                          static_cast<std::uint8_t>(ClampMidiData(value)));
}

void SetTempoMarkBpm(int kind, int bpm)
{
    if (kind < 1 || kind > kTempoWordKinds)
        return;
    // Kinds count from 1: kind 3 lands at byte 74 + 2 * 2 = 78.
    g_VovDocBlock.SetWord(kTempoWordByte + 2 * static_cast<std::size_t>(kind - 1),
                          static_cast<std::uint16_t>(bpm));
}
