/*
 * Lays out and runs a modal message box with one to three buttons, an icon and a check box, and
 * returns the answer code of the button chosen. The free functions at the end set up a box's
 * fields and call one of its show operations, which load the texts, store them through Prepare and
 * end in DoModal. DoModal lays out the window and runs it until Choose, reached by a click or
 * through reject, stores the check state and ends the dialog. Button count, stock captions and
 * answers come from one table indexed by Type(). Each run uses up its preparation, so a box needs
 * a new show operation before it can run again.
 */
#include "msg_box_ex.h"

#include "app_flags.h"
#include "main_window.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

// Buttons shown, stock captions and answers by type; any type not listed
// acts as type 0. Escape and the close box act as button 2; in a one-button
// box, a notice, they act as its button, its only answer.
//
//   type  buttons  stock captions        button 1  button 2  button 3
//   0     1        OK                    1
//   1     1 2      OK Cancel             1         2
//   2     1 2 3    Abort Retry Ignore    3         4         5
//   3     1 2 3    Yes No Cancel         6         7         2
//   4     1 2      Yes No                6         7
//   5     1 2      Retry Cancel          4         2

namespace
{

// Entries past `buttons` are 0; LayOut hides those buttons and loads no caption for them.
struct TypeRow {
    int buttons;
    std::array<int, 3> captionIds;
    std::array<int, 3> results;
};

// The row number is the type number, so the order of the rows must not change.
constexpr std::array<TypeRow, 6> kTypes = {{
    {1, {IDS_BUTTON_OK, 0, 0}, {IDOK, 0, 0}},
    {2, {IDS_BUTTON_OK, IDS_BUTTON_CANCEL, 0}, {IDOK, IDCANCEL, 0}},
    {3, {IDS_BUTTON_ABORT, IDS_BUTTON_RETRY, IDS_BUTTON_IGNORE}, {IDABORT, IDRETRY, IDIGNORE}},
    {3, {IDS_BUTTON_YES, IDS_BUTTON_NO, IDS_BUTTON_CANCEL}, {IDYES, IDNO, IDCANCEL}},
    {2, {IDS_BUTTON_YES, IDS_BUTTON_NO, 0}, {IDYES, IDNO, 0}},
    {2, {IDS_BUTTON_RETRY, IDS_BUTTON_CANCEL, 0}, {IDRETRY, IDCANCEL, 0}},
}};

// The enabled-buttons mask bit of button `index` (0 to 2).
constexpr std::uint8_t enabledBit(int index)
{
    // Button 1 has bit 4, button 2 bit 2 and button 3 bit 1: a mask of 7 enables all three, 5
    // leaves the middle one disabled.
    return static_cast<std::uint8_t>(4 >> index);
}

QString toQ(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string loadText(int id)
{
    // Id 0 means no text and is not looked up.
    return id == 0 ? std::string{} : std::string{platform::LoadString(id)};
}

int newlineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

QStyle::StandardPixmap iconOf(int style)
{
    // A style without icon bits gets the warning sign too; whether an icon shows at all is decided
    // by m_bIconShown.
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONINFORMATION:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxWarning;
    }
}

// The type that follows from which custom captions were given.
int typeOfCaptions(bool second, bool third)
{
    // A third caption without a second is ignored: the box has one button.
    if (!second)
        return MB_OK;
    return third ? MB_YESNOCANCEL : MB_YESNO;
}

} // namespace

// The label, check box and buttons are children of the dialog, so Qt deletes them with it. Without
// a parent the box belongs to whatever window the user works in.
CMsgBoxEx::CMsgBoxEx(QWidget* parent)
    : QDialog(parent != nullptr ? parent : GetMessageOwner()), m_pIcon(new QLabel(this)),
      m_pText(new QLabel(this)),
      m_pCheck(new QCheckBox(this)), m_apButtons{new QPushButton(this), new QPushButton(this),
                                                 new QPushButton(this)}
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_pIcon->setObjectName(QStringLiteral("icon"));
    m_pText->setObjectName(QStringLiteral("text"));
    // Plain text keeps markup characters in a message visible, and matches the way LayOut measures
    // it.
    m_pText->setTextFormat(Qt::PlainText);
    m_pCheck->setObjectName(QStringLiteral("check"));
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = m_apButtons[static_cast<std::size_t>(i)];
        button->setObjectName(QStringLiteral("button%1").arg(i + 1));
        // The index is captured by value: button1 calls Choose(0), button3 Choose(2).
        connect(button, &QPushButton::clicked, this, [this, i] { Choose(i); });
    }
}

CMsgBoxEx::~CMsgBoxEx() = default;

int CMsgBoxEx::Type() const
{
    const int type = m_nStyle & MB_TYPEMASK;
    // Type bits beyond the table's last row become MB_OK, which keeps each index into kTypes in
    // range.
    return type < static_cast<int>(kTypes.size()) ? type : MB_OK;
}

// For type 5, index 0 gives 4 (Retry) and index 1 gives 2 (Cancel). The answer follows the type
// even when the captions are custom.
int CMsgBoxEx::ButtonResult(int index) const
{
    return kTypes[static_cast<std::size_t>(Type())].results[static_cast<std::size_t>(index)];
}

// Only stores the values and marks the box ready; no widget changes before LayOut.
void CMsgBoxEx::Prepare(const std::string& caption, const std::string& text,
                        const std::string& checkText, int style)
{
    m_strCaption = caption;
    m_strText = text;
    m_strCheckText = checkText;
    m_nStyle = style;
    m_bPrepared = 1;
}

int CMsgBoxEx::ShowTexts(const std::string& caption, const std::string& text,
                         const std::string& checkText, int style)
{
    Prepare(caption, text, checkText, style);
    return DoModal();
}

int CMsgBoxEx::ShowIds(int captionId, int textId, int checkTextId, int style)
{
    return ShowTexts(loadText(captionId), loadText(textId), loadText(checkTextId), style);
}

int CMsgBoxEx::ShowCustom(int captionId, int textId, int checkTextId, const char* button1,
                          const char* button2, const char* button3, int style)
{
    // Set before ShowIds, because the box runs inside that call and LayOut reads the flag for
    // captions and button height. Null captions become empty strings, as std::string cannot be
    // built from null.
    m_bCustomCaptions = 1;
    m_astrButtons = {button1 ? button1 : "", button2 ? button2 : "", button3 ? button3 : ""};
    return ShowIds(captionId, textId, checkTextId, style);
}

int CMsgBoxEx::ShowCustomIds(int captionId, int textId, int checkTextId, int button1Id,
                             int button2Id, int button3Id, int style)
{
    m_bCustomCaptions = 1;
    m_astrButtons = {loadText(button1Id), loadText(button2Id), loadText(button3Id)};
    return ShowIds(captionId, textId, checkTextId, style);
}

// The answers are those of a Yes/No box, 6 for the first button and 7 for the second, whatever the
// captions say. Escape counts as the second.
int CMsgBoxEx::AskTwoButtons(int captionId, const std::string& text, int button1Id, int button2Id)
{
    CMsgBoxEx box;
    box.m_bShowCheckBox = 0;
    box.m_bCustomCaptions = 1;
    box.m_astrButtons = {loadText(button1Id), loadText(button2Id), std::string{}};
    return box.ShowTexts(loadText(captionId), text, std::string{}, MB_YESNO | MB_ICONEXCLAMATION);
}

int CMsgBoxEx::DoModal()
{
    // The value -1 is no button's answer, so a caller can tell that nothing was shown.
    if (!m_bPrepared)
        return -1;
    LayOut();
    const int result = exec();
    // What the window's destruction clears: the next run needs a new show
    // operation.
    m_bPrepared = 0;
    // Without this a later ShowTexts on the same box would still use the old captions instead of
    // the stock ones.
    m_bCustomCaptions = 0;
    m_astrButtons = {};
    return result;
}

// The check state is read before done() ends the dialog, so that m_nCheck is current when exec()
// returns. It is stored for every answer, Cancel included.
void CMsgBoxEx::Choose(int index)
{
    m_nCheck = m_pCheck->isChecked() ? 1 : 0;
    done(ButtonResult(index));
}

void CMsgBoxEx::reject()
{
    // Escape and the close box act as button 2, or as the one button of a
    // notice: a window that ignored them would hold the keyboard user, and
    // the window manager's close box would do nothing. A box whose button
    // they stand for is disabled stays open.
    const int button = IsNotice() ? 0 : 1;
    // With mask 5 in a two-button box, bit 2 is clear and Escape does nothing; in a notice bit 4
    // is tested instead.
    if ((m_bEnabledButtons & enabledBit(button)) == 0)
        return;
    Choose(button);
}

bool CMsgBoxEx::IsNotice() const
{
    return kTypes[static_cast<std::size_t>(Type())].buttons < 2;
}

// Takes the same way as Escape, so the box gives that answer, or stays open if that button is
// disabled.
void CMsgBoxEx::CloseAtEnd()
{
    reject();
}

void CMsgBoxEx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The default button is counted from 1. Other values leave button 1, which LayOut has made the
    // default.
    if (m_nDefaultButton != 2 && m_nDefaultButton != 3)
        return;
    const int index = m_nDefaultButton - 1;
    QPushButton* chosen = m_apButtons[static_cast<std::size_t>(index)];
    // A button that is hidden or disabled cannot become the default, so asking for button 3 in a
    // two-button box changes nothing.
    if (!chosen->isVisibleTo(this) || (m_bEnabledButtons & enabledBit(index)) == 0)
        return;
    m_apButtons[0]->setDefault(false);
    chosen->setDefault(true);
    chosen->setFocus();
}

// Sizes in pixels. tmH is the dialog font's height; the window's size is its
// client area, so the frame and caption of the window manager add nothing.
void CMsgBoxEx::LayOut()
{
    const QFontMetrics fm(font());
    const int tmH = fm.height();
    const TypeRow& row = kTypes[static_cast<std::size_t>(Type())];

    setWindowTitle(toQ(m_strCaption));
    const int iconSize =
        m_bIconShown ? style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) : 0;
    m_pIcon->setVisible(m_bIconShown);
    if (m_bIconShown)
        m_pIcon->setPixmap(style()->standardIcon(iconOf(m_nStyle), nullptr, this).pixmap(iconSize));

    // Text block.
    const QString text = toQ(m_strText);
    // Two newlines make three lines, and an empty text still counts as one. The larger of this
    // height and the measured one is used.
    const int lines = newlineCount(m_strText) + 1;
    const int maxW = fm.size(0, text).width();
    const int textH = std::max(tmH * lines, fm.size(0, text).height());

    // Check box: the indicator and its margins beside the text.
    const QString checkText = toQ(m_strCheckText);
    const int edge = 2;
    const int indicatorW = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int indicatorH = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // The indicator is counted twice: a text 100 wide with an indicator of 16 gives 100 + 2 * 18 +
    // 2 = 138.
    const int checkW = fm.size(0, checkText).width() + 2 * (indicatorW + edge) + 2;
    int checkH = std::max({tmH, 2 * (indicatorH + edge) + 2, fm.size(0, checkText).height()});
    // Without a check box only its height goes; checkW still takes part in the window's width.
    if (!m_bShowCheckBox)
        checkH = 0;

    // Buttons: 52 x 14 dialog units, taller by three quarters of a button for
    // every extra line of the longest custom caption.
    const int bw = 52 * fm.averageCharWidth() / 4;
    // A dialog unit is a quarter of the average character width across and an eighth of the font
    // height down. With a width of 7 and a height of 16, a button is 91 x 28.
    int bh = 14 * tmH / 8;
    if (m_bCustomCaptions) {
        const int m = std::max({newlineCount(m_astrButtons[0]), newlineCount(m_astrButtons[1]),
                                newlineCount(m_astrButtons[2])});
        // The 2 rounds to the nearest pixel: a height of 28 and one extra line add (84 + 2) / 4 =
        // 21, giving 49.
        if (m > 0)
            bh += (bh * m * 3 + 2) / 4;
    }
    // Gaps of tmH stand between the buttons: three of 91 with tmH 16 take 273 + 32 = 305.
    const int rowW = row.buttons == 1 ? bw : row.buttons == 2 ? 2 * bw + tmH : 3 * bw + 2 * tmH;

    // Window.
    const int innerW = std::max({iconSize + 2 * tmH + maxW, checkW, rowW});
    int W = innerW + 2 * tmH;
    const int contentH = std::max(textH, iconSize);
    // The four tmH are the space above the content, below it, above the buttons and below them.
    // Both middle gaps remain when the check box is hidden.
    const int H = 4 * tmH + contentH + bh + checkH;

    const int x0 = (W - 2 * tmH - iconSize - maxW) / 2;
    // The smaller of icon and text is centred against the larger: beside a 32-pixel icon, a text
    // 16 high moves down by 8.
    m_pIcon->setGeometry(x0, tmH + (textH > iconSize ? (textH - iconSize) / 2 : 0), iconSize,
                         iconSize);
    m_pText->setGeometry(x0 + iconSize + tmH, tmH + (iconSize > textH ? (iconSize - textH) / 2 : 0),
                         maxW, textH);
    m_pText->setText(text);

    m_pCheck->setVisible(m_bShowCheckBox != 0);
    m_pCheck->setGeometry((W - checkW) / 2, contentH + 2 * tmH, checkW, checkH);
    m_pCheck->setText(checkText);
    // Starts from the value the caller put in; Choose writes the user's setting back to the same
    // field.
    m_pCheck->setChecked(m_nCheck != 0);

    const int y = H - bh - tmH;
    const int xr = (W - rowW) / 2;
    // All three buttons are gone through, so that those beyond the type's count are hidden and
    // lose any caption of an earlier run.
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = m_apButtons[static_cast<std::size_t>(i)];
        const bool shown = i < row.buttons;
        button->setVisible(shown);
        button->setGeometry(xr + i * (bw + tmH), y, bw, bh);
        const std::string caption =
            !shown ? std::string{}
            : m_bCustomCaptions
                ? m_astrButtons[static_cast<std::size_t>(i)]
                : loadText(row.captionIds[static_cast<std::size_t>(i)]).substr(0, 15);
        button->setText(toQ(caption));
        button->setEnabled((m_bEnabledButtons & enabledBit(i)) != 0);
        button->setDefault(i == 0);
    }

    // A caption wider than its button widens the button; then the row is
    // spaced again, centred, with a gap of one part between buttons and two
    // at either end. One-button boxes are fitted too, so that no caption is
    // ever cut.
    {
        bool widened = false;
        int total = 0;
        for (int i = 0; i < row.buttons; ++i) {
            QPushButton* button = m_apButtons[static_cast<std::size_t>(i)];
            // The button's height serves as padding at the sides. With bh 28, a caption 80 wide
            // needs 108, more than the usual 91. The mnemonic flag leaves the "&" out of the
            // measure.
            const int need = fm.size(Qt::TextShowMnemonic, button->text()).width() + bh;
            if (need > button->width()) {
                button->resize(need, bh);
                widened = true;
            }
            total += button->width();
        }
        if (widened) {
            // Two buttons have one gap between them and two parts at each end, 5 in all. With tmH
            // 16 they need at least 5 * 8 = 40: widths of 108 and 91 in a window of 230 leave 31,
            // so W becomes 239, the gap 8, and the buttons start at 16 and 132.
            const int parts = row.buttons + 3;
            if (W - total < parts * (tmH / 2))
                W = total + parts * (tmH / 2);
            const int gap = (W - total) / parts;
            int x = 2 * gap;
            for (int i = 0; i < row.buttons; ++i) {
                QPushButton* button = m_apButtons[static_cast<std::size_t>(i)];
                button->move(x, y);
                x += button->width() + gap;
            }
        }
    }

    setFixedSize(W, H);
    const QWidget* anchor = parentWidget();
    const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // Centred on the whole screen that holds the parent, not on the parent itself. The
        // screen's own origin is added: on a screen 1920 wide that starts at 1920, a box 400 wide
        // goes to 2680.
        const QRect desk = screen->geometry();
        move(desk.x() + (desk.width() - W) / 2, desk.y() + (desk.height() - H) / 2);
    }
}

// With a null `check` the box starts ticked and its final state is dropped. Otherwise the state is
// written back whichever button ended the box.
int MsgBoxEx(int captionId, int textId, int checkTextId, int style, int* check)
{
    CMsgBoxEx box;
    box.m_nCheck = check ? *check : 1;
    const int result = box.ShowIds(captionId, textId, checkTextId, style);
    if (check)
        *check = box.m_nCheck;
    return result;
}

int MsgBoxExText(int captionId, const std::string& text, int checkTextId, int style, int* check)
{
    CMsgBoxEx box;
    box.m_nCheck = check ? *check : 1;
    const int result = box.ShowTexts(loadText(captionId), text, loadText(checkTextId), style);
    if (check)
        *check = box.m_nCheck;
    return result;
}

int MsgBoxEx2(int captionId, int textId, int checkTextId, const char* button1, const char* button2,
              const char* button3, int* check)
{
    CMsgBoxEx box;
    box.m_nCheck = check ? *check : 1;
    // Null, not an empty string, marks a missing caption: an empty second caption still makes a
    // second button. No icon bits are passed, so iconOf gives the warning sign.
    const int type = typeOfCaptions(button2 != nullptr, button3 != nullptr);
    const int result =
        box.ShowCustom(captionId, textId, checkTextId, button1, button2, button3, type);
    if (check)
        *check = box.m_nCheck;
    return result;
}

int MsgBoxEx3(int captionId, int textId, int checkTextId, int button1Id, int button2Id,
              int button3Id, int styleBits, int* check, int defaultButton)
{
    CMsgBoxEx box;
    box.m_nCheck = check ? *check : 1;
    box.m_nDefaultButton = defaultButton;
    // The type comes from the captions, so `styleBits` must hold no type bits: MB_YESNO (4) joined
    // with 1 would become type 5, with the answers of Retry and Cancel.
    const int type = typeOfCaptions(button2Id != 0, button3Id != 0);
    const int result = box.ShowCustomIds(captionId, textId, checkTextId, button1Id, button2Id,
                                         button3Id, type | styleBits);
    if (check)
        *check = box.m_nCheck;
    return result;
}

// A clear flag means the user no longer wants to be asked: the result is 0, which no shown button
// gives, and callers must handle it.
int MsgBoxExAskBit(std::uint32_t askBit, int textId, int checkTextId, int style)
{
    if (!TestAppFlag(askBit))
        return 0;
    int check = 0;
    const int result = MsgBoxEx(IDS_APP_TITLE, textId, checkTextId, style, &check);
    // Ticking the box clears the flag whatever the answer was, so the next call returns at once.
    if (check != 0)
        SetAppFlag(askBit, false);
    return result;
}
