#pragma once
// The questions the application asks the user beyond plain messages: file
// choosers, the confirmation with a check box, the two-button question of
// the scan and the folder browser. The program answers them with its
// windows; tests answer them by script.

#include "app/file_filters.h"

#include <optional>
#include <string>
#include <vector>

struct FileDialogRequest {
    bool bSave = false;     // a save dialog (asks before overwriting)
    bool bMultiple = false; // several files may be chosen (open dialogs)
    std::string title;      // empty: the dialog's own
    std::vector<FileFilter> filters;
    int nFilterIndex = 1;         // 1-based row preselected
    std::string defaultExtension; // without its dot; added to a bare name
    std::string folder;           // where the dialog starts; empty: its own
    std::string fileName;         // the name proposed
};

struct FileDialogAnswer {
    std::vector<std::string> files; // in the order the dialog lists them
    int nFilterIndex = 1;           // the row chosen
};

class IUserDialogs
{
public:
    virtual ~IUserDialogs() = default;
    // The files chosen; nothing when the user cancels.
    virtual std::optional<FileDialogAnswer> ChooseFiles(const FileDialogRequest& request) = 0;
    // An OK/Cancel question with the application title as caption and a
    // check box captioned by `checkTextId`, shown with `checked` and left
    // as the user set it. Returns 1 for OK, 2 for Cancel.
    virtual int AskWithCheckBox(const std::string& text, int checkTextId, bool& checked) = 0;
    // A question of two buttons captioned by string ids, with a warning
    // icon. Returns 6 for the first button, 7 for the second.
    virtual int AskTwoButtons(int captionId, const std::string& text, int button1Id,
                              int button2Id) = 0;
    // A folder chosen in a browser titled by `titleId`, starting at `start`;
    // nothing when the user cancels.
    virtual std::optional<std::string> BrowseForFolder(int titleId, const std::string& start) = 0;
};
