// Scans from devices that announce and send what no real scanner should,
// through the program's own acquisition over SANE: a fake backend
// (hostile_sane_backend.cpp) loaded by SANE's dll backend in a private
// configuration. Each page is refused with its reason before it can take the
// memory, and the program goes on.

#include "images/image_files.h"
#include "images/scan_acquire.h"
#include "platform/sane_scan_source.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{

// The private configuration: dll.conf names only the hostile backend, found
// in the folder the build put it in. Installed once per process, as the
// library reads it once.
class HostileBackend
{
public:
    static HostileBackend& Install()
    {
        static HostileBackend backend;
        return backend;
    }
    int Reads() const { return m_reads(); }
    void Reset() const { m_reset(); }
    void WaitForReads(int count) const { m_waitForReads(count); }

    HostileBackend(const HostileBackend&) = delete;
    HostileBackend& operator=(const HostileBackend&) = delete;

private:
    HostileBackend()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("orvanta-hostile-sane-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
        std::ofstream{m_folder / "dll.conf"} << "hostile\n";
        ::setenv("SANE_CONFIG_DIR", m_folder.c_str(), 1);
        ::setenv("LD_LIBRARY_PATH", ORVANTA_HOSTILE_SANE_FOLDER, 1);
        // The same library the dll backend loads: the counters are its.
        void* library = ::dlopen(ORVANTA_HOSTILE_SANE_FOLDER "/libsane-hostile.so.1",
                                 RTLD_NOW | RTLD_NODELETE);
        EXPECT_NE(library, nullptr) << ::dlerror();
        m_reads = reinterpret_cast<int (*)()>(::dlsym(library, "hostile_sane_reads"));
        m_reset = reinterpret_cast<void (*)()>(::dlsym(library, "hostile_sane_reset"));
        m_waitForReads =
            reinterpret_cast<void (*)(int)>(::dlsym(library, "hostile_sane_wait_for_reads"));
    }
    ~HostileBackend()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
    int (*m_reads)() = nullptr;
    void (*m_reset)() = nullptr;
    void (*m_waitForReads)(int) = nullptr;
};

// The SANE source installed with `device` chosen.
class HostileScanner
{
public:
    explicit HostileScanner(const std::string& device)
    {
        HostileBackend::Install().Reset();
        SetScanSource(&m_Source);
        SetScanDeviceName("hostile:" + device);
        ImgClearRequests();
    }
    ~HostileScanner()
    {
        SetScanSource(nullptr);
        SetScanDeviceName({});
    }
    HostileScanner(const HostileScanner&) = delete;
    HostileScanner& operator=(const HostileScanner&) = delete;

private:
    platform::CSaneScanSource m_Source{{}};
};

// A wait that presses Cancel once the device has sent its first bytes.
class CancelWhileReading : public CBlockingScanWait
{
public:
    void Wait(const std::function<void()>& cancel) override
    {
        HostileBackend::Install().WaitForReads(1);
        cancel();
        m_nReadsAtCancel = HostileBackend::Install().Reads();
        CBlockingScanWait::Wait(cancel);
    }
    // The device's reads counted as Cancel returned.
    int m_nReadsAtCancel = 0;
};

} // namespace

TEST(HostileScanDevice, PagesPastTheLimitsAreRefusedWithTheirReason)
{
    struct Row {
        const char* device;
        int result;
        const char* reason; // part of ImgAcquireError
    };
    const Row rows[] = {
        {"plain", 0, ""},
        {"tall", -1, "a page of 100 x 2147483647 pixels, more than 32767 on a side"},
        {"wide", -1, "a page of 2147483647 x 10 pixels, more than 32767 on a side"},
        {"heavy", -1, "a page of 10 rows of 1073741824 bytes, more than 2048 MiB"},
        {"endless", -1, "a page of more than 32767 rows of 100 bytes"},
    };
    for (const Row& row : rows) {
        HostileScanner scanner{row.device};
        CBlockingScanWait wait;
        ImageHandle handle;
        EXPECT_EQ(ImgAcquire(wait, false, &handle, true), row.result) << row.device;
        EXPECT_NE(ImgAcquireError().find(row.reason), std::string::npos)
            << row.device << ": " << ImgAcquireError();
        EXPECT_EQ(handle == nullptr, row.result != 0) << row.device;
    }
}

TEST(HostileScanDevice, ADeviceThatSendsOnAfterCancelIsStoppedAtOnce)
{
    HostileScanner scanner{"deaf"};
    CancelWhileReading wait;
    ImageHandle handle;
    EXPECT_EQ(ImgAcquire(wait, false, &handle, true), -1);
    EXPECT_EQ(ImgAcquireError(), "") << "a cancelled scan is no failure";
    EXPECT_EQ(handle, nullptr);
    // However far the reading got before Cancel (that depends on how the
    // two threads are scheduled), at most a read or two that were under way
    // finish after it; the page of 32767 x 32767 pixels would have taken
    // 16384 reads.
    EXPECT_LE(HostileBackend::Install().Reads(), wait.m_nReadsAtCancel + 2);
    EXPECT_LT(HostileBackend::Install().Reads(), 16384);
}
