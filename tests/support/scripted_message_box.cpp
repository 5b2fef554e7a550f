/*
 * Show logs the message first, then takes the oldest scripted answer; the destructor puts back the
 * box that the constructor displaced.
 */
#include "scripted_message_box.h"

ScriptedMessageBox::ScriptedMessageBox() : m_pPrevious(platform::SetMessageBox(this)) {}

ScriptedMessageBox::~ScriptedMessageBox()
{
    platform::SetMessageBox(m_pPrevious);
}

platform::MsgAnswer ScriptedMessageBox::Show(const platform::Message& message)
{
    m_calls.push_back(message);
    if (m_answers.empty())
        return platform::FirstButtonAnswer(message.buttons);
    const platform::MsgAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
