#pragma once
// CRecordText: a string of a stave's text table taken as a formatted text,
// for one use on the stack.

#include "store/formatted_text.h"
#include "store/score_tree.h"

#include <string>

class CRecordText
{
public:
    // From a string of the table, or from none (one empty default line).
    explicit CRecordText(const char* text);
    virtual ~CRecordText();

    CFormattedText& Text() { return m_Text; }
    const CFormattedText& Text() const { return m_Text; }
    int CountLines() const { return m_Text.CountLines(); }
    std::uint8_t GetLineStyle(int n) const { return m_Text.GetLineStyle(n); }
    std::string ToPlainText() const { return m_Text.ToPlainText(); }

private:
    CFormattedText m_Text;
};

// The lyric of the "vrte" at `offset` of the cursor's stave in plain-text
// form, in a new buffer from std::malloc that is also stored through `out`;
// the caller frees it with std::free. Null, and `out` untouched, when the
// chord has no lyric or its plain text is empty.
char* GetChordLyricText(ScoreContext* context, int cursor, int offset, char** out);
