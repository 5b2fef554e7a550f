#pragma once
// "Please Wait..." in the main frame's message pane with the wait cursor
// for the life of a scope, "Ready" afterwards: the longer image commands.
#include "platform/wait_cursor.h"

class CImageWait
{
public:
    CImageWait();
    ~CImageWait();
    CImageWait(const CImageWait&) = delete;
    CImageWait& operator=(const CImageWait&) = delete;

private:
    platform::CWaitCursor m_Cursor;
};
