/*
 * Shows a chord's label as editable parts and writes edits straight back into the caller's chord
 * and flags. Fill carries the chord into the controls with their signals blocked; a user's edit
 * runs apply, which reads all the controls, passes them to SetLabel, renews the preview and calls
 * m_onLabelChanged. The long form box takes a longer path: it changes the flag, respells the
 * tonality list and then applies. Signals must stay blocked whenever code, not the user, changes a
 * combo box, or apply would run on half-updated controls.
 */
#include "dialogs/ui/chord_label_panel.h"

#include "dialogs/chord_symbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cstring>

namespace
{

constexpr std::uint8_t kLetters = 7;

QString indentedLetter(int letter)
{
    // Each letter is indented two blanks more than the one before, from 0 for C to 12 for B. The
    // panel therefore goes by item index, not by item text.
    return QString(2 * letter, ' ') + QChar("CDEFGAB"[letter]);
}

QComboBox* makeList(QWidget* parent, const char* id, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(id);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

QCheckBox* makeCheck(QWidget* parent, const char* id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(id);
    return box;
}

std::string fieldOf(const char* field, std::size_t size)
{
    // The length is bounded by the array size, so a field filled to its last byte without a
    // terminating zero is still read correctly.
    return std::string(field, ::strnlen(field, size));
}

std::uint8_t accidentals(const QCheckBox* sharp, const QCheckBox* flat)
{
    return static_cast<std::uint8_t>((sharp->isChecked() ? kNoteSharp : 0) |
                                     (flat->isChecked() ? kNoteFlat : 0));
}

} // namespace

CChordLabelPanel::CChordLabelPanel(GuitarChord& chord, int& flags, QWidget* parent)
    : QWidget(parent), m_Chord(chord), m_nFlags(flags)
{
    QStringList roots;
    // The extra first item makes a bass index equal its letter number, with 0 for none; a root
    // index is one less than its letter number.
    QStringList basses{tr("none")};
    for (int letter = 0; letter < kLetters; ++letter) {
        roots << indentedLetter(letter);
        basses << indentedLetter(letter);
    }
    m_pRoot = makeList(this, "1136", roots, false);
    m_pRootSharp = makeCheck(this, "1040", "#");
    m_pRootFlat = makeCheck(this, "1041", "b");
    m_pBass = makeList(this, "1137", basses, false);
    m_pBassSharp = makeCheck(this, "1042", "#");
    m_pBassFlat = makeCheck(this, "1043", "b");
    m_pTonality = makeList(this, "1138", {"", "maj", "min", "dim", "aug"}, true);
    m_pExtension = makeList(this, "1139", {"", "6", "7", "9", "11", "13"}, true);
    m_pAugmentation = makeList(this, "1140",
                               {"", "(b5)", "(#5)", "(add9)", "(add13)", "-5", "+5", "#7", "-9",
                                "+9", "+11", "#", "b", "sus", "(maj7)"},
                               true);
    m_pPreview = new QLineEdit(this);
    m_pPreview->setObjectName("1152");
    m_pPreview->setReadOnly(true);
    m_pLongForm = makeCheck(this, "1044", tr("&Long Tonality Form"));

    auto* grid = new QGridLayout(this);
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(caption(tr("&Root"), m_pRoot), 0, 0);
    grid->addWidget(m_pRoot, 0, 1);
    grid->addWidget(m_pRootSharp, 0, 2);
    grid->addWidget(m_pRootFlat, 0, 3);
    grid->addWidget(caption(tr("&Bass"), m_pBass), 1, 0);
    grid->addWidget(m_pBass, 1, 1);
    grid->addWidget(m_pBassSharp, 1, 2);
    grid->addWidget(m_pBassFlat, 1, 3);
    grid->addWidget(caption(tr("&Tonality"), m_pTonality), 2, 0);
    grid->addWidget(m_pTonality, 2, 1, 1, 3);
    grid->addWidget(caption(tr("&Extension"), m_pExtension), 3, 0);
    grid->addWidget(m_pExtension, 3, 1, 1, 3);
    grid->addWidget(caption(tr("&Augmentation"), m_pAugmentation), 4, 0);
    grid->addWidget(m_pAugmentation, 4, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Label Preview:"), this), 5, 0);
    grid->addWidget(m_pPreview, 5, 1, 1, 3);
    grid->addWidget(m_pLongForm, 6, 0, 1, 4);

    const auto changed = [this] { apply(); };
    // currentIndexChanged also comes when code changes the index, which is why Fill blocks these
    // lists.
    for (QComboBox* list : {m_pRoot, m_pBass})
        connect(list, &QComboBox::currentIndexChanged, this, changed);
    for (QComboBox* text : {m_pTonality, m_pExtension, m_pAugmentation}) {
        // A chosen item is put into the edit field before the label is read.
        connect(text, &QComboBox::activated, this, [this, text](int item) {
            // If the text differs, setEditText already runs apply through editTextChanged. The
            // direct call makes sure it runs when the text was the same.
            text->setEditText(text->itemText(item));
            apply();
        });
        connect(text, &QComboBox::editTextChanged, this, changed);
    }
    // The check boxes use clicked, which setChecked does not emit. Filling them or clearing a
    // partner therefore starts no apply of its own.
    connect(m_pRootSharp, &QCheckBox::clicked, this,
            [this] { exclusive(m_pRootSharp, m_pRootFlat); });
    connect(m_pRootFlat, &QCheckBox::clicked, this,
            [this] { exclusive(m_pRootFlat, m_pRootSharp); });
    connect(m_pBassSharp, &QCheckBox::clicked, this,
            [this] { exclusive(m_pBassSharp, m_pBassFlat); });
    connect(m_pBassFlat, &QCheckBox::clicked, this,
            [this] { exclusive(m_pBassFlat, m_pBassSharp); });
    connect(m_pLongForm, &QCheckBox::clicked, this, [this] { toggleLongForm(); });
    // Comes last because it needs every control to exist.
    Fill();
}

void CChordLabelPanel::Fill()
{
    // Without these, the first list set would run apply and write the remaining controls' old
    // contents into the chord before they were filled. The blocks last until the function returns.
    const QSignalBlocker blocks[] = {QSignalBlocker(m_pRoot), QSignalBlocker(m_pBass),
                                     QSignalBlocker(m_pTonality), QSignalBlocker(m_pExtension),
                                     QSignalBlocker(m_pAugmentation)};
    const int root = m_Chord.m_bRoot & kNoteLetterMask;
    // Letters 1 to 7 are items 0 to 6; a letter outside that range leaves the list with nothing
    // selected.
    m_pRoot->setCurrentIndex(root >= 1 && root <= kLetters ? root - 1 : -1);
    m_pRootSharp->setChecked(m_Chord.m_bRoot & kNoteSharp);
    m_pRootFlat->setChecked(m_Chord.m_bRoot & kNoteFlat);
    const int bass = m_Chord.m_bBass & kNoteLetterMask;
    // No shift here, as item 0 is "none"; a letter above 7 also shows as none.
    m_pBass->setCurrentIndex(bass <= kLetters ? bass : 0);
    m_pBassSharp->setChecked(m_Chord.m_bBass & kNoteSharp);
    m_pBassFlat->setChecked(m_Chord.m_bBass & kNoteFlat);
    // The flag marks the short form, so the box shows its opposite.
    m_pLongForm->setChecked((m_nFlags & kChordShortTonality) == 0);
    m_pTonality->setEditText(QString::fromStdString(
        SpellTonality(fieldOf(m_Chord.m_szTonality, sizeof(m_Chord.m_szTonality)), m_nFlags)));
    m_pExtension->setEditText(
        QString::fromStdString(fieldOf(m_Chord.m_szExtension, sizeof(m_Chord.m_szExtension))));
    m_pAugmentation->setEditText(QString::fromStdString(
        fieldOf(m_Chord.m_szAugmentation, sizeof(m_Chord.m_szAugmentation))));
    // Must follow the tonality's setEditText, since it reads that text and selects the matching
    // item.
    respellTonalities();
    ShowLabel();
}

void CChordLabelPanel::ShowLabel()
{
    m_pPreview->setText(QString::fromStdString(ComposeLabel(m_Chord, m_nFlags)));
}

void CChordLabelPanel::apply()
{
    // Nothing selected is index -1, which counts as item 0, the letter C.
    const int rootItem = std::max(m_pRoot->currentIndex(), 0);
    // The letter number and the accidental bits share one byte: E with the flat box ticked is item
    // 2 and gives 3 + kNoteFlat.
    const auto root =
        static_cast<std::uint8_t>(rootItem + 1 + accidentals(m_pRootSharp, m_pRootFlat));
    const int bassItem = std::max(m_pBass->currentIndex(), 0);
    // With "none" chosen the byte is a plain 0 even if an accidental box is still ticked.
    const auto bass = static_cast<std::uint8_t>(
        bassItem == 0 ? 0 : bassItem + accidentals(m_pBassSharp, m_pBassFlat));
    const std::string tonality = m_pTonality->currentText().toStdString();
    const std::string extension = m_pExtension->currentText().toStdString();
    const std::string augmentation = m_pAugmentation->currentText().toStdString();
    const bool changed =
        SetLabel(m_Chord, root, bass, tonality.c_str(), extension.c_str(), augmentation.c_str());
    ShowLabel();
    // Called last, so the chord and the preview already agree when the owner reacts. It is called
    // for unchanged labels too, with false.
    if (m_onLabelChanged)
        m_onLabelChanged(changed);
}

void CChordLabelPanel::respellTonalities()
{
    const QSignalBlocker block(m_pTonality);
    // Taken before the loop, because renaming the current item makes an editable combo box
    // overwrite its edit text.
    const QString edit = m_pTonality->currentText();
    for (int item = 0; item < m_pTonality->count(); ++item) {
        const std::string text = m_pTonality->itemText(item).toStdString();
        const std::string spelled = SpellTonality(text, m_nFlags);
        if (spelled != text)
            m_pTonality->setItemText(item, QString::fromStdString(spelled));
    }
    const QString shown = QString::fromStdString(SpellTonality(edit.toStdString(), m_nFlags));
    const int match = m_pTonality->findText(shown);
    // Typed text that matches no item leaves the selection alone and is kept in the edit field by
    // the last line.
    if (match >= 0)
        m_pTonality->setCurrentIndex(match);
    m_pTonality->setEditText(shown);
}

void CChordLabelPanel::toggleLongForm()
{
    // The flag changes first because the respelling and the label below both depend on it. Being a
    // reference, it changes for the owner at once.
    if (m_pLongForm->isChecked())
        m_nFlags &= ~kChordShortTonality;
    else
        m_nFlags |= kChordShortTonality;
    respellTonalities();
    // The respelling ran with signals blocked, so the new spelling reaches the chord only through
    // this call.
    apply();
}

void CChordLabelPanel::exclusive(QCheckBox* checked, QCheckBox* partner)
{
    // Only ticking clears the partner; unticking leaves both boxes clear, a plain letter.
    if (checked->isChecked())
        partner->setChecked(false);
    apply();
}
