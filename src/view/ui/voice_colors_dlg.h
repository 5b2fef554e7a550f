#pragma once
// CVoiceColorsDlg: one dialog, two faces. "Define Voice Colors" (template
// 216) chooses the colours of voices 1 to 4 and of all voices; "Define
// Hidden Symbols Color" (template 20781) the colours of hidden notes of
// voices 1 to 4 and the general colour of hidden symbols. Each colour is a
// CColorComboBox; Reset puts back the built-in colours (with Shift and Ctrl
// held, the first combo's own colour in all five). The dialog takes and
// returns plain colours; the caller keeps them in the "VOVView" block.

#include "platform/device_context.h"

#include <QDialog>
#include <array>

class CColorComboBox;

inline constexpr int kIddVoiceColours = 216;
inline constexpr int kIddHiddenColours = 20781;

struct VoiceColourChoice {
    std::array<COLORREF, 4> m_acrVoices{};
    // All voices (216), or the general hidden colour (20781).
    COLORREF m_crCommon = 0;
};

// The block's built-in colours of that template's five combos.
VoiceColourChoice BuiltInVoiceColours(int templateId);

class CVoiceColorsDlg : public QDialog
{
public:
    // `templateId` 20781 is the hidden symbols' face; any other the voices'.
    CVoiceColorsDlg(int templateId, const VoiceColourChoice& start, QWidget* parent = nullptr);

    VoiceColourChoice GetChoice() const;
    // Voices 1..4 are combos 0..3, the common colour combo 4.
    CColorComboBox& Combo(int index) const { return *m_apCombos[static_cast<std::size_t>(index)]; }
    void Reset(bool shiftAndCtrl);

private:
    int m_nTemplate;
    std::array<CColorComboBox*, 5> m_apCombos{};
};
