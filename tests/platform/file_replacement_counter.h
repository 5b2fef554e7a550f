#pragma once
// Counts the times a file is put in place as the file system reports them: a
// file renamed or linked in under its name (the way the settings store and
// every save write). Linux only, through inotify.

#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

class FileReplacementCounter
{
public:
    explicit FileReplacementCounter(const std::filesystem::path& file)
        : m_nFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_strName(file.filename().string())
    {
        if (m_nFd >= 0 &&
            ::inotify_add_watch(m_nFd, file.parent_path().c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
            ::close(m_nFd);
            m_nFd = -1;
        }
    }
    ~FileReplacementCounter()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    FileReplacementCounter(const FileReplacementCounter&) = delete;
    FileReplacementCounter& operator=(const FileReplacementCounter&) = delete;

    bool IsWatching() const { return m_nFd >= 0; }

    // The replacements seen since the counter was made.
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_nFd, buffer, sizeof buffer);
            if (length <= 0)
                return m_nCount;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_strName == event->name)
                    ++m_nCount;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_nFd;
    std::string m_strName;
    int m_nCount = 0;
};
