/*
 * Forwards the mode word to and from the one editor state.
 */
#include "editing/edit_mode.h"

#include "editing/editor_state.h"

std::uint32_t EditModeWord()
{
    return TheEditorState().ModeWord();
}

void SetEditModeWord(std::uint32_t word)
{
    TheEditorState().SetModeWord(word);
}
