/*
 * Answers the score view's questions with real modal windows and keeps the one slot through which
 * callers reach whichever implementation is installed. Each method builds its dialog from the
 * starting values, runs it and hands back the choice only on acceptance, so an empty optional
 * means that nothing is to change. ScoreViewDialogs() reads the slot at each call, so an
 * implementation set through SetScoreViewDialogs() answers from the next question on.
 */
#include "app/score_view_dialogs.h"

#include "midi/playback/play_range_dialog.h"
#include "view/ui/ov_color_dlg.h"

namespace
{

class CQtScoreViewDialogs final : public IScoreViewDialogs
{
public:
    std::optional<COLORREF> ChooseColour(COLORREF initial, QWidget* parent) override
    {
        // DoModal() already yields the optional itself, so there is no exec() result to test as in
        // the methods below.
        return COVColorDlg(initial, parent).DoModal();
    }
    std::optional<ChordFontChoice> ChooseChordFont(const ChordFontChoice& start,
                                                   QWidget* parent) override
    {
        CChordFontDlg dialog(start, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetChoice();
    }
    std::optional<VoiceColourChoice> ChooseVoiceColours(int templateId,
                                                        const VoiceColourChoice& start,
                                                        QWidget* parent) override
    {
        CVoiceColorsDlg dialog(templateId, start, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetChoice();
    }
    std::optional<AssociateImagesChoice> AssociateImageFiles(const std::vector<PageImageItem>& pages,
                                                             int scoreParts, bool preview,
                                                             QWidget* parent) override
    {
        CAssociateImagesDlg dialog(pages, scoreParts, preview, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetChoice();
    }
    std::optional<PlayRangeChoice> ChoosePlayRange(const PlayRangeChoice& start,
                                                   QWidget* parent) override
    {
        CPlayRangeDlg dialog(start, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetChoice();
    }
};

} // namespace

platform::CServiceSlot<IScoreViewDialogs*>& ScoreViewDialogsSlot()
{
    // Declared before the slot that points to it: statics are destroyed in reverse order, so the
    // windows outlive the slot.
    static CQtScoreViewDialogs windows;
    static platform::CServiceSlot<IScoreViewDialogs*> slot(&windows);
    return slot;
}

IScoreViewDialogs& ScoreViewDialogs()
{
    return *ScoreViewDialogsSlot().Get();
}

IScoreViewDialogs* SetScoreViewDialogs(IScoreViewDialogs* dialogs)
{
    return ScoreViewDialogsSlot().Set(dialogs);
}
