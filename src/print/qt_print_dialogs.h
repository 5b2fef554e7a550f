#pragma once
// The print dialogs over Qt: the Print dialog (CPrintScopeDlg), Qt's print
// dialog and print preview, and a save chooser for PDF files.

#include "print/print_dialogs.h"

#include <QDialog>

class QComboBox;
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

class CQtPrintDialogs : public IPrintDialogs
{
public:
    explicit CQtPrintDialogs(QWidget* parent) : m_pParent(parent) {}

    std::optional<int> ChoosePrintScope() override;
    bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, int& from, int& to) override;
    std::optional<std::string> ChoosePdfFile(const std::string& suggestion) override;
    void ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;

private:
    QWidget* m_pParent;
};
