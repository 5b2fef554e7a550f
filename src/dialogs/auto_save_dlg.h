#pragma once
// Options > Auto Save...: the auto-save rule (every N minutes, every N
// changes, whichever comes first, or never) and the file the backups are
// numbered from. The dialog edits a plain record; the values are stored
// only when each lies in its range.

#include "vovdoc/auto_save.h"

#include <string>

struct AutoSaveOptions {
    AutoSaveRule m_Rule;
    std::string m_strPath;
};

// The ranges the dialog keeps to.
inline constexpr int kAutoSaveMinMinutes = 1;
inline constexpr int kAutoSaveMaxMinutes = 60;
inline constexpr int kAutoSaveMinActions = 5;
inline constexpr int kAutoSaveMaxActions = 5000;
inline constexpr std::size_t kAutoSaveMaxPath = 260;

// The stored rule ("VOVDocument" words 0 and 2, byte 8) and file.
AutoSaveOptions LoadAutoSaveOptions();

// The first value out of its range, in the dialog's order.
enum class AutoSaveField { None, Minutes, Actions, Path };
AutoSaveField CheckAutoSaveOptions(const AutoSaveOptions& options);

// The Auto Save Options dialog over the record; true for OK.
class IAutoSaveDialog
{
public:
    virtual ~IAutoSaveDialog() = default;
    virtual bool DoModal(AutoSaveOptions& options) = 0;
};

// Shows the dialog with the stored values; OK stores them when every value
// is in range. 1 when stored, else 0.
int OnAutoSaveOptions(IAutoSaveDialog& dialog);
