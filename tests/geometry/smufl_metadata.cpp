/*
 * Reads the glyph names and the font metadata once, on the first lookup, and answers from the
 * objects kept. Every lookup goes through Smufl(), so a missing file fails the test that asks
 * first; later ones just find its entries empty.
 */
#include "smufl_metadata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace
{

QJsonObject readJson(const char* path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing " << path;
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<char32_t> codePointOf(const QJsonObject& entries, const QString& name)
{
    const QJsonValue entry = entries.value(name);
    if (!entry.isObject())
        return std::nullopt;
    const QString code = entry.toObject().value(QStringLiteral("codepoint")).toString();
    bool ok = false;
    // mid(2) drops the "U+", so "U+E050" is parsed as hex E050; a missing or malformed code clears
    // ok and gives nothing.
    const uint value = code.mid(2).toUInt(&ok, 16);
    return ok ? std::optional<char32_t>(value) : std::nullopt;
}

} // namespace

const SmuflFiles& Smufl()
{
    static const SmuflFiles files = [] {
        SmuflFiles read;
        read.m_GlyphNames = readJson(ORVANTA_FIXTURES_DIR "/smufl/glyphnames.json");
        const QJsonObject metadata = readJson(ORVANTA_MUSIC_FONT_METADATA);
        read.m_Boxes = metadata.value(QStringLiteral("glyphBBoxes")).toObject();
        read.m_OptionalGlyphs = metadata.value(QStringLiteral("optionalGlyphs")).toObject();
        return read;
    }();
    return files;
}

std::optional<char32_t> SmuflCodePoint(const QString& name)
{
    if (auto standard = codePointOf(Smufl().m_GlyphNames, name))
        return standard;
    return codePointOf(Smufl().m_OptionalGlyphs, name);
}

std::optional<QRectF> SmuflBox(const QString& name)
{
    const QJsonObject box = Smufl().m_Boxes.value(name).toObject();
    const QJsonArray ne = box.value(QStringLiteral("bBoxNE")).toArray();
    const QJsonArray sw = box.value(QStringLiteral("bBoxSW")).toArray();
    // An unknown name ends up here too, with two empty arrays.
    if (ne.size() != 2 || sw.size() != 2)
        return std::nullopt;
    // The south-west corner has the smaller x and y, so top() is the glyph's lowest edge and the
    // height stays positive.
    return QRectF(QPointF(sw[0].toDouble(), sw[1].toDouble()),
                  QPointF(ne[0].toDouble(), ne[1].toDouble()));
}
