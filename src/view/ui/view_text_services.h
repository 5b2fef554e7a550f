#pragma once
// The typing of a text object in the score view: what the text tool asks of
// the view (closing an edit, the pointer following a mode change), and the
// edited text written back into its record after each step, so that the
// page shows what is typed. The edit the text tool opened stays open until
// the typing closes it, so a whole typing is one undoable edit.

#include "notation_tools/text_tool.h"

#include <functional>

class CDC;
class CScaleRatio;
class CScore;
class CScoreInteraction;

class CViewTextServices : public ITextToolServices
{
public:
    // `interaction` answers the interaction the view's typing is under way
    // in; `reloadCursor` refreshes the pointer's look (may be null).
    CViewTextServices(CScore& score, std::function<CScoreInteraction&()> interaction,
                      std::function<void()> reloadCursor)
        : m_Score(score), m_Interaction(std::move(interaction)), m_ReloadCursor(std::move(reloadCursor))
    {
    }

    // Ends the typing of a text or lyric (notation_tools/lyric_typing.h).
    void EndTextEdit() override;
    void ReloadToolCursor() override;
    // Writes the editor's text into the edited record and lays the record
    // out again. False while no text is edited.
    bool StoreEditedText();
    // Moves the caret (and with a drag the selection's end) to the point
    // the editor recorded, measured in the edited text's font on `dc`.
    // Whether it moved.
    bool CaretToRecordedPoint(CDC& dc, const CScaleRatio* ratio);

private:
    CScore& m_Score;
    std::function<CScoreInteraction&()> m_Interaction;
    std::function<void()> m_ReloadCursor;
};
