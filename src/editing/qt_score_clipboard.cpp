#include "qt_score_clipboard.h"

#include "editops/score_clipboard_format.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace
{

const QMimeData* offered()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

} // namespace

bool CQtScoreClipboard::HasScoreBlock() const
{
    const QMimeData* data = offered();
    return data != nullptr && data->hasFormat(QString::fromLatin1(kScoreClipboardMimeType));
}

bool CQtScoreClipboard::SetScoreBlock(const std::uint8_t* data, std::size_t size)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || size > static_cast<std::size_t>(INT32_MAX))
        return false;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kScoreClipboardMimeType),
                  QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // The clipboard takes the data over.
    clipboard->setMimeData(mime.release());
    return true;
}

std::vector<std::uint8_t> CQtScoreClipboard::GetScoreBlock() const
{
    const QMimeData* data = offered();
    if (data == nullptr)
        return {};
    const QByteArray bytes = data->data(QString::fromLatin1(kScoreClipboardMimeType));
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size()};
}
