#pragma once
// CEMFSplitter: the client of a score window, a vertical splitter of at most
// two rows. With one row it holds the notation view. Asked for the scanned
// page beside the score, it adds the image view as a new top row, so the
// notation view stays the same object below with its zoom, scroll and
// selection; removing either row keeps the notation view.
//
// The notation view's own MIDI binding hears of the pane change: the
// bottom (notation) view is the window of the bound MIDI document's
// playback notifications.

#include "view/ui/emf_view_services.h"

#include <QSplitter>
#include <cstdint>
#include <functional>
#include <memory>

class CEMFDoc;
class CEMFView;
class IControllerPaint;
class IScoreMidiLink;

// The splitter's rule for the image row when the frame is `height` pixels
// high: half of what is left after the horizontal scroll bar and 10 pixels,
// at least 20.
int IdealImageRowHeight(int height, int scrollBarHeight);

class CEMFSplitter : public QSplitter
{
public:
    // Makes the notation view of `document` as the one row, with
    // `notation` and the splitter's own image-row services; an image view
    // takes the notation view's status panes, activation and new windows.
    // `link` answers whether the score's MIDI document plays.
    CEMFSplitter(CEMFDoc& document, std::uint32_t* modeFlags, IScoreMidiLink& link,
                 CEMFViewServices notation = {}, QWidget* parent = nullptr);
    ~CEMFSplitter() override;

    int GetRowCount() const { return m_pImageView != nullptr ? 2 : 1; }
    // Row 0 is the image view when there are two rows.
    CEMFView* GetPane(int row) const;
    CEMFView& NotationView() const { return *m_pNotationView; }
    // Null with one row.
    CEMFView* ImageView() const { return m_pImageView.get(); }

    // Whether the image row may be added now: the notation view's page has
    // an image file (at its stored path or beside the score), and the bound
    // MIDI document is not playing (a score without a binding may always
    // show its page).
    bool CanSplit() const;
    // With one row, adds the image row `heightAbove` pixels high on top
    // unless CanSplit refuses. Returns the number of rows.
    int SplitRow(int heightAbove);
    // Removes `row` of two; whichever row it is, the image view goes and
    // the notation view remains as the one row.
    void DeleteView(int row);
    // A score view asks for its image row back (the Zoom Window was hidden):
    // with one row, SplitRow with `height`.
    void OnShowImageRow(int height);
    // The frame was resized to `height`: with two rows, row 0 takes the
    // ideal height and row 1 the rest.
    void FitRows(int height);

    // Called after the rows changed, with the notation view (the window of
    // the MIDI binding's notifications).
    std::function<void(CEMFView&)> m_onPanesChanged;

protected:
    // The frame keeps the rows at their ideal heights as it is resized.
    void resizeEvent(QResizeEvent* event) override;

private:
    void wirePanes();
    // A row dragged to nothing is removed once the drag has let go of it.
    void onSplitterMoved();

    CEMFDoc& m_Document;
    std::uint32_t* m_pModeFlags;
    IScoreMidiLink& m_Link;
    std::unique_ptr<CEMFView> m_pNotationView;
    // The graphical controllers the notation view's paints place.
    std::unique_ptr<IControllerPaint> m_pControllerPaint;
    std::unique_ptr<CEMFView> m_pImageView;
};
