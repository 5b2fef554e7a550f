/*
 * Opens the Qt dialog that belongs to each kind of record and answers true when it closes with OK.
 */
#include "dialogs/properties/qt_properties_dialogs.h"

#include "dialogs/properties/arpeggio_properties_qt.h"
#include "dialogs/properties/note_properties_qt.h"
#include "dialogs/properties/object_properties_qt.h"
#include "dialogs/properties/trill_properties_qt.h"

#include <QApplication>

namespace
{

// The record type is deduced from the argument; only the dialog class is named. exec() blocks
// until the dialog closes, so the dialog can live on the stack while it refers to the caller's
// record. With no active window the parent is null.
template <class Dialog, class Record> bool run(Record& record)
{
    Dialog dialog(record, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool CQtPropertiesDialogs::RunObjectProperties(ObjectPropertiesDlg& dialog)
{
    return run<CObjectPropertiesDlg>(dialog);
}

bool CQtPropertiesDialogs::RunNoteProperties(CStemPropDlgModel& dialog)
{
    return run<CStemPropDlg>(dialog);
}

bool CQtPropertiesDialogs::RunTrillProperties(TrillPropDlg& dialog)
{
    return run<CTrillPropDlg>(dialog);
}

bool CQtPropertiesDialogs::RunArpeggioProperties(ArpeggioPropDlg& dialog)
{
    return run<CArpeggioPropDlg>(dialog);
}

bool CQtPropertiesDialogs::RunRhythmicGroups(int& divisions, int& value)
{
    // Calling an empty std::function throws, so it is tested first; without one the answer is
    // false, the same as Cancel.
    return m_fnRatio && m_fnRatio(divisions, value);
}
