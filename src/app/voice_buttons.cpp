/*
 * Draws the pictures of the two voice buttons and puts them on the toolbar actions.
 * UpdateVoiceButtons checks its input, has both pictures drawn from the current state and hands
 * each to setIcon. Both pictures start from a blank square in the palette's button colour and the
 * same note, over which the label or mark is painted, so the order of drawing matters.
 */
#include "app/voice_buttons.h"

#include "app/command_bars.h"
#include "platform/music_font_registry.h"
#include "view/view_options.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPalette>

namespace
{

// The note both buttons show: the music font's quarter note, stem up.
constexpr char32_t kNoteGlyph = 0xECA5;
// Its size: the font's em in pixels, so that the note fills the picture's
// height from its bottom edge.
constexpr int kNotePixels = 24;
// The voice's label: 8 pixels right of the left edge, 2 above the bottom.
constexpr int kLabelX = 8;
constexpr int kLabelRise = 2;
constexpr int kLabelPixels = 10;
// The voice mode's mark: in red, 8 pixels right of the left edge.
constexpr int kMarkX = 8;
constexpr int kMarkPixels = 16;

// COLORREF holds red in its lowest byte, so the channels are taken apart rather than passed as one
// number: 0x0000FF is red here but blue to QColor.
QColor qtColour(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

QPixmap blankPicture()
{
    QPixmap picture(kVoiceButtonSide, kVoiceButtonSide);
    picture.fill(QApplication::palette().color(QPalette::Button));
    return picture;
}

void drawNote(QPainter& painter, const QColor& colour)
{
    QFont font(QString::fromStdString(platform::LoadMusicFont()));
    font.setPixelSize(kNotePixels);
    painter.setFont(font);
    painter.setPen(colour);
    // The point is the text's baseline, here the bottom pixel row, 23.
    painter.drawText(QPoint(0, kVoiceButtonSide - 1), QString::fromUcs4(&kNoteGlyph, 1));
}

QFont labelFont(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void setIcon(CCommandBars& bars, int id, const QPixmap& picture)
{
    // One icon serves every action of the command, so that its copies on different bars look
    // alike.
    const QIcon icon(picture);
    for (QAction* action : bars.Actions(id))
        action->setIcon(icon);
}

} // namespace

COLORREF VoiceButtonColour(const ViewDrawOptions& options, int voice)
{
    // Voice 1 is index 0. A number outside the array, such as 0, gets the colour of records
    // without a voice.
    if (voice >= 1 && voice <= static_cast<int>(options.m_acrVoice.size()))
        return options.m_acrVoice[static_cast<std::size_t>(voice - 1)];
    return options.m_crNoVoice;
}

QPixmap DrawVoiceColourPicture(const ViewDrawOptions& options, int voice)
{
    QPixmap picture = blankPicture();
    QPainter painter(&picture);
    // Without smoothing the glyphs keep the plain voice colour instead of blending into the
    // background at their edges.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QColor colour = qtColour(VoiceButtonColour(options, voice));
    drawNote(painter, colour);
    painter.setFont(labelFont(kLabelPixels));
    painter.setPen(colour);
    painter.drawText(QPoint(kLabelX, kVoiceButtonSide - kLabelRise),
                     voice == kAllVoices ? QStringLiteral("A") : QString::number(voice));
    return picture;
}

QPixmap DrawVoiceVisibilityPicture(bool voiceMode)
{
    QPixmap picture = blankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    drawNote(painter, Qt::black);
    if (voiceMode) {
        painter.setFont(labelFont(kMarkPixels));
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(QPoint(kMarkX, kVoiceButtonSide - 1), QStringLiteral("?"));
    }
    return picture;
}

void UpdateVoiceButtons(CCommandBars& bars, int voice, bool voiceMode,
                        const ViewDrawOptions& options)
{
    // Unless both commands have an action, neither picture is drawn.
    if (voice < 1 || voice > kAllVoices || bars.Actions(ID_VOICE_COLOR).empty() ||
        bars.Actions(ID_VOICE_VISIBILITY).empty())
        return;
    setIcon(bars, ID_VOICE_COLOR, DrawVoiceColourPicture(options, voice));
    setIcon(bars, ID_VOICE_VISIBILITY, DrawVoiceVisibilityPicture(voiceMode));
}
