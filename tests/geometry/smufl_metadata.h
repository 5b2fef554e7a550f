#pragma once
// The SMuFL standard's glyph names and the music font's own metadata, read
// from the files the standard and the font ship, for checking the glyph map
// against them rather than against itself.

#include <QJsonObject>
#include <QRectF>
#include <optional>

struct SmuflFiles {
    QJsonObject m_GlyphNames;      // name -> {codepoint "U+E050", ...}
    QJsonObject m_Boxes;           // name -> {bBoxNE, bBoxSW} in staff spaces
    QJsonObject m_OptionalGlyphs;  // the font's own glyphs: name -> {codepoint}
};

// Reads both files; empty objects (and a test failure) when one is missing.
const SmuflFiles& Smufl();

// The code point of a name: the standard's, else the font's optional glyph's.
std::optional<char32_t> SmuflCodePoint(const QString& name);

// The glyph's box in staff spaces, y upwards; nothing when the font gives
// none.
std::optional<QRectF> SmuflBox(const QString& name);
