#pragma once
// The user's questions of the application on the screen: Qt's file dialogs,
// the program's message box and a folder browser.

#include "app/user_dialogs.h"

class CQtUserDialogs : public IUserDialogs
{
public:
    std::optional<FileDialogAnswer> ChooseFiles(const FileDialogRequest& request) override;
    int AskWithCheckBox(const std::string& text, int checkTextId, bool& checked) override;
    int AskTwoButtons(int captionId, const std::string& text, int button1Id,
                      int button2Id) override;
    std::optional<std::string> BrowseForFolder(int titleId, const std::string& start) override;
};

// A filter row as Qt's file dialog shows it: "name (patterns)", the
// patterns separated by blanks; a name that already ends with its patterns
// in parentheses is kept as it is.
std::string QtNameFilter(const FileFilter& filter);
