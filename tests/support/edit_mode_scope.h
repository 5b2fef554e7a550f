#pragma once
// Sets the editor's mode word for a test's scope and puts the previous one
// back.

#include "editing/edit_mode.h"

#include <cstdint>

class CEditModeScope
{
public:
    explicit CEditModeScope(std::uint32_t word) : m_dwSaved(EditModeWord())
    {
        SetEditModeWord(word);
    }
    ~CEditModeScope() { SetEditModeWord(m_dwSaved); }
    CEditModeScope(const CEditModeScope&) = delete;
    CEditModeScope& operator=(const CEditModeScope&) = delete;

private:
    std::uint32_t m_dwSaved;
};
