#pragma once
// The question "save as which file, in which format": a MIDI document asks
// it through this interface, the user interface answers with a file dialog
// (qt_save_file_dialog.h) and tests with a script.

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SaveFileRequest {
    std::string strTitle;
    // (text, pattern) in the order the list shows them.
    std::vector<std::pair<std::string, std::string>> aFilters;
    // The filter chosen at first, from 1.
    int nFilterIndex = 1;
    // The name proposed, without folder or extension.
    std::string strFileName;
    // The folder the dialog opens in; empty for the dialog's own choice.
    std::string strFolder;
};

struct SaveFileChoice {
    std::string strPath;
    // The filter chosen, from 1.
    int nFilterIndex = 1;
};

class ISaveFileDialog
{
public:
    virtual ~ISaveFileDialog() = default;
    // Nothing when the user cancelled. A file chosen that exists has been
    // confirmed for replacing.
    virtual std::optional<SaveFileChoice> Ask(const SaveFileRequest& request) = 0;
};
