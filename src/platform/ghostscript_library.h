#pragma once
// The Ghostscript library installed with the system (libgs), called through
// its published entry points. The library allows one instance at a time in a
// process; a second NewInstance while one lives fails.

#include "platform/ghostscript.h"

#include <string>

namespace platform
{

class CGhostscriptLibrary : public IGhostscript
{
public:
    // The library's output kept for Output(): its last part, when it writes
    // more.
    static constexpr std::size_t kOutputLimit = 16 * 1024;

    CGhostscriptLibrary() = default;
    // Writes the library's output to the descriptor `forward` as well, as
    // it comes (a run in a process of its own tells its parent so).
    explicit CGhostscriptLibrary(int forward) : m_nForward(forward) {}
    CGhostscriptLibrary(const CGhostscriptLibrary&) = delete;
    CGhostscriptLibrary& operator=(const CGhostscriptLibrary&) = delete;

    // The instance reads nothing from standard input (it sees its end) and
    // writes its output into Output() instead of the program's streams.
    int NewInstance(GsInstance* instance) override;
    int InitWithArgs(GsInstance instance, const std::vector<std::string>& arguments) override;
    int Exit(GsInstance instance) override;
    void DeleteInstance(GsInstance instance) override;
    std::string Output() const override { return m_strOutput; }

private:
    static int readInput(void* self, char* buffer, int length);
    static int writeOutput(void* self, const char* text, int length);

    std::string m_strOutput;
    int m_nForward = -1;
};

} // namespace platform
