#pragma once
// The real program run by a test: started with its own environment, its
// standard output read line by line, ended by a signal. Every wait has a
// deadline and wakes on what it waits for (a line, the end of the output),
// never on the clock alone.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Whether a program runs in the test's process group or in one of its own.
// A program the test stops (SIGSTOP) runs in its own, as a copy a person
// stops from a shell does: the kernel sends SIGHUP to every process of a
// group that becomes orphaned while one of them is stopped, and the test's
// group is shared with the test runner and every test it runs at once.
enum class ProcessGroup { Shared, OwnGroup };

class CProgramProcess
{
public:
    // Starts `program` with `arguments`; `environment` ("NAME=value") is
    // added to this process's own, replacing names it repeats.
    CProgramProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment,
                    ProcessGroup group = ProcessGroup::Shared);
    // Kills the program if it still runs.
    ~CProgramProcess();
    CProgramProcess(const CProgramProcess&) = delete;
    CProgramProcess& operator=(const CProgramProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Waits for a line of standard output equal to `line`; false when the
    // output ended or the deadline passed first.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout);
    // The next line of standard output not yet taken by this call; nothing
    // when the output ended or the deadline passed first.
    std::optional<std::string> NextLine(std::chrono::milliseconds timeout);
    // Waits until the program has ended; its exit status, or -(signal) when
    // a signal ended it; nothing when the deadline passed first.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    void Signal(int signal) const;
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return m_aLines; }

private:
    // Reads what is there, waiting at most until `deadline`; false at the
    // end of the output or the deadline.
    bool readSome(std::chrono::steady_clock::time_point deadline);

    pid_t m_pid = -1;
    int m_nOutput = -1;
    std::string m_strPending;
    std::vector<std::string> m_aLines;
    std::size_t m_nTaken = 0;
    bool m_bEnded = false;
    std::optional<int> m_nStatus;
};

// Runs a command through the shell with the environment added, and returns
// its standard output.
std::string RunCommand(const std::string& command, const std::vector<std::string>& environment);
