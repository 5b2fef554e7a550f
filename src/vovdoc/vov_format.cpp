/*
 * Tests a version against three closed ranges, so 270 and 280 fail, and reads single defaults from
 * the shared options block.
 */
#include "vov_format.h"

#include "platform/vov_document_block.h"

bool IsAcceptedVovVersion(int version)
{
    return (version >= 264 && version <= 265) || (version >= 271 && version <= 276) ||
           (version >= 281 && version <= 299);
}

std::uint8_t VovDefaultByte(int position)
{
    return g_VovDocBlock.Byte(static_cast<std::size_t>(position));
}

std::uint16_t VovDefaultWord(int position)
{
    return g_VovDocBlock.Word(static_cast<std::size_t>(position));
}
