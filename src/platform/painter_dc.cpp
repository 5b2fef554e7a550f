#include "painter_dc.h"

#include "platform/coverage_mask.h"
#include "platform/dib_image.h"
#include "platform/music_font_map.h"
#include "platform/music_font_registry.h"
#include "platform/pixel_rows.h"
#include "platform/shaped_texts.h"
#include "platform/surface_image.h"
#include "platform/text_codepage.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What has been measured in a text font.
struct PainterMeasuredText {
    // The widths of texts, in whole pixels.
    std::unordered_map<std::string, int> m_Widths;
    // Single characters; none for one the font lacks.
    std::map<unsigned char, std::optional<platform::GlyphMetrics>> m_Glyphs;
};

namespace
{

// Caches are dropped when they grow past these; a paint makes few fonts and
// uses few colours.
constexpr std::size_t kMaxRealisedFonts = 64;
constexpr std::size_t kMaxPreparedSizes = 16;
constexpr std::size_t kMaxImagesPerCharacter = 8;
// Widths of texts kept per font: a page's lyrics and words repeat.
constexpr std::size_t kMaxKeptWidths = 1024;
// Thousandths of a staff space to pixels: a space is a quarter of the em.
constexpr double kThousandthsPerEm = 4000.0;
// The face a context starts with, and its size in pixels.
constexpr const char* kStockFace = "DejaVu Sans";
constexpr int kStockHeight = -13;

// Saves the painter's state for the scope and puts it back; nothing for a
// null painter.
class CPainterState
{
public:
    explicit CPainterState(QPainter* painter) : m_pPainter(painter)
    {
        if (m_pPainter != nullptr)
            m_pPainter->save();
    }
    ~CPainterState()
    {
        if (m_pPainter != nullptr)
            m_pPainter->restore();
    }
    CPainterState(const CPainterState&) = delete;
    CPainterState& operator=(const CPainterState&) = delete;

private:
    QPainter* m_pPainter;
};

QColor toColour(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

QString fromCp1252(std::string_view text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

LogFont stockFont()
{
    LogFont font;
    font.lfHeight = kStockHeight;
    font.lfFaceName = kStockFace;
    return font;
}

// An ink box in pixels, y down from the baseline, as whole pixels: the
// black box and its top-left from the pen.
platform::GlyphMetrics boxMetrics(const QRectF& ink, qreal advance)
{
    platform::GlyphMetrics metrics;
    const int left = static_cast<int>(std::floor(ink.left()));
    const int top = static_cast<int>(std::floor(ink.top()));
    const int right = std::max(static_cast<int>(std::ceil(ink.right())), left + 1);
    const int bottom = std::max(static_cast<int>(std::ceil(ink.bottom())), top + 1);
    metrics.m_nBlackBoxX = right - left;
    metrics.m_nBlackBoxY = bottom - top;
    metrics.m_nOriginX = left;
    metrics.m_nOriginY = -top;
    metrics.m_nCellIncX = static_cast<int>(std::lround(advance));
    return metrics;
}

// A character's box in a text font; none when the font has no glyph for it.
std::optional<platform::GlyphMetrics> measureCharacter(const QFont& font, unsigned char character)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QString text = fromCp1252({reinterpret_cast<const char*>(&character), 1});
    quint32 index = 0;
    int count = 1;
    if (!raw.isValid() || text.size() != 1 ||
        !raw.glyphIndexesForChars(text.constData(), 1, &index, &count) || index == 0)
        return std::nullopt;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index});
    return boxMetrics(raw.pathForGlyph(index).boundingRect(),
                      advances.isEmpty() ? 0 : advances[0].x());
}

// Whether a description's face is the music font's, drawn through the
// glyph table; the face's name can change while realisations are kept.
bool namesMusicFont(const LogFont& description)
{
    return description.lfFaceName == platform::MusicFontFaceName() &&
           !platform::LoadMusicFont().empty();
}

QRawFont rawFontAt(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(std::max(pixelSize, 1));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return QRawFont::fromFont(font);
}

// What has been measured in the text font of a description, kept across
// contexts: each paint makes a new context, which would otherwise shape
// its texts and trace its characters' outlines again. Plain figures, kept
// for a bounded number of descriptions on each thread that paints.
std::shared_ptr<PainterMeasuredText> measuredTextOf(const LogFont& description)
{
    thread_local std::vector<std::pair<LogFont, std::shared_ptr<PainterMeasuredText>>> tables;
    for (const auto& [font, measured] : tables)
        if (font == description)
            return measured;
    if (tables.size() >= kMaxRealisedFonts)
        tables.clear();
    tables.emplace_back(description, std::make_shared<PainterMeasuredText>());
    return tables.back().second;
}

// The pixels of a rectangle, right and bottom excluded; none for an empty
// one.
LRect pixelsOf(const QRect& box)
{
    return box.isEmpty() ? LRect{} : LRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
}

// Whether two rectangles, right and bottom excluded, share a pixel.
bool sharePixels(const LRect& a, const LRect& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.left < b.right && b.left < a.right &&
           a.top < b.bottom && b.top < a.bottom;
}

// An image's resolution, in the dots per metre it keeps.
void setDotsPerInch(QImage& image, int dpi)
{
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
}

} // namespace

// The selected font as Qt draws it.
struct CPainterDC::RealisedFont {
    LogFont m_Description;
    bool m_bMusic = false;
    // The em in pixels: the music glyphs' size, or the text font's.
    int m_nEm = 0;
    QFont m_Font;
    qreal m_dAscent = 0;
    qreal m_dDescent = 0;
    qreal m_dAverageWidth = 0;
    // No character's advance is wider (the widest of the face, or the em).
    qreal m_dWidestAdvance = 0;
    // What has been measured in a text font.
    std::shared_ptr<PainterMeasuredText> m_pMeasured;
    // The texts drawn in a text font, shaped once; none for a font whose
    // texts only the painter draws.
    std::shared_ptr<CShapedTexts> m_pShaped;
};

// One legacy character of the music font at one em: its glyph runs, each
// drawn at its offset from the pen, or a boxed text; its box and advance.
struct CPainterDC::PreparedCharacter {
    struct Run {
        QGlyphRun m_Run;
        QPointF m_Offset;
    };
    std::vector<Run> m_aRuns;
    QString m_strBoxed;
    QFont m_BoxedFont;
    QPointF m_BoxedTextAt;
    QRectF m_Frame;
    qreal m_dFrameLine = 0;
    platform::GlyphMetrics m_Metrics;
    // The character's coverage, drawn once, for raster devices: Qt draws
    // glyphs of more than 64 pixels as paths, far slower than blending a
    // mask. The mask's top-left lies at m_MaskOffset from the pen.
    std::unique_ptr<CoverageMask> m_pMask;
    QPoint m_MaskOffset;
    // The mask in a colour, for raster devices that are not images.
    std::map<COLORREF, QImage> m_Images;

    void Paint(QPainter& painter, QPointF pen, const QColor& colour) const;
    const CoverageMask& Mask();
    const QImage& Image(COLORREF colour);
};

void CPainterDC::PreparedCharacter::Paint(QPainter& painter, QPointF pen,
                                          const QColor& colour) const
{
    painter.setPen(colour);
    for (const Run& run : m_aRuns)
        painter.drawGlyphRun(pen + run.m_Offset, run.m_Run);
    if (m_strBoxed.isEmpty())
        return;
    const QRectF frame = m_Frame.translated(pen);
    const qreal line = m_dFrameLine;
    painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), line), colour);
    painter.fillRect(QRectF(frame.left(), frame.bottom() - line, frame.width(), line), colour);
    painter.fillRect(QRectF(frame.left(), frame.top(), line, frame.height()), colour);
    painter.fillRect(QRectF(frame.right() - line, frame.top(), line, frame.height()), colour);
    painter.setFont(m_BoxedFont);
    painter.drawText(pen + m_BoxedTextAt, m_strBoxed);
}

const CoverageMask& CPainterDC::PreparedCharacter::Mask()
{
    if (m_pMask != nullptr)
        return *m_pMask;
    // The black box with a pixel to spare on each side for the edges'
    // shading.
    m_MaskOffset = QPoint(m_Metrics.m_nOriginX - 1, -m_Metrics.m_nOriginY - 1);
    QImage image(m_Metrics.m_nBlackBoxX + 2, m_Metrics.m_nBlackBoxY + 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Paint(painter, QPointF(-m_MaskOffset), Qt::black);
    }
    m_pMask = std::make_unique<CoverageMask>(image);
    return *m_pMask;
}

const QImage& CPainterDC::PreparedCharacter::Image(COLORREF colour)
{
    if (auto found = m_Images.find(colour); found != m_Images.end())
        return found->second;
    if (m_Images.size() >= kMaxImagesPerCharacter)
        m_Images.clear();
    return m_Images.emplace(colour, Mask().Coloured(toColour(colour).rgb())).first->second;
}

// Fonts realised and music characters prepared, kept across contexts on the
// thread that paints: each paint makes a new context, which would otherwise
// realise its fonts, trace its characters' outlines and draw their masks
// again. They hold Qt's fonts, so they go with the application, while Qt's
// font engines are still there.
struct CPainterDC::KeptFonts {
    // One realisation for each description, as its face is the music
    // font's or not.
    std::vector<std::shared_ptr<const RealisedFont>> m_Realised;
    // Music characters, by em.
    std::map<int, std::vector<std::unique_ptr<PreparedCharacter>>> m_Prepared;
    // Whether the application lets them go when it ends.
    bool m_bDropRegistered = false;

    static KeptFonts& OfThread()
    {
        thread_local KeptFonts kept;
        if (!kept.m_bDropRegistered) {
            qAddPostRoutine(Drop);
            kept.m_bDropRegistered = true;
        }
        return kept;
    }
    static void Drop()
    {
        KeptFonts& kept = OfThread();
        kept.m_Realised.clear();
        kept.m_Prepared.clear();
        kept.m_bDropRegistered = false;
    }
};

CPainterDC::CPainterDC(QPaintDevice& device, bool printing)
    : m_pDevice(&device),
      m_pPainter(std::make_unique<QPainter>()),
      m_bPrinting(printing),
      m_pFont(&m_StockFont),
      m_pPen(&m_StockPen),
      m_pBrush(&m_StockBrush)
{
    if (device.devType() == QInternal::Image)
        m_pImage = static_cast<QImage*>(&device);
    if (device.devType() == QInternal::Image || device.devType() == QInternal::Widget ||
        device.devType() == QInternal::Pixmap)
    {
        m_nFixedWidth = device.width();
        m_nFixedHeight = device.height();
    }
    keepClip();
    m_StockFont.CreateFontIndirect(stockFont());
    if (m_pPainter->begin(m_pDevice)) {
        m_pPainter->setRenderHint(QPainter::Antialiasing, false);
        // Qt strokes an outline into an image unclipped through its general
        // per-pixel path, and clipped to a rectangle straight into the
        // pixels, alike to the pixel: the image's own rectangle clips
        // nothing and makes a beam's outline some twice as fast.
        if (m_pImage != nullptr)
            m_pPainter->setClipRect(QRect(0, 0, m_pImage->width(), m_pImage->height()));
    }
}

CPainterDC::CPainterDC(std::unique_ptr<QImage> image) : CPainterDC(*image)
{
    m_pOwnedImage = std::move(image);
}

std::unique_ptr<CPainterDC> CPainterDC::CreateImageDC(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    return std::unique_ptr<CPainterDC>(new CPainterDC(std::make_unique<QImage>(image)));
}

std::unique_ptr<CPainterDC> CPainterDC::CreateImageDC(int width, int height, int dpi)
{
    if (width <= 0 || height <= 0 || dpi <= 0)
        return nullptr;
    auto image = std::make_unique<QImage>(platform::NewSurfaceImage(width, height, QImage::Format_RGB32));
    if (image->isNull())
        return nullptr;
    setDotsPerInch(*image, dpi);
    image->fill(Qt::white);
    return std::unique_ptr<CPainterDC>(new CPainterDC(std::move(image)));
}

std::unique_ptr<CPainterDC> CPainterDC::CreateMeasuringDC(int width, int height, int dpi)
{
    if (width <= 0 || height <= 0 || dpi <= 0)
        return nullptr;
    // The heap's own image: the C library hands the same pages back from one
    // measurement to the next, where a fresh mapping would fault in every
    // page the painter touches.
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (image->isNull())
        return nullptr;
    setDotsPerInch(*image, dpi);
    return std::unique_ptr<CPainterDC>(new CPainterDC(std::move(image)));
}

CPainterDC::~CPainterDC()
{
    EndPainting();
}

bool CPainterDC::IsValid() const
{
    return m_pPainter->isActive();
}

bool CPainterDC::EndPainting()
{
    return m_pPainter->isActive() && m_pPainter->end();
}

// ---- Selected objects ---------------------------------------------------------

const CFont* CPainterDC::SelectObject(const CFont* font)
{
    const CFont* previous = m_pFont;
    if (font != nullptr && font->IsCreated())
        m_pFont = font;
    return previous;
}

const CPen* CPainterDC::SelectObject(const CPen* pen)
{
    const CPen* previous = m_pPen;
    if (pen != nullptr)
        m_pPen = pen;
    return previous;
}

const CBrush* CPainterDC::SelectObject(const CBrush* brush)
{
    const CBrush* previous = m_pBrush;
    if (brush != nullptr)
        m_pBrush = brush;
    return previous;
}

COLORREF CPainterDC::SetTextColor(COLORREF colour)
{
    return std::exchange(m_crText, colour);
}

COLORREF CPainterDC::SetBkColor(COLORREF colour)
{
    return std::exchange(m_crBackground, colour);
}

int CPainterDC::SetBkMode(int mode)
{
    return std::exchange(m_nBkMode, mode);
}

unsigned CPainterDC::SetTextAlign(unsigned align)
{
    return std::exchange(m_nTextAlign, align);
}

// ---- Fonts ----------------------------------------------------------------------

const CPainterDC::RealisedFont& CPainterDC::realised() const
{
    const std::uint64_t serial = m_pFont->Serial();
    if (m_pRealised != nullptr && serial == m_nRealisedSerial)
        return *m_pRealised;
    const LogFont& description = m_pFont->Description();
    m_nRealisedSerial = serial;
    std::vector<std::shared_ptr<const RealisedFont>>& kept = KeptFonts::OfThread().m_Realised;
    const bool music = namesMusicFont(description);
    const auto same = [&](const auto& font) {
        return font->m_Description == description && font->m_bMusic == music;
    };
    if (auto found = std::find_if(kept.begin(), kept.end(), same); found != kept.end())
        return *(m_pRealised = *found);
    if (kept.size() >= kMaxRealisedFonts)
        kept.clear();
    kept.push_back(realise(description));
    return *(m_pRealised = kept.back());
}

std::shared_ptr<const CPainterDC::RealisedFont> CPainterDC::realise(const LogFont& description)
{
    auto font = std::make_shared<RealisedFont>();
    font->m_Description = description;
    font->m_bMusic = namesMusicFont(description);
    const QString family = font->m_bMusic ? QString::fromStdString(platform::LoadMusicFont())
                                          : QString::fromStdString(description.lfFaceName);
    font->m_Font = QFont(family);
    font->m_Font.setHintingPreference(QFont::PreferNoHinting);
    font->m_Font.setWeight(description.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font->m_Font.setItalic(description.lfItalic);
    font->m_Font.setUnderline(description.lfUnderline);
    if (font->m_bMusic)
        font->m_Font.setStyleStrategy(QFont::NoFontMerging);
    // A negative height is the em; a positive one the cell, ascent and
    // descent together.
    int em = std::abs(description.lfHeight);
    if (description.lfHeight == 0)
        em = -kStockHeight;
    if (description.lfHeight > 0) {
        font->m_Font.setPixelSize(100);
        const QFontMetricsF reference(font->m_Font);
        const qreal cell = reference.ascent() + reference.descent();
        em = cell > 0 ? static_cast<int>(std::lround(description.lfHeight * 100 / cell)) : em;
    }
    font->m_nEm = std::max(em, 1);
    font->m_Font.setPixelSize(font->m_nEm);
    const QFontMetricsF metrics(font->m_Font);
    font->m_dAscent = metrics.ascent();
    font->m_dDescent = metrics.descent();
    font->m_dAverageWidth = metrics.averageCharWidth();
    if (description.lfWidth > 0 && font->m_dAverageWidth > 0) {
        // Qt stretches in whole percent of the face's own width.
        const int stretch = static_cast<int>(
            std::lround(description.lfWidth * 100.0 / font->m_dAverageWidth));
        font->m_Font.setStretch(std::clamp(stretch, 1, 4000));
        font->m_dAverageWidth = QFontMetricsF(font->m_Font).averageCharWidth();
    }
    if (!font->m_bMusic)
        font->m_pMeasured = measuredTextOf(description);
    if (!font->m_bMusic && CShapedTexts::CanShapeIn(font->m_Font))
        font->m_pShaped = std::make_shared<CShapedTexts>(font->m_Font);
    font->m_dWidestAdvance =
        std::max<qreal>(QFontMetricsF(font->m_Font).maxWidth(), font->m_nEm);
    return font;
}

CPainterDC::PreparedCharacter* CPainterDC::prepared(unsigned char character) const
{
    const RealisedFont& font = realised();
    auto& sizes = KeptFonts::OfThread().m_Prepared;
    auto& table = sizes[font.m_nEm];
    if (table.empty()) {
        if (sizes.size() > kMaxPreparedSizes) {
            sizes.clear();
            return prepared(character);
        }
        table.resize(256);
    }
    if (table[character] != nullptr)
        return table[character].get();

    const platform::MusicCharacter* entry = platform::FindMusicCharacter(character);
    if (entry == nullptr)
        return nullptr;
    const qreal em = font.m_nEm;
    auto result = std::make_unique<PreparedCharacter>();
    QRectF ink;
    qreal advance = 0;
    if (entry->boxedText != nullptr) {
        const qreal side = em * platform::kBoxedMarkSide / kThousandthsPerEm;
        result->m_Frame = QRectF(0, -side, side, side);
        result->m_dFrameLine = std::max<qreal>(1.0, em * platform::kBoxedMarkLine / kThousandthsPerEm);
        result->m_strBoxed = QString::fromLatin1(entry->boxedText);
        result->m_BoxedFont = QFont(QString::fromLatin1(platform::kBoxedTextFace));
        result->m_BoxedFont.setBold(true);
        result->m_BoxedFont.setHintingPreference(QFont::PreferNoHinting);
        result->m_BoxedFont.setPixelSize(
            std::max(1, static_cast<int>(std::lround(em * platform::kBoxedTextScale / 100))));
        const QFontMetricsF text(result->m_BoxedFont);
        result->m_BoxedTextAt = QPointF((side - text.horizontalAdvance(result->m_strBoxed)) / 2,
                                        -side / 2 + text.capHeight() / 2);
        ink = result->m_Frame;
        advance = side + result->m_dFrameLine;
    } else {
        const QString family = font.m_Font.family();
        for (int i = 0; i < entry->PartCount(); ++i) {
            const platform::MusicGlyphPart& part = entry->parts[i];
            const QRawFont raw =
                rawFontAt(family, static_cast<int>(std::lround(em * part.scale / 100)));
            const QChar code(static_cast<char16_t>(part.codePoint));
            quint32 index = 0;
            int count = 1;
            if (!raw.isValid() || !raw.glyphIndexesForChars(&code, 1, &index, &count) || index == 0)
                return nullptr;
            const QPointF offset(em * part.x / kThousandthsPerEm, -em * part.y / kThousandthsPerEm);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes({index});
            run.setPositions({QPointF(0, 0)});
            ink = ink.united(raw.pathForGlyph(index).boundingRect().translated(offset));
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index});
            advance = std::max(advance, offset.x() + (advances.isEmpty() ? 0 : advances[0].x()));
            result->m_aRuns.push_back({run, offset});
        }
    }
    result->m_Metrics = boxMetrics(ink, advance);
    table[character] = std::move(result);
    return table[character].get();
}

// ---- Text -------------------------------------------------------------------------

bool CPainterDC::TextOut(int x, int y, std::string_view text)
{
    return drawText(x, y, nullptr, text);
}

bool CPainterDC::ExtTextOut(int x, int y, unsigned options, const LRect* clip,
                            std::string_view text)
{
    return drawText(x, y, (options & ETO_CLIPPED) != 0 ? clip : nullptr, text);
}

bool CPainterDC::drawText(int x, int y, const LRect* clip, std::string_view text)
{
    if (!IsValid())
        return false;
    const RealisedFont& font = realised();
    // The extent is needed only to align from the middle or the right, or to
    // fill the cell.
    const unsigned horizontal = m_nTextAlign & kTextAlignHorizontal;
    const LSize extent = horizontal != TA_LEFT || m_nBkMode == OPAQUE ? GetTextExtent(text) : LSize{};
    QPointF baseline(device(x, y));
    switch (horizontal) {
    case TA_CENTER:
        baseline.rx() -= extent.cx / 2.0;
        break;
    case TA_RIGHT:
        baseline.rx() -= extent.cx;
        break;
    default:
        break;
    }
    switch (m_nTextAlign & kTextAlignVertical) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        baseline.ry() -= font.m_dDescent;
        break;
    default:
        baseline.ry() += font.m_dAscent;
        break;
    }
    // Only a clip needs the painter's state kept: the font and the pen are
    // set for every output.
    const CPainterState state(clip != nullptr ? m_pPainter.get() : nullptr);
    if (clip != nullptr)
        m_pPainter->setClipRect(device(*clip), Qt::IntersectClip);
    if (m_nBkMode == OPAQUE) {
        // The cell in whole pixels: the text's extent from the top of its
        // ascent.
        const QPoint corner(static_cast<int>(std::lround(baseline.x())),
                            static_cast<int>(std::lround(baseline.y() - font.m_dAscent)));
        m_pPainter->fillRect(QRect(corner, QSize(extent.cx, extent.cy)), toColour(m_crBackground));
    }
    bool drawn = true;
    if (font.m_bMusic) {
        drawn = drawMusicText(baseline, text);
    } else if (textReachesClip(font, baseline, text.size())) {
        m_pPainter->setPen(toColour(m_crText));
        if (!drawShapedText(font, baseline, text)) {
            m_pPainter->setFont(font.m_Font);
            m_pPainter->drawText(baseline, fromCp1252(text));
        }
    }
    return drawn;
}

bool CPainterDC::drawShapedText(const RealisedFont& font, QPointF baseline, std::string_view text)
{
    // Only raster devices: a PDF writer keeps a drawn text's characters,
    // which glyph runs do not carry. Windows-1252 has no right-to-left
    // letter, so its texts run left to right unless the painter is told
    // otherwise.
    if (font.m_pShaped == nullptr || !IsRaster() ||
        m_pPainter->layoutDirection() == Qt::RightToLeft)
        return false;
    const QList<QGlyphRun>* runs = font.m_pShaped->Runs(text);
    if (runs == nullptr)
        return false;
    for (const QGlyphRun& run : *runs)
        m_pPainter->drawGlyphRun(baseline, run);
    return true;
}

bool CPainterDC::drawMusicText(QPointF baseline, std::string_view text)
{
    bool all = true;
    const QColor colour = toColour(m_crText);
    const bool raster = IsRaster();
    // Blending straight into an image needs a format the blend knows, and
    // the painter's clip, which is ours.
    const bool intoImage = raster && m_pImage != nullptr && CoverageMask::CanBlendInto(*m_pImage);
    QRect clip;
    if (intoImage) {
        clip = clipBox();
        if (m_pPainter->hasClipping())
            clip = clip.intersected(m_pPainter->clipBoundingRect().toAlignedRect());
    }
    for (const char c : text) {
        PreparedCharacter* character = prepared(static_cast<unsigned char>(c));
        if (character == nullptr) {
            all = false;
            continue;
        }
        if (intoImage) {
            const CoverageMask& mask = character->Mask();
            mask.BlendInto(*m_pImage, baseline.toPoint() + character->m_MaskOffset, colour.rgb(),
                           clip);
        } else if (raster) {
            const QImage& image = character->Image(m_crText);
            m_pPainter->drawImage(baseline.toPoint() + character->m_MaskOffset, image);
        } else {
            character->Paint(*m_pPainter, baseline, colour);
        }
        baseline.rx() += character->m_Metrics.m_nCellIncX;
    }
    return all;
}

LSize CPainterDC::GetTextExtent(std::string_view text) const
{
    const RealisedFont& font = realised();
    const int height = static_cast<int>(std::ceil(font.m_dAscent + font.m_dDescent));
    if (!font.m_bMusic) {
        std::unordered_map<std::string, int>& widths = font.m_pMeasured->m_Widths;
        const std::string key(text);
        if (auto found = widths.find(key); found != widths.end())
            return {found->second, height};
        if (widths.size() >= kMaxKeptWidths)
            widths.clear();
        const int width = static_cast<int>(
            std::ceil(QFontMetricsF(font.m_Font).horizontalAdvance(fromCp1252(text))));
        widths.emplace(key, width);
        return {width, height};
    }
    int width = 0;
    for (const char c : text)
        if (const PreparedCharacter* character = prepared(static_cast<unsigned char>(c)))
            width += character->m_Metrics.m_nCellIncX;
    return {width, height};
}

bool CPainterDC::GetTextMetrics(TextMetrics& metrics) const
{
    const RealisedFont& font = realised();
    metrics.tmAscent = static_cast<int>(std::ceil(font.m_dAscent));
    metrics.tmDescent = static_cast<int>(std::ceil(font.m_dDescent));
    metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
    metrics.tmAveCharWidth = static_cast<int>(std::lround(font.m_dAverageWidth));
    return true;
}

bool CPainterDC::GetGlyphMetrics(unsigned char character, platform::GlyphMetrics& metrics) const
{
    const RealisedFont& font = realised();
    if (font.m_bMusic) {
        const PreparedCharacter* prepared = this->prepared(character);
        if (prepared == nullptr)
            return false;
        metrics = prepared->m_Metrics;
        return true;
    }
    auto [kept, first] = font.m_pMeasured->m_Glyphs.try_emplace(character);
    if (first)
        kept->second = measureCharacter(font.m_Font, character);
    if (!kept->second)
        return false;
    metrics = *kept->second;
    return true;
}

// ---- Lines and areas ------------------------------------------------------------

void CPainterDC::applyPen()
{
    if (m_pPen->m_nStyle != PS_SOLID && m_pPen->m_nStyle != PS_DASH && m_pPen->m_nStyle != PS_DOT) {
        m_pPainter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(toColour(m_pPen->m_crColour));
    pen.setWidth(std::max(m_pPen->m_nWidth, 0));
    pen.setCosmetic(m_pPen->m_nWidth <= 1);
    pen.setStyle(m_pPen->m_nStyle == PS_DASH  ? Qt::DashLine
                 : m_pPen->m_nStyle == PS_DOT ? Qt::DotLine
                                              : Qt::SolidLine);
    m_pPainter->setPen(pen);
}

void CPainterDC::applyBrush()
{
    if (m_pBrush->m_bNull)
        m_pPainter->setBrush(Qt::NoBrush);
    else
        m_pPainter->setBrush(toColour(m_pBrush->m_crColour));
}

SPoint CPainterDC::MoveTo(int x, int y)
{
    return std::exchange(m_ptCurrent, SPoint{x, y});
}

bool CPainterDC::LineTo(int x, int y)
{
    const SPoint from = std::exchange(m_ptCurrent, SPoint{x, y});
    if (!IsValid())
        return false;
    const QPoint start = device(from.x, from.y);
    const QPoint end = device(x, y);
    // A line wholly outside the clip is not handed to the painter: a window
    // repainted in part is drawn many lines that lie elsewhere. Its ink
    // reaches no further from the segment than the pen's width (the square
    // caps), a pixel spared.
    const int reach = std::max(m_pPen->m_nWidth, 1) + 1;
    const LRect ink{std::min(start.x(), end.x()) - reach, std::min(start.y(), end.y()) - reach,
                    std::max(start.x(), end.x()) + reach + 1,
                    std::max(start.y(), end.y()) + reach + 1};
    if (!sharePixels(ink, deviceClip()))
        return true;
    applyPen();
    m_pPainter->drawLine(start, end);
    return true;
}

bool CPainterDC::PolyBezier(std::span<const SPoint> points)
{
    if (!IsValid() || points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    QPainterPath path(QPointF(device(points[0].x, points[0].y)));
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(device(points[i].x, points[i].y), device(points[i + 1].x, points[i + 1].y),
                     device(points[i + 2].x, points[i + 2].y));
    applyPen();
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->drawPath(path);
    return true;
}

bool CPainterDC::Polygon(std::span<const SPoint> points)
{
    if (!IsValid() || points.size() < 2)
        return false;
    QPolygon polygon;
    for (const SPoint& point : points)
        polygon << device(point.x, point.y);
    applyPen();
    applyBrush();
    m_pPainter->drawPolygon(polygon);
    return true;
}

bool CPainterDC::Rectangle(const LRect& rect)
{
    if (!IsValid() || rect.IsEmpty())
        return false;
    const QRect area = device(rect);
    if (!m_pBrush->m_bNull)
        m_pPainter->fillRect(area, toColour(m_pBrush->m_crColour));
    applyPen();
    m_pPainter->setBrush(Qt::NoBrush);
    // The outline runs along the area's own border pixels.
    m_pPainter->drawRect(area.adjusted(0, 0, -1, -1));
    return true;
}

void CPainterDC::FillSolidRect(const LRect& rect, COLORREF colour)
{
    if (IsValid() && !rect.IsEmpty() && !fillRows(std::span<const LRect>(&rect, 1), colour))
        m_pPainter->fillRect(device(rect), toColour(colour));
}

void CPainterDC::FillSolidRects(std::span<const LRect> rects, COLORREF colour)
{
    if (!IsValid() || rects.empty() || fillRows(rects, colour))
        return;
    // One call for all: the painter's per-call set-up outweighs the filling
    // of small areas.
    QVarLengthArray<QRect, 256> areas;
    for (const LRect& rect : rects) {
        if (!rect.IsEmpty())
            areas.append(device(rect));
    }
    m_pPainter->setPen(Qt::NoPen);
    m_pPainter->setBrush(toColour(colour));
    m_pPainter->drawRects(areas.constData(), static_cast<int>(areas.size()));
}

bool CPainterDC::IsRaster() const
{
    return IsValid() && m_pPainter->paintEngine() != nullptr &&
           m_pPainter->paintEngine()->type() == QPaintEngine::Raster;
}

bool CPainterDC::PatBlt(const LRect& rect, std::uint32_t rop)
{
    if (!IsRaster() || rect.IsEmpty() || (rop != DSTINVERT && rop != PATINVERT))
        return false;
    const CPainterState state(m_pPainter.get());
    if (rop == DSTINVERT) {
        m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
        m_pPainter->fillRect(device(rect), Qt::black);
    } else {
        m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_pPainter->fillRect(device(rect), toColour(m_pBrush->m_crColour));
    }
    return true;
}

bool CPainterDC::BitBlt(int x, int y, int width, int height, const CDC& source, int sourceX,
                        int sourceY, std::uint32_t rop)
{
    const auto* painterSource = dynamic_cast<const CPainterDC*>(&source);
    if (!IsValid() || rop != SRCCOPY || painterSource == nullptr ||
        painterSource->m_pImage == nullptr || width <= 0 || height <= 0)
        return false;
    const SPoint from = painterSource->LPtoDP({sourceX, sourceY});
    const QRect target(device(x, y), QSize(width, height));
    if (!copyRows(target, *painterSource->m_pImage, QPoint(from.x, from.y)))
        m_pPainter->drawImage(target, *painterSource->m_pImage,
                              QRect(from.x, from.y, width, height));
    return true;
}

bool CPainterDC::BitBltRows(int x, int y, int width, const CDC& source, int sourceX,
                            std::span<const int> sourceRows)
{
    const auto* painterSource = dynamic_cast<const CPainterDC*>(&source);
    if (!IsValid() || painterSource == nullptr || painterSource->m_pImage == nullptr ||
        width <= 0 || sourceRows.empty())
        return false;
    const SPoint from = painterSource->LPtoDP({sourceX, 0});
    const QRect target(device(x, y), QSize(width, static_cast<int>(sourceRows.size())));
    return copyRows(target, *painterSource->m_pImage, QPoint(from.x, from.y), sourceRows) ||
           CDC::BitBltRows(x, y, width, source, sourceX, sourceRows);
}

// The image in memory the painter writes one to one, at full opacity and
// over what is there: the image, where the device's origin lies in it, and
// the part of it the painter may write now.
struct CPainterDC::ImageRows {
    QImage* m_pImage = nullptr;
    QPoint m_ptOffset;
    // The clip box in the image; the part of the image a window's paint
    // covers (none for an image painted itself) narrows it further.
    QRect m_rcClip;
    QRegion m_System;
};

bool CPainterDC::imageRows(ImageRows& rows) const
{
    // A window paints into its backing store: an image, where the painter
    // moves the window's pixels by the window's place and clips them to
    // what the paint covers.
    QPaintEngine* engine = m_pPainter->paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
        engine->paintDevice() == nullptr || engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto& image = *static_cast<QImage*>(engine->paintDevice());
    const QTransform& transform = m_pPainter->deviceTransform();
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    const bool oneToOne = transform.type() <= QTransform::TxTranslate &&
                          transform.dx() == offset.x() && transform.dy() == offset.y();
    const bool over = m_pPainter->compositionMode() == QPainter::CompositionMode_SourceOver &&
                      m_pPainter->opacity() >= 1.0;
    const bool rgb = image.format() == QImage::Format_RGB32 ||
                     image.format() == QImage::Format_ARGB32_Premultiplied;
    // An image shared with a copy is copied before a write through bits(),
    // away from the painter's pixels.
    if (!oneToOne || !over || !rgb || !image.isDetached())
        return false;
    rows = {&image, offset, clipBox().translated(offset).intersected(image.rect()),
            engine->systemClip()};
    return true;
}

bool CPainterDC::copyRows(const QRect& target, const QImage& source, const QPoint& from,
                          std::span<const int> sourceRows)
{
    // Qt copies an opaque source onto a 32-bit RGB or premultiplied ARGB
    // image drawn over at full opacity one to one as well, but through the
    // cache, which costs a window-sized copy twice the time (pixel_rows.h).
    ImageRows rows;
    const bool picked = !sourceRows.empty();
    const QRect read = picked ? QRect(from.x(), 0, target.width(), 1) : QRect(from, target.size());
    if (!imageRows(rows) || source.format() != QImage::Format_RGB32 || rows.m_pImage == &source ||
        !source.rect().contains(read) ||
        (picked && std::any_of(sourceRows.begin(), sourceRows.end(), [&](int row) {
             return from.y() + row < 0 || from.y() + row >= source.height();
         })))
        return false;
    QImage& image = *rows.m_pImage;
    QRegion area(rows.m_rcClip.intersected(target.translated(rows.m_ptOffset)));
    if (!rows.m_System.isEmpty())
        area &= rows.m_System;
    constexpr int kPixelBytes = 4;
    std::uint8_t* pixels = image.bits();
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine());
    for (const QRect& rect : area) {
        const QPoint at = from + rect.topLeft() - rows.m_ptOffset - target.topLeft();
        std::uint8_t* first = pixels + rect.top() * stride + rect.left() * kPixelBytes;
        const auto bytes = static_cast<std::size_t>(rect.width()) * kPixelBytes;
        if (!picked) {
            platform::CopyPixelRows(first, stride,
                                    source.constScanLine(at.y()) + at.x() * kPixelBytes,
                                    source.bytesPerLine(), bytes, rect.height());
            continue;
        }
        // A run of rows that show the same source row is one row copied
        // over and over: the source stays in the cache.
        const int skipped = rect.top() - rows.m_ptOffset.y() - target.top();
        for (int row = 0; row < rect.height();) {
            const int shown = from.y() + sourceRows[skipped + row];
            int run = 1;
            while (row + run < rect.height() && from.y() + sourceRows[skipped + row + run] == shown)
                ++run;
            platform::CopyPixelRows(first + row * stride, stride,
                                    source.constScanLine(shown) + at.x() * kPixelBytes, 0, bytes,
                                    run);
            row += run;
        }
    }
    return true;
}

bool CPainterDC::fillRows(std::span<const LRect> rects, COLORREF colour)
{
    // Qt fills an area in an opaque colour by writing the colour over each
    // of its pixels; for the many small areas of a page (stems, the runs of
    // ties and slurs) the painter's set-up for each costs more than that.
    ImageRows rows;
    // A window's paint may cover more than one rectangle; one is what a
    // bound can stand for.
    if (!imageRows(rows) || rows.m_System.rectCount() > 1)
        return false;
    const QRect writable = rows.m_System.isEmpty()
                               ? rows.m_rcClip
                               : rows.m_rcClip.intersected(rows.m_System.boundingRect());
    const QRgb pixel = toColour(colour).rgba();
    QImage& image = *rows.m_pImage;
    std::uint8_t* pixels = image.bits();
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine());
    for (const LRect& rect : rects) {
        if (rect.IsEmpty())
            continue;
        const QRect area = device(rect).translated(rows.m_ptOffset).intersected(writable);
        if (area.isEmpty())
            continue;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels + y * stride) + area.left();
            std::fill_n(row, area.width(), pixel);
        }
    }
    return true;
}

bool CPainterDC::SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY,
                                   const DibPixels& bitmap)
{
    const QRect inside =
        QRect(sourceX, sourceY, width, height).intersected(QRect(0, 0, bitmap.width, bitmap.height));
    if (!IsValid() || inside.isEmpty())
        return false;
    const QImage rows = DibToQImage(bitmap, inside.top(), inside.height());
    if (rows.isNull())
        return false;
    m_pPainter->drawImage(device(x + inside.left() - sourceX, y + inside.top() - sourceY), rows,
                          QRect(inside.left(), 0, inside.width(), inside.height()));
    return true;
}

bool CPainterDC::StretchDIBits(const LRect& destination, const LRect& source,
                               const DibPixels& bitmap, std::uint32_t rop)
{
    if (!IsValid() || destination.IsEmpty() || source.IsEmpty() ||
        (rop != SRCCOPY && (rop != SRCAND || !IsRaster())))
        return false;
    const QRect wanted(source.left, source.top, source.Width(), source.Height());
    const QRect inside = wanted.intersected(QRect(0, 0, bitmap.width, bitmap.height));
    if (inside.isEmpty())
        return false;
    const QImage rows = DibToQImage(bitmap, inside.top(), inside.height());
    if (rows.isNull())
        return false;
    const double sx = static_cast<double>(destination.Width()) / source.Width();
    const double sy = static_cast<double>(destination.Height()) / source.Height();
    const QPoint origin = device(destination.left, destination.top);
    const QRectF target(origin.x() + (inside.left() - source.left) * sx,
                        origin.y() + (inside.top() - source.top) * sy, inside.width() * sx,
                        inside.height() * sy);
    const CPainterState state(m_pPainter.get());
    if (rop == SRCAND)
        m_pPainter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    m_pPainter->drawImage(target, rows, QRectF(inside.left(), 0, inside.width(), inside.height()));
    return true;
}

// ---- Clip, origin and device ----------------------------------------------------

QPoint CPainterDC::device(int x, int y) const
{
    return {x + m_ptViewport.x, y + m_ptViewport.y};
}

QRect CPainterDC::device(const LRect& rect) const
{
    return QRect(device(rect.left, rect.top), QSize(rect.Width(), rect.Height()));
}

QRect CPainterDC::clipBox() const
{
    // A window's or an image's size stays while it is painted; asking a
    // window for it goes through its screen, at every visibility test.
    const QRect whole = m_nFixedWidth >= 0
                            ? QRect(0, 0, m_nFixedWidth, m_nFixedHeight)
                            : QRect(0, 0, m_pDevice->width(), m_pDevice->height());
    return m_pClip != nullptr ? whole.intersected(*m_pClip) : whole;
}

bool CPainterDC::textReachesClip(const RealisedFont& font, QPointF baseline,
                                 std::size_t characters) const
{
    // Shaping a text costs far more than this bound: no glyph of it lies
    // further than an em outside its characters' widest advances.
    const qreal em = font.m_nEm;
    const QRectF bound(baseline.x() - em, baseline.y() - font.m_dAscent - em,
                       static_cast<qreal>(characters) * font.m_dWidestAdvance + 2 * em,
                       font.m_dAscent + font.m_dDescent + 2 * em);
    return bound.intersects(QRectF(clipBox()));
}

LRect CPainterDC::GetClipBox() const
{
    const QRect box = clipBox();
    if (box.isEmpty())
        return {};
    return {box.left() - m_ptViewport.x, box.top() - m_ptViewport.y,
            box.right() + 1 - m_ptViewport.x, box.bottom() + 1 - m_ptViewport.y};
}

LRect CPainterDC::deviceClip() const
{
    if (m_nFixedWidth >= 0)
        return m_rcKeptClip;
    return pixelsOf(clipBox());
}

void CPainterDC::keepClip()
{
    if (m_nFixedWidth < 0)
        return;
    m_rcKeptClip = pixelsOf(clipBox());
}

bool CPainterDC::RectVisible(const LRect& rect) const
{
    if (rect.IsEmpty())
        return false;
    const int reach = InkReach();
    const LRect ink{rect.left + m_ptViewport.x - reach, rect.top + m_ptViewport.y - reach,
                    rect.right + m_ptViewport.x + reach, rect.bottom + m_ptViewport.y + reach};
    return sharePixels(ink, deviceClip());
}

void CPainterDC::IntersectClipRect(const LRect& rect)
{
    const QRect area = rect.IsEmpty() ? QRect() : device(rect);
    m_pClip = std::make_unique<QRect>(m_pClip != nullptr ? m_pClip->intersected(area) : area);
    keepClip();
    if (IsValid())
        m_pPainter->setClipRect(*m_pClip);
}

void CPainterDC::SelectClipRect(const LRect& rect)
{
    m_pClip = std::make_unique<QRect>(rect.IsEmpty() ? QRect() : device(rect));
    keepClip();
    if (IsValid())
        m_pPainter->setClipRect(*m_pClip);
}

SPoint CPainterDC::SetViewportOrg(int x, int y)
{
    return std::exchange(m_ptViewport, SPoint{x, y});
}

SPoint CPainterDC::LPtoDP(SPoint point) const
{
    return {point.x + m_ptViewport.x, point.y + m_ptViewport.y};
}

SPoint CPainterDC::DPtoLP(SPoint point) const
{
    return {point.x - m_ptViewport.x, point.y - m_ptViewport.y};
}

int CPainterDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case HORZRES:
        return m_pDevice->width();
    case VERTRES:
        return m_pDevice->height();
    case LOGPIXELSX:
        return m_pDevice->logicalDpiX();
    case LOGPIXELSY:
        return m_pDevice->logicalDpiY();
    default:
        return 0;
    }
}

std::unique_ptr<CDC> CPainterDC::CreateCompatibleDC(int width, int height) const
{
    return CreateImageDC(width, height, std::max(m_pDevice->logicalDpiY(), 1));
}
