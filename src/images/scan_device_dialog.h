#pragma once
// The scanner's own settings dialog, which the scanner's interface shows
// before a scan: one control for each setting of the device's (a check box
// for a switch, a spin box for a number, a list for a choice or for a number
// from a list, a line for free text) under the device's headings. Every
// change goes to the device at once; since the device may then change other
// settings, or make them active or inactive, every control is brought back
// to what the device reads back, and a setting the device does not use now
// is hidden. "&Scan" scans, Cancel does not.

#include "platform/scan_source.h"

#include <QDialog>
#include <string>
#include <vector>

class QFormLayout;
class QLabel;

class CScanDeviceDlg : public QDialog
{
public:
    CScanDeviceDlg(platform::IScanSession& session, QWidget* parent);

    // The control of the setting `name` (named so, too), null when the
    // device has no such setting.
    QWidget* Control(const std::string& name) const;

private:
    struct Row {
        std::string name;
        QWidget* pControl;
        std::size_t nHeading; // index into m_Headings
    };
    void addRow(const platform::ScanDeviceSetting& setting, std::size_t heading);
    // Hands a control's new value to the device, then shows what it took.
    void apply(const std::string& name, const std::string& value);
    // Every control from the device's present settings.
    void refresh();

    platform::IScanSession& m_Session;
    QFormLayout* m_pForm = nullptr;
    std::vector<QLabel*> m_Headings;
    std::vector<Row> m_Rows;
};
