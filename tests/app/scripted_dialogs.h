#pragma once
// The application's questions answered by script: each file dialog takes
// the next scripted answer (cancelled once they run out) and each question
// the next scripted button; every request is recorded.

#include "app/user_dialogs.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedDialogs : public IUserDialogs
{
public:
    struct Question {
        std::string text;
        int checkTextId = 0;
        int captionId = 0;
    };

    // The next file dialog chooses these files with this filter row.
    void ChooseNext(std::vector<std::string> files, int filterIndex = 1)
    {
        m_aFileAnswers.push_back(FileDialogAnswer{std::move(files), filterIndex});
    }
    // The next file dialog is cancelled.
    void CancelNext() { m_aFileAnswers.push_back(std::nullopt); }
    // The next question gets `answer`; a question with a check box also
    // leaves it as `tick` says.
    void AnswerNext(int answer, bool tick = false) { m_aAnswers.push_back({answer, tick}); }

    std::optional<FileDialogAnswer> ChooseFiles(const FileDialogRequest& request) override;
    int AskWithCheckBox(const std::string& text, int checkTextId, bool& checked) override;
    int AskTwoButtons(int captionId, const std::string& text, int button1Id,
                      int button2Id) override;
    std::optional<std::string> BrowseForFolder(int titleId, const std::string& start) override;

    std::vector<FileDialogRequest> m_aRequests;
    std::vector<Question> m_aQuestions;

private:
    struct Answer {
        int answer;
        bool tick;
    };
    std::deque<std::optional<FileDialogAnswer>> m_aFileAnswers;
    std::deque<Answer> m_aAnswers;
};
