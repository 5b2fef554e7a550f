#pragma once
// About Help: what the help pages and the manual hold and where newer
// versions are found, with three links to the project's web pages. Shown
// before the help on help.

#include <QDialog>
#include <vector>

class CHyperlinkCtrl;

class CAboutHelpDlg : public QDialog
{
public:
    explicit CAboutHelpDlg(QWidget* parent = nullptr);
    const std::vector<CHyperlinkCtrl*>& Links() const { return m_apLinks; }

private:
    std::vector<CHyperlinkCtrl*> m_apLinks;
};
