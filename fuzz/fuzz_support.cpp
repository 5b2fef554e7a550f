/*
 * Lets fuzz targets run without user dialogs and hand bytes to readers that take a path, by
 * copying them into an anonymous memory file reached through /proc/self/fd.
 */
#include "fuzz_support.h"

#include "app/process_services.h"
#include "platform/message_box.h"

#include <sys/mman.h>
#include <unistd.h>

namespace
{

struct SilentMessageBox : platform::IMessageBox {
    platform::MsgAnswer Show(const platform::Message& message) override
    {
        return platform::FirstButtonAnswer(message.buttons);
    }
};

} // namespace

void PrepareFuzzing()
{
    static SilentMessageBox box;
    static const bool prepared = [] {
        ProcessServices services;
        services.pMessageBox = &box;
        InstallProcessServices(services);
        return true;
    }();
    (void)prepared;
}

CMemoryInput::CMemoryInput(const std::uint8_t* data, std::size_t size)
{
    m_nFd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (m_nFd < 0)
        return;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_nFd, data + done, size - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
    // Set only after the last byte is written, so a failed create or write leaves the path empty.
    // Opening it starts at offset zero, not where the writes ended.
    m_strPath = "/proc/self/fd/" + std::to_string(m_nFd);
}

CMemoryInput::~CMemoryInput()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}
