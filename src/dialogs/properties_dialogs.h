#pragma once
// The dialogs that Properties mode opens on a clicked record, each over its
// plain record: the two-value dialog of hairpins, dynamics, tempo words,
// slurs and the tempo and crescendo lines; Note Properties on a stem; Trill
// Properties; Arpeggio properties; and the Rhythmic Groups ratio of a
// tuplet. Each answers true for OK. Until the program installs its windows
// every one answers Cancel, so a Properties click changes nothing; tests
// answer them by script.

#include "platform/service_slot.h"

class CStemPropDlgModel;
struct ArpeggioPropDlg;
struct ObjectPropertiesDlg;
struct TrillPropDlg;

class IPropertiesDialogs
{
public:
    virtual ~IPropertiesDialogs() = default;
    virtual bool RunObjectProperties(ObjectPropertiesDlg& /*dialog*/) { return false; }
    virtual bool RunNoteProperties(CStemPropDlgModel& /*dialog*/) { return false; }
    virtual bool RunTrillProperties(TrillPropDlg& /*dialog*/) { return false; }
    virtual bool RunArpeggioProperties(ArpeggioPropDlg& /*dialog*/) { return false; }
    // Divisions and value of a tuplet, 1..64 each.
    virtual bool RunRhythmicGroups(int& /*divisions*/, int& /*value*/) { return false; }
};

// Installs the dialogs (not owned; null: the defaults) and returns the
// previous ones.
IPropertiesDialogs* SetPropertiesDialogs(IPropertiesDialogs* dialogs);
IPropertiesDialogs& PropertiesDialogs();
platform::CServiceSlot<IPropertiesDialogs*>& PropertiesDialogsSlot();
