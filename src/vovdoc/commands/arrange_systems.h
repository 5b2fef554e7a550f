#pragma once
// Edit > Arrange Systems...: the space below every system of the first
// score part, set to one value or shared out so that a number of systems
// fills each page, as one score transaction (one undoable step). The
// dialog is a plain record behind IArrangeSystemsDialog, which the score
// dialogs answer and tests script.

class CEMFDoc;

// The dialog's two ways out besides Cancel.
inline constexpr int kArrangeFixedSpacing = 1193;
inline constexpr int kArrangeSystemsPerPage = 1194;

struct ArrangeSystemsChoice {
    int m_nSpacing = 0;        // "Set fixed spacing between all systems"
    int m_nSystemsPerPage = 0; // "Set fixed number of systems per page"
};

class IArrangeSystemsDialog
{
public:
    virtual ~IArrangeSystemsDialog() = default;
    // Shows the choice (the master table's spacing, the systems of cursor
    // 0's page); kArrangeFixedSpacing, kArrangeSystemsPerPage or 0.
    virtual int ArrangeSystems(ArrangeSystemsChoice& choice) = 0;
};

// 1 when the score was changed, else 0. A number of systems below 1 or a
// negative spacing is refused without a change; a page whose systems do
// not fit stops the run with message 61494, keeping the pages before it.
int OnArrangeSystems(CEMFDoc& doc, IArrangeSystemsDialog& dialog);
