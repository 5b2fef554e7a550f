#pragma once
// The Go To dialog as the score view asks it: where the view is and what
// the score holds in, the chosen target out. The score dialogs answer it on
// the screen; tests answer it by script.

#include <optional>

// What the dialog shows, all numbers from 1.
struct GoToRequest {
    int m_nScorePart = 1;
    int m_nPage = 1;
    int m_nMeasure = 1;
    int m_nScorePartCount = 1;
    int m_nPageCount = 1;
    int m_nFirstMeasure = 1;
    int m_nLastMeasure = 1;
    // "Open &target in new view" may be chosen (the document has fewer
    // than two views).
    bool m_bNewViewAllowed = false;
};

inline constexpr int kGoToScorePart = 0;
inline constexpr int kGoToPage = 1;
inline constexpr int kGoToMeasure = 2;

struct GoToChoice {
    int m_nKind = kGoToPage;
    int m_nNumber = 1;
    bool m_bNewView = false;
};

class IGoToDialog
{
public:
    virtual ~IGoToDialog() = default;
    // The choice on OK; nothing on Cancel.
    virtual std::optional<GoToChoice> Ask(const GoToRequest& request) = 0;
};
