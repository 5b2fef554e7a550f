#pragma once
// The print dialogs over Qt: the Print dialog (CPrintScopeDlg), Qt's print
// dialog and print preview, and a save chooser for PDF files.

#include "print/print_dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// "Print": whether the current score part or every score part is printed.
class CPrintScopeDlg : public QDialog
{
public:
    explicit CPrintScopeDlg(QWidget* parent = nullptr);
    // kPrintCurrentPart or kPrintAllParts.
    int Scope() const;
    void SetScope(int scope);

private:
    QComboBox* m_pScope;
};

// "Print Driver": the program's driver or the system's, and "Do not show
// again".
class CPrintDriverDlg : public QDialog
{
public:
    explicit CPrintDriverDlg(QWidget* parent = nullptr);
    PrintDriverChoice GetChoice() const;
    void SetDriver(int driver);

private:
    QRadioButton* m_pOwn;
    QRadioButton* m_pSystem;
    QCheckBox* m_pDoNotShow;
};

// The printing-status window: the job's document and printer, the page
// being printed and Cancel. The main window waits while it shows.
class CPrintStatusDlg : public QDialog, public IPrintStatus
{
public:
    CPrintStatusDlg(const std::string& document, const std::string& printer, QWidget* parent);
    void SetPage(int page) override;
    bool IsCancelled() const override { return m_bCancelled; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    QLabel* m_pPage;
    QPushButton* m_pCancel;
    bool m_bCancelled = false;
};

class CQtPrintDialogs : public IPrintDialogs
{
public:
    explicit CQtPrintDialogs(QWidget* parent) : m_pParent(parent) {}

    std::optional<int> ChoosePrintScope() override;
    bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, int& from, int& to) override;
    std::optional<std::string> ChoosePdfFile(const std::string& suggestion) override;
    void ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    std::optional<PrintDriverChoice> ChoosePrintDriver(int driver) override;
    std::unique_ptr<IPrintStatus> ShowPrintStatus(const std::string& document,
                                                  const std::string& printer) override;

private:
    QWidget* m_pParent;
};
