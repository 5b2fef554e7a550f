/*
 * Lets the user choose a font and a colour in one dialog, and converts fonts between Qt's form and
 * the logical one. Qt's font chooser is embedded without buttons of its own, so the OK and Cancel
 * of the dialog around it decide the outcome. The choice constructor converts its font and
 * delegates to the QFont one; GetChoice converts back, while CurrentFont returns the Qt font
 * unconverted. The colour is kept in m_crColour, and showColour must follow each change to it.
 */
#include "view/ui/chord_font_dlg.h"

#include "view/ui/ov_color_dlg.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace
{

// The description's weight when it names none.
constexpr int kNormalWeight = 400;
// The side of the colour sample on the button.
constexpr int kSampleSide = 16;

} // namespace

// A height of 0 leaves Qt's default size in place.
QFont FontOfLogFont(const LogFont& font)
{
    QFont result(QString::fromStdString(font.lfFaceName));
    // A negative height is the character height, a positive one the cell
    // height; both are taken as pixels.
    if (font.lfHeight != 0)
        result.setPixelSize(std::abs(font.lfHeight));
    result.setWeight(static_cast<QFont::Weight>(font.lfWeight > 0 ? font.lfWeight : kNormalWeight));
    result.setItalic(font.lfItalic);
    result.setUnderline(font.lfUnderline);
    return result;
}

LogFont LogFontOfFont(const QFont& font)
{
    LogFont result;
    result.lfFaceName = font.family().toStdString();
    // pixelSize is -1 for a font sized in points, which is then converted at 96 dots per inch: 12
    // points give 16.5, cut to 16, and are stored as -16, a character height.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                            : static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    result.lfHeight = -pixels;
    result.lfWeight = static_cast<int>(font.weight());
    result.lfItalic = font.italic();
    result.lfUnderline = font.underline();
    return result;
}

CChordFontDlg::CChordFontDlg(const ChordFontChoice& start, QWidget* parent)
    : CChordFontDlg(FontOfLogFont(start.m_Font), start.m_crColour, parent)
{
}

CChordFontDlg::CChordFontDlg(const QFont& font, COLORREF colour, QWidget* parent)
    : QDialog(parent), m_pFonts(new QFontDialog(font, this)),
      m_pColour(new QPushButton(tr("&Color..."), this)), m_crColour(colour)
{
    setWindowTitle(tr("Font"));
    m_pFonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QFontDialog is a window of its own by default; the plain widget flag lets the layout hold
    // it as a child.
    m_pFonts->setWindowFlags(Qt::Widget);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pFonts);
    layout->addWidget(m_pColour, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        // Cancel returns no value and leaves the colour and its sample as they were.
        if (const std::optional<COLORREF> colour = COVColorDlg(m_crColour, this).DoModal()) {
            m_crColour = *colour;
            showColour();
        }
    });
    showColour();
}

void CChordFontDlg::showColour()
{
    QPixmap sample(kSampleSide, kSampleSide);
    sample.fill(QColor(GetRValue(m_crColour), GetGValue(m_crColour), GetBValue(m_crColour)));
    m_pColour->setIcon(QIcon(sample));
}

ChordFontChoice CChordFontDlg::GetChoice() const
{
    return ChordFontChoice{LogFontOfFont(m_pFonts->currentFont()), m_crColour};
}

QFont CChordFontDlg::CurrentFont() const
{
    return m_pFonts->currentFont();
}
