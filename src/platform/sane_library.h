#pragma once
// SANE's library, opened by its shared name the first time a scan is asked
// for rather than linked: starting it loads every backend its configuration
// names, and most sessions never scan. Whether it is installed is told from
// its file alone, so the start-up's scanner check loads nothing.

#include <sane/sane.h>

#include <string>

namespace platform
{

// The entry points the program calls.
struct SaneEntries {
    decltype(&sane_init) init = nullptr;
    decltype(&sane_exit) exit = nullptr;
    decltype(&sane_get_devices) getDevices = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_close) close = nullptr;
    decltype(&sane_get_option_descriptor) getOptionDescriptor = nullptr;
    decltype(&sane_control_option) controlOption = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_get_parameters) getParameters = nullptr;
    decltype(&sane_read) read = nullptr;
    decltype(&sane_cancel) cancel = nullptr;
    decltype(&sane_strstatus) strstatus = nullptr;
};

// The installed library's entries, opened on the first call and kept for
// the rest of the process (a backend's reader thread may outlive its
// session); null when it cannot be used, with the reason in `error` when
// given.
const SaneEntries* SaneLibrary(std::string* error = nullptr);

// Whether the library's file is installed; nothing is loaded.
bool SaneLibraryPresent();

} // namespace platform
