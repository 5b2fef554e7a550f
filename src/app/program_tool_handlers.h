#pragma once
// The tool handlers the program gives the tool dispatch: the lyric tool's
// click (notation_tools/lyric_tool.h).

#include "notation_tools/lyric_tool.h"
#include "notation_tools/tool_dispatch.h"

class CProgramToolHandlers final : public IToolHandlers
{
public:
    int OnLyricTool(CScore& score, int /*tool*/, const LRect& rect) override
    {
        return ::OnLyricTool(score, rect);
    }
};
