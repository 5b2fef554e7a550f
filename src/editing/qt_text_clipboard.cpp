#include "qt_text_clipboard.h"

#include "platform/text_codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool CQtTextClipboard::SetText(std::string_view text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(QString::fromStdString(Cp1252ToUtf8(text)));
    return true;
}

std::optional<std::string> CQtTextClipboard::GetText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    return Utf8ToCp1252(data->text().toStdString());
}
