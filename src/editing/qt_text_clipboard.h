#pragma once
// The text clipboard over the desktop's clipboard (QClipboard), converting
// between its Unicode and the score's Windows-1252. A QGuiApplication must
// exist.

#include "editing/text_clipboard.h"

class CQtTextClipboard : public ITextClipboard
{
public:
    bool SetText(std::string_view text) override;
    std::optional<std::string> GetText() const override;
};
