#include "edit_mode.h"

namespace
{

std::uint32_t g_dwEditMode = 0;

} // namespace

std::uint32_t EditModeWord()
{
    return g_dwEditMode;
}

void SetEditModeWord(std::uint32_t word)
{
    g_dwEditMode = word;
}
