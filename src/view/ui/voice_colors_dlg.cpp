/*
 * Builds five colour combos in one of two arrangements, fills them from the starting colours and
 * reads them back on request. The combos are the dialog's only store of the choice, so Reset
 * changes them directly and GetChoice answers whatever they hold, whether the dialog was accepted
 * or not; the caller has to check the dialog's result.
 */
#include "view/ui/voice_colors_dlg.h"

#include "view/ui/color_combo_box.h"
#include "view/view_options.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr int kCommonCombo = 4;

} // namespace

VoiceColourChoice BuiltInVoiceColours(int templateId)
{
    // Read from a freshly made options object, so a change to its defaults reaches Reset as well.
    const ViewDrawOptions builtIn;
    if (templateId == kIddHiddenColours)
        return {builtIn.m_acrHiddenVoice, builtIn.m_crHidden};
    return {builtIn.m_acrVoice, builtIn.m_crNoVoice};
}

// An unknown template is stored as the voices' one, so the constructor and Reset agree on the
// face.
CVoiceColorsDlg::CVoiceColorsDlg(int templateId, const VoiceColourChoice& start, QWidget* parent)
    : QDialog(parent), m_nTemplate(templateId == kIddHiddenColours ? kIddHiddenColours
                                                                   : kIddVoiceColours)
{
    const bool hidden = m_nTemplate == kIddHiddenColours;
    setWindowTitle(hidden ? tr("Define Hidden Symbols Color") : tr("Define Voice Colors"));
    auto* voices = new QFormLayout;
    for (int voice = 0; voice < 4; ++voice) {
        m_apCombos[static_cast<std::size_t>(voice)] = new CColorComboBox(this);
        voices->addRow(tr("Voice &%1").arg(voice + 1), m_apCombos[static_cast<std::size_t>(voice)]);
    }
    m_apCombos[kCommonCombo] = new CColorComboBox(this);
    auto* layout = new QVBoxLayout(this);
    if (hidden) {
        auto* general = new QFormLayout;
        general->addRow(tr("&General"), m_apCombos[kCommonCombo]);
        layout->addLayout(general);
        auto* group = new QGroupBox(tr("Hidden Note Voice Color"), this);
        // Installing the layout moves the voice combos under the group box; the pointers in
        // m_apCombos stay valid, and Qt's parent chain still deletes the combos with the dialog.
        group->setLayout(voices);
        layout->addWidget(group);
    } else {
        voices->addRow(tr("Voice &All"), m_apCombos[kCommonCombo]);
        layout->addLayout(voices);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button of ResetRole emits neither accepted nor rejected, so the dialog stays open.
    QPushButton* reset = buttons->addButton(tr("&Reset"), QDialogButtonBox::ResetRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, [this] {
        // Asks for the state of the keys at this moment rather than at the last event handled.
        const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
        const bool held = (keys & Qt::ShiftModifier) != 0 && (keys & Qt::ControlModifier) != 0;
        if (held)
            QApplication::beep();
        Reset(held);
    });
    for (int voice = 0; voice < 4; ++voice)
        Combo(voice).SelectColor(start.m_acrVoices[static_cast<std::size_t>(voice)]);
    Combo(kCommonCombo).SelectColor(start.m_crCommon);
}

VoiceColourChoice CVoiceColorsDlg::GetChoice() const
{
    VoiceColourChoice choice;
    for (int voice = 0; voice < 4; ++voice)
        choice.m_acrVoices[static_cast<std::size_t>(voice)] = Combo(voice).SelectedColour();
    choice.m_crCommon = Combo(kCommonCombo).SelectedColour();
    return choice;
}

void CVoiceColorsDlg::Reset(bool shiftAndCtrl)
{
    // With Shift and Ctrl, the first combo's own colour in all five.
    if (shiftAndCtrl) {
        // Taken before the loop, whose first step selects a colour in combo 0 itself.
        const COLORREF own = Combo(0).ItemColour(CColorComboBox::kOtherItem);
        for (CColorComboBox* combo : m_apCombos)
            combo->SelectColor(own);
        return;
    }
    const VoiceColourChoice builtIn = BuiltInVoiceColours(m_nTemplate);
    for (int voice = 0; voice < 4; ++voice)
        Combo(voice).SelectColor(builtIn.m_acrVoices[static_cast<std::size_t>(voice)]);
    Combo(kCommonCombo).SelectColor(builtIn.m_crCommon);
}
