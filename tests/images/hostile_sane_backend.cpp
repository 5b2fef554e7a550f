// A SANE backend ("hostile") whose devices announce and send what no real
// scanner should: pages taller or wider than any image, rows of a gigabyte,
// pages that never end, a device that goes on sending after it was
// cancelled. SANE's dll backend loads it by name from LD_LIBRARY_PATH when
// dll.conf lists "hostile" (scan_hostile_device_test.cpp). It also counts
// the reads, so that a test can wait for a transfer to be under way.

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>

namespace
{

struct Device {
    SANE_Device info;
    SANE_Parameters parameters;
    // Sends bytes for ever instead of the page announced.
    bool bEndless;
    // Goes on sending after sane_cancel.
    bool bDeaf;
};

Device g_devices[] = {
    {{"tall", "Hostile", "2^31-1 rows", "virtual device"},
     {SANE_FRAME_GRAY, SANE_TRUE, 100, 100, 0x7FFFFFFF, 8}, false, false},
    {{"wide", "Hostile", "2^31-1 pixels a row", "virtual device"},
     {SANE_FRAME_GRAY, SANE_TRUE, 0x10000000, 0x7FFFFFFF, 10, 1}, false, false},
    {{"heavy", "Hostile", "rows of a gigabyte", "virtual device"},
     {SANE_FRAME_GRAY, SANE_TRUE, 0x40000000, 1000, 10, 8}, false, false},
    {{"endless", "Hostile", "a page that never ends", "virtual device"},
     {SANE_FRAME_GRAY, SANE_TRUE, 100, 100, -1, 8}, true, false},
    {{"deaf", "Hostile", "sends on after Cancel", "virtual device"},
     {SANE_FRAME_GRAY, SANE_TRUE, 32767, 32767, -1, 8}, true, true},
    {{"plain", "Hostile", "a page of 3 x 2 pixels", "virtual device"},
     {SANE_FRAME_GRAY, SANE_TRUE, 3, 3, 2, 8}, false, false},
};
const SANE_Device* g_list[] = {&g_devices[0].info, &g_devices[1].info, &g_devices[2].info,
                               &g_devices[3].info, &g_devices[4].info, &g_devices[5].info,
                               nullptr};

// The one option every device has: how many there are.
const SANE_Option_Descriptor g_optionCount = {
    SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT,
    SANE_UNIT_NONE,        sizeof(SANE_Word),      SANE_CAP_SOFT_DETECT,  SANE_CONSTRAINT_NONE,
    {nullptr}};

struct Session {
    const Device* pDevice = nullptr;
    long long nSent = 0;
    std::atomic<bool> bCancelled{false};
};

std::mutex g_mutex;
std::condition_variable g_read;
int g_nReads = 0;

} // namespace

extern "C" {

// The reads since the last call of hostile_sane_reset.
int hostile_sane_reads()
{
    std::lock_guard lock{g_mutex};
    return g_nReads;
}

void hostile_sane_reset()
{
    std::lock_guard lock{g_mutex};
    g_nReads = 0;
}

// Blocks until `count` reads have been made.
void hostile_sane_wait_for_reads(int count)
{
    std::unique_lock lock{g_mutex};
    g_read.wait(lock, [count] { return g_nReads >= count; });
}

SANE_Status sane_hostile_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version != nullptr)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_hostile_exit() {}

SANE_Status sane_hostile_get_devices(const SANE_Device*** list, SANE_Bool)
{
    *list = g_list;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_hostile_open(SANE_String_Const name, SANE_Handle* handle)
{
    for (const Device& device : g_devices)
        if (name == nullptr || *name == '\0' || std::string_view{name} == device.info.name) {
            *handle = new Session{&device};
            return SANE_STATUS_GOOD;
        }
    return SANE_STATUS_INVAL;
}

void sane_hostile_close(SANE_Handle handle)
{
    delete static_cast<Session*>(handle);
}

const SANE_Option_Descriptor* sane_hostile_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &g_optionCount : nullptr;
}

SANE_Status sane_hostile_control_option(SANE_Handle, SANE_Int option, SANE_Action action,
                                        void* value, SANE_Int* info)
{
    if (info != nullptr)
        *info = 0;
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_hostile_get_parameters(SANE_Handle handle, SANE_Parameters* parameters)
{
    *parameters = static_cast<Session*>(handle)->pDevice->parameters;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_hostile_start(SANE_Handle handle)
{
    auto* session = static_cast<Session*>(handle);
    session->nSent = 0;
    session->bCancelled = false;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_hostile_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                              SANE_Int* length)
{
    auto* session = static_cast<Session*>(handle);
    const Device& device = *session->pDevice;
    *length = 0;
    {
        std::lock_guard lock{g_mutex};
        ++g_nReads;
    }
    g_read.notify_all();
    if (session->bCancelled && !device.bDeaf)
        return SANE_STATUS_CANCELLED;
    long long left = maxLength;
    if (!device.bEndless) {
        left = static_cast<long long>(device.parameters.bytes_per_line) *
                   device.parameters.lines -
               session->nSent;
        if (left <= 0)
            return SANE_STATUS_EOF;
        if (left > maxLength)
            left = maxLength;
    }
    std::memset(data, 0x80, static_cast<std::size_t>(left));
    *length = static_cast<SANE_Int>(left);
    session->nSent += left;
    return SANE_STATUS_GOOD;
}

void sane_hostile_cancel(SANE_Handle handle)
{
    static_cast<Session*>(handle)->bCancelled = true;
}

SANE_Status sane_hostile_set_io_mode(SANE_Handle, SANE_Bool blocking)
{
    return blocking ? SANE_STATUS_GOOD : SANE_STATUS_UNSUPPORTED;
}

SANE_Status sane_hostile_get_select_fd(SANE_Handle, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}

} // extern "C"
