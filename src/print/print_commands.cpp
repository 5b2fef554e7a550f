/*
 * Runs one print or PDF command on a view, with dialogs and a printing object that live only for
 * that call. Any id other than ID_SAVE_AS_PDF is treated as Print.
 */
#include "print/print_commands.h"

#include "print/qt_print_dialogs.h"
#include "print/score_printing.h"
#include "view/ui/emf_view.h"

#include <QApplication>
#include <filesystem>

namespace
{

bool shiftCtrlHeld()
{
    // Asks for the keys held at this moment, not those of the last event handled.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return (held & Qt::ShiftModifier) != 0 && (held & Qt::ControlModifier) != 0;
}

} // namespace

std::string SuggestedPdfName(const std::string& scorePath)
{
    if (scorePath.empty())
        return "Untitled.pdf";
    // Only the last extension is replaced and the folder stays: "a/b.c.x" gives "a/b.c.pdf".
    return std::filesystem::path(scorePath).replace_extension(".pdf").string();
}

void RunPrintCommand(int id, CEMFDoc& document, CEMFView& view, const std::string& scorePath,
                     const std::string& title)
{
    CQtPrintDialogs dialogs(&view);
    CScorePrinting printing(document, view.Staves(), view.PageView().m_nCursor, dialogs, title);
    if (id == ID_SAVE_AS_PDF) {
        printing.OnSaveAsPdf(SuggestedPdfName(scorePath));
        return;
    }
    const bool preview = shiftCtrlHeld();
    if (preview)
        QApplication::beep();
    printing.OnFilePrint(preview);
}
