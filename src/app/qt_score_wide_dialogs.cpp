/*
 * Shows the questions and the report that concern a whole score, each in a modal dialog that lives
 * for one call. The two Unify dialogs start from the caller's choice and write it back only on OK,
 * so Cancel leaves it untouched. The System Report turns its figures into text through the string
 * table and ends its dialog with the number of the button pressed, which is then mapped back to a
 * SystemReportButton.
 */
#include "app/qt_score_wide_dialogs.h"

#include "platform/string_table.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>

#include <string>

namespace
{

// Starting Measure's range.
constexpr int kLowestStart = -10000;
// The prompt of StartingMeasure names both limits in words, so a change here needs one there.
constexpr int kHighestStart = 10000;

// The System Report's lines and advice.
constexpr int IDS_REPORT_SYSTEMS = 63032;
// The ONE strings take the staves and the page, the MANY strings the staves and the count;
// systemLine picks between them.
constexpr int IDS_REPORT_LARGEST_ONE = 63033;
constexpr int IDS_REPORT_LARGEST_MANY = 63034;
constexpr int IDS_REPORT_SMALLEST_ONE = 63035;
constexpr int IDS_REPORT_SMALLEST_MANY = 63036;
constexpr int IDS_REPORT_ADVICE = 61489;

// A check whose two radio buttons are enabled only while it is set; the
// first radio is `first`.
struct CheckWithChoice {
    // The dialog owns these widgets through Qt's parent links, so the pointers hold only while it
    // lives.
    QCheckBox* check;
    QRadioButton* first;
    QRadioButton* second;
};

// Adds the check and its box to the layout and returns the widgets for reading after exec.
// Switching the check off disables the radios but keeps their selection, so the choice comes back
// when it is set again.
CheckWithChoice addCheckWithChoice(QDialog& dialog, QVBoxLayout& layout, const char* caption,
                                   const char* firstText, const char* secondText, bool on, bool first)
{
    auto* check = new QCheckBox(QString::fromLatin1(caption), &dialog);
    auto* box = new QGroupBox(&dialog);
    auto* column = new QVBoxLayout(box);
    // The group box is the parent because Qt makes radio buttons with the same parent exclusive.
    // Were the dialog the parent, the two pairs in Unify Score would act as one group of four.
    auto* firstRadio = new QRadioButton(QString::fromLatin1(firstText), box);
    auto* secondRadio = new QRadioButton(QString::fromLatin1(secondText), box);
    column->addWidget(firstRadio);
    column->addWidget(secondRadio);
    (first ? firstRadio : secondRadio)->setChecked(true);
    check->setChecked(on);
    // Set by hand for the opening state, since the toggled signal is connected only afterwards.
    box->setEnabled(on);
    QObject::connect(check, &QCheckBox::toggled, box, &QWidget::setEnabled);
    layout.addWidget(check);
    layout.addWidget(box);
    return {check, firstRadio, secondRadio};
}

// Connects the buttons to accept and reject, which is what lets the callers test exec() against
// QDialog::Accepted.
void addOkCancel(QDialog& dialog, QVBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
}

// With 5 staves, a count of 1 and page 3, the line is made from oneId with 5 and 3. With a count
// of 4 it is made from manyId with 5 and 4, and the page is left out.
std::string systemLine(int oneId, int manyId, int staves, int count, int page)
{
    return count == 1 ? platform::FormatString(oneId, {std::to_string(staves), std::to_string(page)})
                      : platform::FormatString(manyId, {std::to_string(staves), std::to_string(count)});
}

} // namespace

// Zero and negative numbers are valid answers, so Cancel is told by an empty optional and not by a
// special number.
std::optional<int> CQtScoreWideDialogs::StartingMeasure(int shown)
{
    bool ok = false;
    const int number = QInputDialog::getInt(
        QApplication::activeWindow(), QStringLiteral("Starting Measure"),
        QStringLiteral("Begin measure numbering with number:\n"
                       "Valid numbers are -10 000 to 10 000.\nValue 1 is default."),
        shown, kLowestStart, kHighestStart, 1, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool CQtScoreWideDialogs::UnifyScore(UnifyScoreChoice& choice)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Unify Score"));
    auto* layout = new QVBoxLayout(&dialog);
    const CheckWithChoice keyAndTime = addCheckWithChoice(
        dialog, *layout, "Unify &Key and Time", "Based on key signatures found in 1st system.",
        "Based on topmost staffline of each system.", choice.m_bKeyAndTime,
        choice.m_bKeyAndTimeFromFirstSystem);
    const CheckWithChoice clefs = addCheckWithChoice(
        dialog, *layout, "Unify &Clefs", "Based on &1st measure of each system", "&Parse every measure",
        choice.m_bClefs, choice.m_bClefsFromFirstMeasure);
    auto* rests = new QCheckBox(QStringLiteral("Insert Empty &Rests"), &dialog);
    rests->setChecked(choice.m_bEmptyRests);
    layout->addWidget(rests);
    addOkCancel(dialog, *layout);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The widgets can still be read here, because exec() only hides the dialog. The radios are
    // stored even when their check is off, so the selection is kept for the next time.
    choice.m_bKeyAndTime = keyAndTime.check->isChecked();
    choice.m_bKeyAndTimeFromFirstSystem = keyAndTime.first->isChecked();
    choice.m_bClefs = clefs.check->isChecked();
    choice.m_bClefsFromFirstMeasure = clefs.first->isChecked();
    choice.m_bEmptyRests = rests->isChecked();
    return true;
}

bool CQtScoreWideDialogs::UnifyAfterRecognition(UnifyAfterRecognitionChoice& choice)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Unify after recognition"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Do you want to Unify all key and time signatures "
                                                "based on the topmost staffline of each system?"),
                                 &dialog));
    // Both radios have the dialog as parent, which makes them exclusive without a button group.
    auto* yes = new QRadioButton(QStringLiteral("Yes"), &dialog);
    auto* no = new QRadioButton(QStringLiteral("No"), &dialog);
    (choice.m_bYes ? yes : no)->setChecked(true);
    layout->addWidget(yes);
    layout->addWidget(no);
    // Starts clear whatever the choice held on entry, and a tick is passed on only with OK.
    auto* dontShow = new QCheckBox(QStringLiteral("Don't show this window again"), &dialog);
    layout->addWidget(dontShow);
    addOkCancel(dialog, *layout);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.m_bYes = yes->isChecked();
    choice.m_bDontShowAgain = dontShow->isChecked();
    return true;
}

// Joins three formatted strings with nothing between them: the totals, the largest system and the
// smallest. Any line break has to come from the strings themselves.
std::string SystemReportText(const SystemReportFigures& figures)
{
    return platform::FormatString(IDS_REPORT_SYSTEMS, {std::to_string(figures.m_nSystems),
                                                       std::to_string(figures.m_nPages)}) +
           systemLine(IDS_REPORT_LARGEST_ONE, IDS_REPORT_LARGEST_MANY, figures.m_nMostStaves,
                      figures.m_nMostCount, figures.m_nMostPage) +
           systemLine(IDS_REPORT_SMALLEST_ONE, IDS_REPORT_SMALLEST_MANY, figures.m_nFewestStaves,
                      figures.m_nFewestCount, figures.m_nFewestPage);
}

// Returns the button that ended the dialog and sets dontShowAgain on every path, so the value it
// had on entry is not kept.
SystemReportButton ShowQtSystemReport(const SystemReportFigures& figures, bool& dontShowAgain)
{
    QDialog dialog(QApplication::activeWindow());
    // The caption ends with a blank, as the report has always had it.
    dialog.setWindowTitle(QStringLiteral("System Report "));
    auto* layout = new QVBoxLayout(&dialog);
    auto* report = new QPlainTextEdit(QString::fromStdString(SystemReportText(figures)), &dialog);
    report->setReadOnly(true);
    layout->addWidget(report);
    auto* advice = new QLabel(QString::fromStdString(std::string{platform::LoadString(IDS_REPORT_ADVICE)}),
                              &dialog);
    advice->setWordWrap(true);
    layout->addWidget(advice);
    auto* dontShow = new QCheckBox(QStringLiteral("Do not show System Reports anymore"), &dialog);
    layout->addWidget(dontShow);
    auto* buttons = new QDialogButtonBox(&dialog);
    const auto addButton = [&](const char* caption, SystemReportButton button) {
        // A button with ActionRole does not make the box emit accepted or rejected, so each one
        // has to close the dialog itself through done().
        QPushButton* push = buttons->addButton(QString::fromLatin1(caption), QDialogButtonBox::ActionRole);
        // The button value is captured by copy, because the parameter is gone by the time of the
        // click.
        QObject::connect(push, &QPushButton::clicked, &dialog,
                         [&dialog, button] { dialog.done(static_cast<int>(button)); });
        return push;
    };
    // Enter takes the score to its first save.
    addButton("Open VOV file", SystemReportButton::OpenScore)->setDefault(true);
    addButton("Open &Image Editor", SystemReportButton::OpenImageEditor);
    addButton("Open Super &System", SystemReportButton::OpenSuperSystem);
    addButton("Cancel", SystemReportButton::Cancel);
    layout->addWidget(buttons);
    const int result = dialog.exec();
    // Escape and the close box end exec() with QDialog::Rejected, which is 0, and not through one
    // of the buttons. Results other than the three Open values are therefore read as Cancel, which
    // relies on none of those three being 0.
    const auto button = result == static_cast<int>(SystemReportButton::OpenScore) ||
                                result == static_cast<int>(SystemReportButton::OpenImageEditor) ||
                                result == static_cast<int>(SystemReportButton::OpenSuperSystem)
                            ? static_cast<SystemReportButton>(result)
                            : SystemReportButton::Cancel;
    // Only "Open VOV file" takes the dialog's values; the other buttons
    // close it as they are.
    dontShowAgain = button == SystemReportButton::OpenScore && dontShow->isChecked();
    return button;
}
