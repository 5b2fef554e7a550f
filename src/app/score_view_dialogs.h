#pragma once
// What the score view's commands ask the user, behind an interface so that
// tests answer it by script: the colour chooser (COVColorDlg), the chord
// symbols' font, the voice and hidden-symbol colours, the Set MIDI Play
// Range dialog and Associate Image Files. The program's windows
// answer unless a test installs its own.

#include "app/associate_images_dlg.h"
#include "midi/playback/play_range.h"
#include "platform/service_slot.h"
#include "view/ui/chord_font_dlg.h"
#include "view/ui/voice_colors_dlg.h"

#include <optional>

class QWidget;

class IScoreViewDialogs
{
public:
    virtual ~IScoreViewDialogs() = default;
    // The chosen colour on OK.
    virtual std::optional<COLORREF> ChooseColour(COLORREF initial, QWidget* parent) = 0;
    virtual std::optional<ChordFontChoice> ChooseChordFont(const ChordFontChoice& start,
                                                           QWidget* parent) = 0;
    // Define Voice Colors (216) or Define Hidden Symbols Color (20781):
    // the colours on OK.
    virtual std::optional<VoiceColourChoice> ChooseVoiceColours(int templateId,
                                                                const VoiceColourChoice& start,
                                                                QWidget* parent) = 0;
    // The score's pages with their images as the user left them on OK.
    virtual std::optional<AssociateImagesChoice> AssociateImageFiles(
        const std::vector<PageImageItem>& pages, int scoreParts, bool preview, QWidget* parent) = 0;
    // The dialog's choice on OK.
    virtual std::optional<PlayRangeChoice> ChoosePlayRange(const PlayRangeChoice& start,
                                                           QWidget* parent) = 0;
};

IScoreViewDialogs& ScoreViewDialogs();
// Installs `dialogs` (null: the program's windows); returns the previous.
IScoreViewDialogs* SetScoreViewDialogs(IScoreViewDialogs* dialogs);
platform::CServiceSlot<IScoreViewDialogs*>& ScoreViewDialogsSlot();
