#pragma once
// The program's one timer library: loaded at start, unloaded at exit (and by
// the guard against critical errors), reached by the MIDI side in between.

#include "platform/timer_library.h"

namespace platform
{

enum TimerStringId : int {
    kIdsTimerLibraryName = 1000, // "Vaviv3.dll"
    kIdsErrorLoadingFile = 1002, // "Error during loading file: %1"
};

// Makes the library from `setup` and starts its clock thread. Only a thread
// that cannot start fails it: then, with `report`, "Error during loading
// file: %1" (error icon, the system's reason below it) is shown, no library
// is loaded and 0 is returned. A library loaded before is unloaded first.
int LoadTimerDll(bool report, TimerLibrarySetup setup = {});
// Stops the clock, closes the outputs and frees the library; nothing when
// none is loaded.
void UnloadTimerDll();
// The loaded library; null when none is.
CTimerLibrary* GetTimerLibrary();

} // namespace platform
