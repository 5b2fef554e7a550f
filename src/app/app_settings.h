#pragma once
// The program's persistent options in memory: the byte blocks and the paths
// read from the settings store once at start and written back once the start
// has painted its window (so that a killed program still counts its start)
// and again at exit.
//
// The blocks and strings are global; the parts of the program that own a
// field read and change it directly, on the UI thread, and a change is stored
// at the next of those writes.

#include "app/settings_blocks.h"
#include "platform/service_slot.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

extern ApplicationBlock g_AppBlock;
extern ImageDocumentBlock g_ImageDocBlock;
extern ImageViewBlock g_ImageViewBlock;
extern VovViewBlock g_VovViewBlock;
extern ScannerBlock g_ScannerBlock;
extern MidiViewBlock g_MidiViewBlock;
extern DrumSetBlock g_DrumSetBlock;
extern TranspBlock g_TranspBlock;

// The paths of the settings (UTF-8).
extern std::string g_strAutoSaveFile;      // 23, the auto-save file
extern std::string g_strLastAutoSavedFile; // 74, for crash recovery
extern std::string g_strInstrNamesFile;    // 94
extern std::string g_strDirSaveEMF;        // 93, folder of score files
extern std::string g_strDirSaveMIDI;       // 108
extern std::string g_strDirSaveImage;      // 109
extern std::string g_strDirRecog;          // 164
extern std::string g_strDirManual;         // 63005
extern std::string g_strProgramFolder;     // the folder of the program file

// Fills every block and path from the store, defaults first (see the .cpp
// for the order and the fix-ups). When the settings file could not be read
// (settings_store.h), says so in a message naming the file and the reason;
// the program goes on with the defaults. Called once at start.
void LoadSettings();

// Adds the whole seconds from `countedTick` to `nowTick` to the running time
// and moves `countedTick` on by as many seconds, then writes every block and
// path back, with "INIVersion" 93, in one write of the settings file. A run
// saved more than once (after its first paint, at exit) so counts each
// second once; the part of a second left counts at the next save. Ticks are
// milliseconds of GetTickCount32; the difference is taken in unsigned
// arithmetic, so a tick counter that wrapped during the run still counts
// right. False when the file could not be written.
bool SaveSettings(std::uint32_t& countedTick, std::uint32_t nowTick);

// Milliseconds of a monotonic clock, cut to 32 bits.
std::uint32_t GetTickCount32();

// Wipes every stored setting when the stored "INIVersion" is neither 0 nor 93,
// or when `forceWipe` is set (Shift and Ctrl held at start). Returns whether
// it wiped: a settings file that was refused is left as it is. Called at
// start before LoadSettings.
bool ResetStaleSettings(bool forceWipe);

// View > Reset Warnings: shows every question and notice again.
void OnResetWarnings();

// The Part Linking byte of the VOVDocument block, zero-extended.
int GetPartLinkingOption();

// The auto-save path with its leading placeholder filled: a stored path that
// begins with '%' has that '%' and the one character after it (a whole UTF-8
// character, never part of one) replaced by `folder` (which ends with a
// separator); the rest, '%' signs included, is kept as it stands. Any other
// path is returned unchanged.
std::string ExpandAutoSavePath(const std::string& stored, const std::string& folder);

// The folder the default auto-save file goes to: the user's state folder
// ($XDG_STATE_HOME, by default ~/.local/state) under the organisation and the
// application name, with a trailing '/'. It outlives a reboot, so crash
// recovery does too.
std::string AutoSaveFolder();

// The folder of a path: everything before its last separator ('/' or '\'),
// or the whole path when it has none.
std::string FolderOfPath(const std::string& path);

// Hooks of the subsystems that own the default drum set and the default
// transposition settings: the loader calls the first with the DrumSet block
// when its first byte is 0xFF, and the second when the Transp block asks for
// the defaults. Without a hook the block stays as loaded.
using DefaultDrumSetFiller = std::function<void(std::span<std::uint8_t, 25>)>;
using DefaultTransposeApplier = std::function<void()>;
void SetDefaultDrumSetFiller(DefaultDrumSetFiller filler);
void SetDefaultTransposeApplier(DefaultTransposeApplier applier);
platform::CServiceSlot<DefaultDrumSetFiller>& DefaultDrumSetFillerSlot();
platform::CServiceSlot<DefaultTransposeApplier>& DefaultTransposeApplierSlot();
