/*
 * Starts a program with posix_spawn, its standard output tied to a pipe, and turns what arrives
 * there into lines. The waiting calls share one reader, readSome, which adds finished lines to a
 * list that only grows; WaitForLine searches that list from its start, while NextLine moves its
 * own cursor through it. WaitForExit reads on to the end of the output and then collects the exit
 * status, which from then on marks the process id as no longer usable. RunCommand puts these steps
 * together for a shell command.
 */
#include "program_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// This process's environment with `added` in place of the names it repeats;
// of a name `added` gives twice, the later entry counts.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& added)
{
    std::vector<std::string> merged;
    const auto put = [&merged](const std::string& entry) {
        // The name keeps its '=', so that "PATH=" does not match an entry such as "PATHS=x".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const std::string& e) {
            return e.compare(0, name.size(), name) == 0;
        });
        if (same != merged.end())
            *same = entry;
        else
            merged.push_back(entry);
    };
    for (char** entry = environ; *entry != nullptr; ++entry)
        put(*entry);
    for (const std::string& entry : added)
        put(entry);
    return merged;
}

// The pointers lead into the strings of `texts`, which must outlive them unchanged; the closing
// null ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

CProgramProcess::CProgramProcess(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment,
                                 ProcessGroup group)
{
    std::array<int, 2> pipeEnds{};
    // Close-on-exec keeps both pipe ends out of the new program; the copy dup2 makes as its
    // standard output does not inherit the flag.
    if (::pipe2(pipeEnds.data(), O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = mergedEnvironment(environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envpPointers = pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group == ProcessGroup::OwnGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id is the program's own process id.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, &attributes,
                                    argvPointers.data(), envpPointers.data());
    posix_spawnattr_destroy(&attributes);
    // This process's write end has to close as well, or reading would never meet the end of the
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        m_pid = -1;
        ::close(pipeEnds[0]);
        return;
    }
    m_nOutput = pipeEnds[0];
}

CProgramProcess::~CProgramProcess()
{
    // Once the status is collected, the system may give the id to another process, so it is
    // neither signalled nor waited for again.
    if (m_pid > 0 && !m_nStatus) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_nOutput >= 0)
        ::close(m_nOutput);
}

bool CProgramProcess::readSome(std::chrono::steady_clock::time_point deadline)
{
    if (m_bEnded || m_nOutput < 0)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // This also keeps a negative timeout, which means waiting forever, from reaching poll.
    if (left.count() <= 0)
        return false;
    pollfd ready{m_nOutput, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR)
        return true;
    if (polled <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = ::read(m_nOutput, buffer, sizeof buffer);
    if (got <= 0) {
        m_bEnded = true;
        // A last line without a newline still counts as a line.
        if (!m_strPending.empty())
            m_aLines.push_back(std::move(m_strPending));
        m_strPending.clear();
        return false;
    }
    // With "ab" pending, reading "c\nd" yields the line "abc" and leaves "d" pending.
    m_strPending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = m_strPending.find('\n'); end != std::string::npos;
         end = m_strPending.find('\n')) {
        m_aLines.push_back(m_strPending.substr(0, end));
        m_strPending.erase(0, end + 1);
    }
    return true;
}

bool CProgramProcess::WaitForLine(const std::string& line, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (std::size_t seen = 0;; ) {
        for (; seen < m_aLines.size(); ++seen) {
            if (m_aLines[seen] == line)
                return true;
        }
        // A false return may still have added the unterminated last line, hence one more search.
        if (!readSome(deadline))
            return std::find(m_aLines.begin(), m_aLines.end(), line) != m_aLines.end();
    }
}

std::optional<std::string> CProgramProcess::NextLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_nTaken >= m_aLines.size()) {
        if (!readSome(deadline) && m_nTaken >= m_aLines.size())
            return std::nullopt;
    }
    return m_aLines[m_nTaken++];
}

std::optional<int> CProgramProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (m_nStatus)
        return m_nStatus;
    // The output ends when the program does.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reading on also keeps a full pipe from blocking the program before it can exit.
    while (readSome(deadline)) {
    }
    if (!m_bEnded || m_pid <= 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(m_pid, &status, 0) != m_pid)
        return std::nullopt;
    // Exit code 3 gives 3; an end by SIGKILL gives -9.
    m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return m_nStatus;
}

void CProgramProcess::Signal(int signal) const
{
    if (m_pid > 0 && !m_nStatus)
        ::kill(m_pid, signal);
}

std::string RunCommand(const std::string& command, const std::vector<std::string>& environment)
{
    CProgramProcess shell("/bin/sh", {"-c", command}, environment);
    shell.WaitForExit(std::chrono::minutes(1));
    std::string output;
    for (const std::string& line : shell.Lines())
        output += line + "\n";
    return output;
}
