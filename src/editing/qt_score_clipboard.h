#pragma once
// The score clipboard over the desktop's clipboard (QClipboard): score
// blocks travel as QMimeData under their private MIME type, so that another
// running copy of the program can paste them. A QGuiApplication must exist.

#include "editops/score_clipboard.h"

class CQtScoreClipboard : public IScoreClipboard
{
public:
    bool HasScoreBlock() const override;
    bool SetScoreBlock(const std::uint8_t* data, std::size_t size) override;
    std::vector<std::uint8_t> GetScoreBlock() const override;
};
