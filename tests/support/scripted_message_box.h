#pragma once
// A message box for tests: records every message and answers from a script
// (the first button once the script runs out). Installs itself while it lives.

#include "platform/message_box.h"

#include <deque>
#include <vector>

class ScriptedMessageBox : public platform::IMessageBox
{
public:
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    void Script(platform::MsgAnswer answer) { m_answers.push_back(answer); }
    platform::MsgAnswer Show(const platform::Message& message) override;

    const std::vector<platform::Message>& Calls() const { return m_calls; }

private:
    platform::IMessageBox* m_pPrevious;
    std::deque<platform::MsgAnswer> m_answers;
    std::vector<platform::Message> m_calls;
};
