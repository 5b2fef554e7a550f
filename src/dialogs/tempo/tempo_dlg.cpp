/*
 * Runs the Tempo dialog over one metronome record that the controls read and write directly. The
 * edit is the hub: the arrows, the slider and a newly chosen base note put their number into its
 * text, and its textChanged handler stores the clamped tempo and moves the other controls to
 * match. m_bReady holds the exchanges back until OnInitDialog has a record and has set the ranges,
 * and m_bSetting stops the arrows and the slider from answering moves the dialog makes itself.
 */
#include "dialogs/tempo/tempo_dlg.h"

#include "dialogs/tempo/tempo_rules.h"
#include "dialogs/tempo/tempo_strings.h"
#include "platform/painter_dc.h"
#include "platform/rect.h"
#include "platform/string_table.h"
#include "store/records/record_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace
{

QString text(int id)
{
    return QString::fromStdString(std::string(platform::LoadString(id)));
}

// The mark is drawn inside the preview shrunk by a pixel and inset by these
// parts of its width and height.
constexpr int kInsetWidthDivisor = 16;
constexpr int kInsetHeightDivisor = 8;
// The preview's preferred size, pixels.
constexpr QSize kPreviewSize{160, 48};
// The slider's labelled tempi.
constexpr std::array<int, 5> kSliderLabels{30, 50, 100, 150, 200};
// The arrows beside the edit, pixels wide.
constexpr int kUpDownWidth = 18;

COLORREF colourRef(const QColor& colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

} // namespace

CTempoMarkPreview::CTempoMarkPreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(kPreviewSize);
}

// Only the pointer is kept, so the cursor must outlive its use here. Passing the same pointer
// again still schedules a repaint, which is how a changed record reaches the screen.
void CTempoMarkPreview::SetMark(const CTempoMarkCursor* mark, const QColor& colour)
{
    m_pMark = mark;
    m_Colour = colour;
    update();
}

QImage CTempoMarkPreview::Render(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    const QRect inner = QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1);
    if (m_pMark == nullptr) {
        image.fill(palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.fillRect(inner, palette().color(QPalette::Button));
        return image;
    }
    image.fill(palette().color(QPalette::Base));
    const int dx = inner.width() / kInsetWidthDivisor;
    const int dy = inner.height() / kInsetHeightDivisor;
    // QRect's right and bottom name the last pixel inside, hence the + 1. At 160 by 48 pixels
    // inner is 158 by 46, the insets are 9 and 5, and the mark gets 10, 6, 150, 42.
    const LRect rect{inner.left() + dx, inner.top() + dy, inner.right() + 1 - dx,
                     inner.bottom() + 1 - dy};
    CPainterDC dc(image);
    m_pMark->Draw(dc, rect, colourRef(m_Colour), TRANSPARENT);
    return image;
}

void CTempoMarkPreview::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn off the screen, then copied in one go.
    const QImage image = Render(size());
    QPainter screen(this);
    screen.drawImage(0, 0, image);
}

CTempoDlg::CTempoDlg(QWidget* parent)
    : QDialog(parent), m_pTempo(new QLineEdit(this)), m_pUpDown(new QSpinBox(this)),
      m_pSlider(new QSlider(Qt::Horizontal, this)), m_pBaseNote(new QComboBox(this)),
      m_pVisible(new QCheckBox(text(IDS_TEMPO_VISIBILITY), this)),
      m_pPreview(new CTempoMarkPreview(this))
{
    m_Mark.CreateDetached();
    setWindowTitle(text(IDS_TEMPO_CAPTION));
    m_pTempo->setObjectName(QStringLiteral("1152"));
    m_pUpDown->setObjectName(QStringLiteral("1168"));
    m_pSlider->setObjectName(QStringLiteral("1169"));
    m_pBaseNote->setObjectName(QStringLiteral("1136"));
    m_pVisible->setObjectName(QStringLiteral("1040"));
    m_pPreview->setObjectName(QStringLiteral("1088"));
    // The order must match kBaseNoteCodes, because OnInitDialog attaches the codes to these items
    // by index.
    for (const int id : {IDS_TEMPO_EIGHTH, IDS_TEMPO_QUARTER, IDS_TEMPO_DOTTED_QUARTER,
                         IDS_TEMPO_HALF})
        m_pBaseNote->addItem(text(id));
    // The arrows alone: the edit beside them shows the number.
    m_pUpDown->findChild<QLineEdit*>()->hide();
    m_pUpDown->setFixedWidth(kUpDownWidth);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    m_pSlider->setTickInterval(1);
    m_pSlider->setPageStep(1);

    auto* tempoLabel = new QLabel(text(IDS_TEMPO_VALUE), this);
    tempoLabel->setBuddy(m_pTempo);
    auto* noteLabel = new QLabel(text(IDS_TEMPO_BASE_NOTE), this);
    noteLabel->setBuddy(m_pBaseNote);
    auto* labels = new QHBoxLayout;
    for (std::size_t n = 0; n < kSliderLabels.size(); ++n) {
        if (n > 0)
            labels->addStretch();
        labels->addWidget(new QLabel(QString::number(kSliderLabels[n]), this));
    }
    auto* grid = new QGridLayout;
    grid->addWidget(tempoLabel, 0, 0);
    auto* tempoRow = new QHBoxLayout;
    tempoRow->addWidget(m_pTempo);
    tempoRow->addWidget(m_pUpDown);
    grid->addLayout(tempoRow, 0, 1);
    grid->addWidget(m_pSlider, 1, 0, 1, 2);
    grid->addLayout(labels, 2, 0, 1, 2);
    grid->addWidget(noteLabel, 3, 0);
    grid->addWidget(m_pBaseNote, 3, 1);
    grid->addWidget(m_pVisible, 4, 0, 1, 2);
    grid->addWidget(m_pPreview, 5, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // The arrows and the slider go through the edit's text instead of touching the record: slider
    // position 12 writes 120, and onTempoEdited then stores it and moves the arrows.
    connect(m_pTempo, &QLineEdit::textChanged, this, [this] { onTempoEdited(); });
    connect(m_pUpDown, &QSpinBox::valueChanged, this, [this](int tempo) {
        if (!m_bSetting)
            m_pTempo->setText(QString::number(tempo));
    });
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int position) {
        if (!m_bSetting)
            m_pTempo->setText(QString::number(position * 10));
    });
    connect(m_pBaseNote, &QComboBox::currentIndexChanged, this, [this] { onBaseNoteChosen(); });
    connect(m_pVisible, &QCheckBox::clicked, this, [this] {
        ExchangeVisibility(true);
        refreshPreview();
    });
}

// Gives a view into the cursor's own bytes, so writing through it changes the mark; null when the
// cursor has no object, which callers must test.
MetronomeRecord* CTempoDlg::mark() const
{
    std::uint8_t* bytes = m_Mark.GetObject();
    return bytes != nullptr ? &RecordView<MetronomeRecord>(bytes) : nullptr;
}

int CTempoDlg::BaseNote() const
{
    const MetronomeRecord* record = mark();
    return record != nullptr ? BeatWordOf(*record) : 0;
}

int CTempoDlg::Tempo() const
{
    const MetronomeRecord* record = mark();
    return record != nullptr ? record->m_wTempo : 0;
}

bool CTempoDlg::OnInitDialog()
{
    MetronomeRecord* record = mark();
    if (record == nullptr)
        return false;
    // Note and tempo are defaulted separately: a half note with tempo 0 stays a half note and gets
    // 120.
    if (BeatWordOf(*record) == 0) {
        record->m_bValue = kQuarterCode;
        record->m_bDots = 0;
    }
    if (record->m_wTempo == 0)
        record->m_wTempo = kUnsetTempo;
    for (std::size_t n = 0; n < kBaseNoteCodes.size(); ++n)
        m_pBaseNote->setItemData(static_cast<int>(n), kBaseNoteCodes[n]);
    // setRange can move a control's value into the new range and so emit valueChanged; the flag
    // keeps that number out of the edit.
    m_bSetting = true;
    m_pUpDown->setRange(kSlowestTempo, kFastestTempo);
    m_pSlider->setRange(kSliderMin, kSliderMax);
    m_bSetting = false;
    // Must be set before the exchanges, which return at once without it. The edit's handler is
    // live from here, so setting the text in ExchangeTempo also places the slider and the arrows.
    m_bReady = true;
    ExchangeVisibility(false);
    ExchangeBaseNote(false);
    ExchangeTempo(false);
    refreshPreview();
    return true;
}

void CTempoDlg::ExchangeVisibility(bool fromControls)
{
    if (!m_bReady || mark() == nullptr)
        return;
    if (fromControls) {
        // A mark with no choice keeps -1 whatever the box shows; its checked state is for display
        // alone.
        if (m_nVisibility != kVisibilityNotApplicable)
            m_nVisibility = m_pVisible->isChecked() ? 1 : 0;
        return;
    }
    const bool applicable = m_nVisibility != kVisibilityNotApplicable;
    m_pVisible->setChecked(!applicable || m_nVisibility != 0);
    m_pVisible->setEnabled(applicable);
}

void CTempoDlg::ExchangeBaseNote(bool fromControls)
{
    MetronomeRecord* record = mark();
    if (!m_bReady || record == nullptr)
        return;
    if (fromControls) {
        const int index = m_pBaseNote->currentIndex();
        // The code is split into its bytes below: 0x104, the dotted quarter, gives value 4 and one
        // dot. With nothing selected the quarter is taken.
        const int code = index >= 0 ? m_pBaseNote->itemData(index).toInt() : kQuarterCode;
        record->m_bValue = static_cast<std::uint8_t>(code & 0xFF);
        record->m_bDots = static_cast<std::uint8_t>(code >> 8);
        return;
    }
    const int found = m_pBaseNote->findData(BeatWordOf(*record));
    // Blocked because onBaseNoteChosen takes a change as a choice and converts the tempo. A code
    // not in the list shows as index 1, the quarter.
    const QSignalBlocker quiet(m_pBaseNote);
    m_pBaseNote->setCurrentIndex(found >= 0 ? found : 1);
}

void CTempoDlg::ExchangeTempo(bool fromControls)
{
    MetronomeRecord* record = mark();
    if (!m_bReady || record == nullptr)
        return;
    if (fromControls) {
        // Read as an unsigned number: a text that is not one reads as 0.
        const qulonglong typed = m_pTempo->text().trimmed().toULongLong();
        // Capping at 201 before the signed cast keeps a huge number from turning negative and
        // clamping to 30 instead of 200.
        record->m_wTempo = static_cast<std::uint16_t>(
            ClampTempo(static_cast<long long>(std::min<qulonglong>(typed, kFastestTempo + 1))));
        return;
    }
    if (m_pTempo->text().trimmed().toULongLong() != record->m_wTempo)
        m_pTempo->setText(QString::number(record->m_wTempo));
}

void CTempoDlg::onTempoEdited()
{
    if (!m_bReady)
        return;
    // The typed text is left as it is so that a number can be finished: the 1 of 120 stores 30 for
    // the moment.
    ExchangeTempo(true);
    const int position = SliderPositionOf(Tempo());
    // Without the flag the slider would write its tens back: 124 puts it at 12, and the edit would
    // turn into 120.
    m_bSetting = true;
    if (m_pSlider->value() != position)
        m_pSlider->setValue(position);
    m_pUpDown->setValue(Tempo());
    m_bSetting = false;
    refreshPreview();
}

void CTempoDlg::onBaseNoteChosen()
{
    MetronomeRecord* record = mark();
    if (!m_bReady || record == nullptr)
        return;
    // The old note and tempo are read first because ExchangeBaseNote overwrites the note. A
    // quarter at 120 changed to a half is stored and shown as 60; changed to an eighth, it comes
    // to 240 and is shown as 200.
    const int oldNote = BeatWordOf(*record);
    const int oldTempo = record->m_wTempo;
    ExchangeBaseNote(true);
    // The speed stays: the tempo is carried to the new base note, stored
    // as it comes, then shown within the range (which stores it again).
    const int converted = ConvertTempo(oldTempo, oldNote, BeatWordOf(*record));
    record->m_wTempo = static_cast<std::uint16_t>(std::clamp(converted, 0, 0xFFFF));
    m_pTempo->setText(QString::number(ClampTempo(converted)));
}

// Only 0 greys the mark; -1, where there is no choice, is drawn like a shown one.
void CTempoDlg::refreshPreview()
{
    // A hidden mark is previewed in the grey of disabled text.
    const QColor colour = m_nVisibility != 0
                              ? palette().color(QPalette::WindowText)
                              : palette().color(QPalette::Disabled, QPalette::WindowText);
    m_pPreview->SetMark(mark() != nullptr ? &m_Mark : nullptr, colour);
}

bool CTempoDlg::DoModal()
{
    if (!OnInitDialog())
        return false;
    return exec() == QDialog::Accepted;
}

// Reads the controls once more before closing, so the tempo the caller finds is clamped to the
// range.
void CTempoDlg::accept()
{
    ExchangeVisibility(true);
    ExchangeBaseNote(true);
    ExchangeTempo(true);
    QDialog::accept();
}
