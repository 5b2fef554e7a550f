#pragma once
// The "Part Name" dialog (160): the name of the score part that the pages of
// a recognition run open, asked before the run begins while the application
// asks for part names. One text field, at most 64 characters.

#include <QDialog>
#include <string>

class QLineEdit;

class CPartNameDlg : public QDialog
{
public:
    explicit CPartNameDlg(QWidget* parent);

    void SetName(const std::string& name);
    std::string Name() const;

private:
    QLineEdit* m_pName;
};
