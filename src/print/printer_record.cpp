#include "print/printer_record.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrinter>

#include <memory>

namespace
{

std::unique_ptr<QPrinter>& record()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The printer goes with the application, while the print system it holds
// is still there.
void dropRecord()
{
    record().reset();
}

} // namespace

QPrinter& SharedPrinter()
{
    std::unique_ptr<QPrinter>& printer = record();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        qAddPostRoutine(dropRecord);
    }
    return *printer;
}

bool RunPrintSetup(QWidget* parent)
{
    QPageSetupDialog dialog(&SharedPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}
