/*
 * Each request is recorded before an answer is looked up, so the record is complete even after the
 * script runs out, and both kinds of question draw on one answer queue in call order.
 */
#include "scripted_dialogs.h"

std::optional<FileDialogAnswer> ScriptedDialogs::ChooseFiles(const FileDialogRequest& request)
{
    m_aRequests.push_back(request);
    if (m_aFileAnswers.empty())
        return std::nullopt;
    std::optional<FileDialogAnswer> answer = std::move(m_aFileAnswers.front());
    m_aFileAnswers.pop_front();
    return answer;
}

int ScriptedDialogs::AskWithCheckBox(const std::string& text, int checkTextId, bool& checked)
{
    m_aQuestions.push_back({text, checkTextId, 0});
    // With nothing scripted, `checked` keeps the caller's value.
    if (m_aAnswers.empty())
        return 1;
    const Answer answer = m_aAnswers.front();
    m_aAnswers.pop_front();
    checked = answer.tick;
    return answer.answer;
}

int ScriptedDialogs::AskTwoButtons(int captionId, const std::string& text, int /*button1Id*/,
                                   int /*button2Id*/)
{
    m_aQuestions.push_back({text, 0, captionId});
    if (m_aAnswers.empty())
        return 7;
    // The scripted tick is dropped: this question has no check box.
    const Answer answer = m_aAnswers.front();
    m_aAnswers.pop_front();
    return answer.answer;
}

std::optional<std::string> ScriptedDialogs::BrowseForFolder(int /*titleId*/,
                                                            const std::string& /*start*/)
{
    // Neither recorded nor scripted; queued file answers stay unused.
    return std::nullopt;
}
