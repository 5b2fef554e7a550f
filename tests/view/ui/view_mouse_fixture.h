#pragma once
// The score view window of WindowFixture with what its mouse and keys reach:
// the document's views (the window itself), the commands it posts, a clean
// editor state, and the points of the page's records on the client.

#include "window_fixture.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/object_stream.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "vovdoc/document_views.h"

#include <QMouseEvent>
#include <QTest>
#include <cstring>
#include <vector>

namespace view_test
{

// The document's views: the one window.
class OneViewViews : public IDocumentViews
{
public:
    explicit OneViewViews(CEMFView*& view) : m_pView(view) {}
    bool GetFirstViewScrollPosition(SPoint& position) override
    {
        position = m_pView->GetPagePosition();
        return true;
    }
    void UpdateAllViews(int hint, const ViewHintRecord& record) override
    {
        ++m_nUpdates;
        m_pView->OnUpdate(hint, &record);
    }
    void ScrollFirstView(SPoint position) override { m_pView->ScrollToPagePosition(position); }
    void ScrollOtherPane(SPoint) override {}
    int m_nUpdates = 0;

private:
    CEMFView*& m_pView;
};

struct MouseWindow : WindowFixture {
    explicit MouseWindow(int pages = 1) : WindowFixture(pages)
    {
        // The clefs and the time signature a new document opens with.
        InsertTemplateClefs(drawing.Score(), kSystemTypeSolo);
        InsertInitialTimeSignature(drawing.Score());
        view->OnUpdate(0);
        pView = view.get();
        drawing.doc.SetViews(&views);
        view->Services().onCommand = [this](int id) { posted.push_back(id); };
        CEditorState& editor = TheEditorState();
        editor.ClearToolChecks(true);
        editor.SetModeWord(kModeInsert);
        drawing.doc.SetModifiedFlag(false);
        EnableUndo(drawing.Score().GetHeader(), 1);
        InitUndoBaseline(drawing.Score().GetHeader());
    }
    ~MouseWindow() { TheEditorState().SetModeWord(kModeInsert); }

    CScore& Score() { return drawing.Score(); }
    // The client point of a page point of the view's page.
    QPoint Client(SPoint page)
    {
        const SPoint scaled = view->PageView().Ratio().ScalePoint(page.x, page.y);
        const SPoint pos = view->PageView().Scroll().PixelPos();
        return {scaled.x - pos.x, scaled.y - pos.y};
    }
    // The first record of `tag` in cursor 0's stave: its offset and page box.
    int Find(const char* tag, LRect* page = nullptr)
    {
        CScore& score = Score();
        const std::uint8_t* stream = GetObjectStream(score.GetContext(), 0);
        const StaveHeader* header = score.GetStaveHeader(0);
        if (stream == nullptr || header == nullptr)
            return -1;
        const SPoint origin = score.GetStaveOrigin(0);
        for (int at = 0; at + 8 <= header->m_nUsed;) {
            const auto* record = reinterpret_cast<const VovObject*>(stream + at);
            if (record->m_bSize < 8)
                return -1;
            if (std::memcmp(record->m_szTag, tag, 4) == 0) {
                if (page != nullptr)
                    *page = {record->m_rcBox.left + origin.x, record->m_rcBox.top + origin.y,
                             record->m_rcBox.right + origin.x, record->m_rcBox.bottom + origin.y};
                return at;
            }
            at += record->m_bSize;
        }
        return -1;
    }
    // The bytes of cursor 0's stave stream.
    std::vector<std::uint8_t> StaveBytes()
    {
        CScore& score = Score();
        const std::uint8_t* stream = GetObjectStream(score.GetContext(), 0);
        const StaveHeader* header = score.GetStaveHeader(0);
        if (stream == nullptr || header == nullptr)
            return {};
        return {stream, stream + header->m_nUsed};
    }
    // Cursor 0 on stave `stave` of system `system` of the first page.
    void SelectStave(int system, int stave)
    {
        Score().SelectSystem(0, system);
        Score().SelectStave(0, stave);
    }
    // A button held across moves: press, moves and release as Qt sends them.
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), button,
                          button, keys);
        QCoreApplication::sendEvent(view->viewport(), &event);
        m_held = button;
    }
    void Move(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent event(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                          m_held, keys);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    void Release(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        const Qt::MouseButton button = m_held == Qt::NoButton ? Qt::LeftButton : m_held;
        m_held = Qt::NoButton;
        QMouseEvent event(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), button,
                          Qt::NoButton, keys);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        Press(at, button, keys);
        Release(at, keys);
    }

    CEMFView* pView = nullptr;
    OneViewViews views{pView};
    std::vector<int> posted;
    Qt::MouseButton m_held = Qt::NoButton;
};

} // namespace view_test
