#pragma once
// Sets the editor's mode word for one test, or one row of a table, and puts
// the word back afterwards.

#include "editing/edit_mode.h"

#include <cstdint>

class EditModeScope
{
public:
    explicit EditModeScope(std::uint32_t word) : m_dwSaved(EditModeWord())
    {
        SetEditModeWord(word);
    }
    ~EditModeScope() { SetEditModeWord(m_dwSaved); }
    EditModeScope(const EditModeScope&) = delete;
    EditModeScope& operator=(const EditModeScope&) = delete;

private:
    std::uint32_t m_dwSaved;
};
