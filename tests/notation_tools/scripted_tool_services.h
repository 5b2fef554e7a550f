#pragma once
// The services of the symbol tools answered by script: a Tempo dialog that
// ends with OK or Cancel (or cannot make its record) and, on OK, leaves the
// scripted beat and tempo in its record; and counts of the notices given.

#include "store/tagged_cursors.h"
#include "notation_tools/tool_services.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct TempoScript {
    bool ok = true;
    bool hasRecord = true;
    std::uint8_t noteValue = 4;
    std::uint8_t dots = 0;
    std::int16_t tempo = 96;
};

class CScriptedTempoDialog : public ITempoDialog
{
public:
    CScriptedTempoDialog(const TempoScript& script, std::vector<std::vector<std::uint8_t>>& shown)
        : m_Script(script), m_Shown(shown)
    {
        if (script.hasRecord)
            m_Record.CreateDetached();
    }
    CTempoMarkCursor* Record() override { return m_Script.hasRecord ? &m_Record : nullptr; }
    bool DoModal() override
    {
        std::uint8_t* record = m_Record.GetObject();
        m_Shown.emplace_back(record + 16, record + 20);
        if (!m_Script.ok)
            return false;
        record[16] = m_Script.noteValue;
        record[17] = m_Script.dots;
        std::memcpy(record + 18, &m_Script.tempo, 2);
        return true;
    }

private:
    TempoScript m_Script;
    std::vector<std::vector<std::uint8_t>>& m_Shown;
    CTempoMarkCursor m_Record;
};

class CScriptedToolServices : public IToolServices
{
public:
    std::unique_ptr<ITempoDialog> CreateTempoDialog() override
    {
        return std::make_unique<CScriptedTempoDialog>(m_Script, m_aShown);
    }
    void ShowTempoControllerNotice() override { ++m_nTempoNotices; }
    void RefreshVelocityCurves() override { ++m_nCurveRefreshes; }

    TempoScript m_Script;
    // The beat and tempo bytes each dialog showed when it opened.
    std::vector<std::vector<std::uint8_t>> m_aShown;
    int m_nTempoNotices = 0;
    int m_nCurveRefreshes = 0;
};
