#pragma once
// Edit > Score Header...: the title, the composer line and the name of
// cursor 0's score part, which of them are shown, and the fonts and
// colours of the title and composer styles, changed as one undoable step:
// in place when the header's new height fits above the first staff, else
// through a score transaction that lays the pages out again. The dialog is
// a plain record behind IScoreHeaderDialog, which tests script.

#include "store/text_styles.h"

#include <cstdint>
#include <string>

class CEMFDoc;

// Texts longer than their fields are cut on either path.
inline constexpr int kMostTitleLength = 47;
inline constexpr int kMostPartNameLength = 127;
// Application flag: show the header hint after the command.
inline constexpr std::uint32_t kAppShowHeaderHint = 0x4;

struct ScoreHeaderChoice {
    std::string m_strTitle;
    std::string m_strSubtitle;
    std::string m_strPartName;
    std::uint8_t m_bVisibility = 0; // bit 0 title, 1 composer line, 2 part name
    FontDescription m_TitleFont{};
    std::uint32_t m_dwTitleColour = 0;
    FontDescription m_ComposerFont{};
    std::uint32_t m_dwComposerColour = 0;
};

class IScoreHeaderDialog
{
public:
    virtual ~IScoreHeaderDialog() = default;
    // True for OK.
    virtual bool ScoreHeader(ScoreHeaderChoice& choice) = 0;
    // The hint after the change (string 131); `dontShowAgain` ticked ends
    // it for good.
    virtual void HeaderHint(bool& dontShowAgain) = 0;
};

// The header's height: 200 for a shown title, 100 for a shown composer
// line, then 100 more when either is, and 100 for a tempo.
int ScoreHeaderHeight(const ScoreHeaderChoice& choice, int tempo);

// 1 when the score was changed, else 0.
int OnScoreHeader(CEMFDoc& doc, IScoreHeaderDialog& dialog, std::uint32_t& appFlags);
