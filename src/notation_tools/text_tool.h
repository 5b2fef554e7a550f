#pragma once
// The text tool: a click in Insert mode makes a new text object and opens it
// for typing (switching the editor to Change mode, which the score's
// text-entry flags remember), a click in Change mode opens the text under it
// with the caret at the click (or, beside any text, goes back to Insert when
// the text tool had switched), Delete by Group removes the text under the
// click, and after Edit Shape moved a text it is put back into the row's
// order.

#include "platform/rect.h"

#include <cstdint>
#include <string>

class CScaleRatio;
class CScore;
class CScoreInteraction;
class ITextToolServices;

class CTextTool
{
public:
    // `interaction` is the one of the view whose clicks the tool answers.
    CTextTool(CScore& score, CScoreInteraction& interaction, ITextToolServices& services)
        : m_Score(score), m_Interaction(interaction), m_Services(services)
    {
    }

    // The tool at the point (`rect`'s left and top) or over the dragged
    // rectangle, page units, under the editor's mode; the redraw scope: 3 the
    // system, 0 nothing. A new or opened text leaves its edit open for the
    // typing, which closes it.
    int ToolText(const LRect& rect, const CScaleRatio* ratio);

private:
    int insertText(const LRect& rect);
    int openText(const LRect& rect, const CScaleRatio* ratio);

    CScore& m_Score;
    CScoreInteraction& m_Interaction;
    ITextToolServices& m_Services;
};

// What the text tool asks of the typing and the window.
class ITextToolServices
{
public:
    virtual ~ITextToolServices() = default;
    // Commits a text or lyric being typed, closing its edit.
    virtual void EndTextEdit() = 0;
    // The pointer's look follows a change of the editor's mode.
    virtual void ReloadToolCursor() = 0;
};

// The {value, string} record of lyric typing.
struct RecordText {
    int m_nValue = 0;
    std::string m_strText;
};

// Sets the record's string; null gives an empty one.
void AssignRecordText(RecordText& record, const std::string* text);
