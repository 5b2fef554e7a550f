#include "virtual_display.h"

#include <csignal>
#include <optional>

VirtualDisplay::VirtualDisplay(int width, int height)
    // Without -noreset the server resets whenever its last client leaves
    // (each xdotool call is one), and a program connecting meanwhile is
    // refused.
    : m_Server("/bin/sh",
               {"-c", "exec Xvfb -displayfd 1 -screen 0 " + std::to_string(width) + "x" +
                          std::to_string(height) +
                          "x24 -br -noreset -nolisten tcp -nolisten unix 2>/dev/null"},
               {})
{
    if (const std::optional<std::string> number = m_Server.NextLine(kServerTimeout))
        m_strName = ":" + *number;
}

VirtualDisplay::~VirtualDisplay()
{
    // Waited for, so that its display number is free again at once.
    m_Server.Signal(SIGTERM);
    m_Server.WaitForExit(kServerTimeout);
}
