#pragma once
// The program's properties dialogs behind IPropertiesDialogs: each record
// is shown in its Qt dialog over the active window. The Rhythmic Groups
// ratio goes to the tool parameter dialog the program hands in.

#include "dialogs/properties_dialogs.h"

#include <functional>

class CQtPropertiesDialogs : public IPropertiesDialogs
{
public:
    using RatioDialog = std::function<bool(int& divisions, int& value)>;
    explicit CQtPropertiesDialogs(RatioDialog ratio) : m_fnRatio(std::move(ratio)) {}

    bool RunObjectProperties(ObjectPropertiesDlg& dialog) override;
    bool RunNoteProperties(CStemPropDlgModel& dialog) override;
    bool RunTrillProperties(TrillPropDlg& dialog) override;
    bool RunArpeggioProperties(ArpeggioPropDlg& dialog) override;
    bool RunRhythmicGroups(int& divisions, int& value) override;

private:
    RatioDialog m_fnRatio;
};
