/*
 * Draws velocity or tempo curves over the staves of a score, as live graphs with child widgets or
 * as cached images, and carries edits back into the score. During a paint PlaceControllerWindow
 * finds or makes a key's graph, draws it and marks it placed; ShowPlacedWindows later turns the
 * marks into visible widgets. Edits go back through ApplyWindow, both for live graphs and for
 * those being dropped, and m_bChanged records it. CheckScorePos has to put score cursor 3 on the
 * stave before GetScoreCursor reads the stave from it.
 */
#include "ct_manager.h"

#include "midi/playback/ct_buffer.h"
#include "midi/playback/ct_graph_window.h"
#include "platform/painter_dc.h"
#include "store/midi_link.h"
#include "store/score_cursor.h"
#include "view/ui/emf_view.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_core.h"

#include <QImage>

#include <algorithm>

namespace
{

// The cursor the manager selects a key's stave with.
constexpr int kManagerCursor = 3;
// The images of mode 1 are painted at a quarter of the stave's size and
// stretched onto it.
constexpr int kImageReduction = 4;
// Resolution of the stretched images (they are copied pixel for pixel).
constexpr int kStretchedDpi = 96;
// The view-row tag of a key.
constexpr int kRowShift = 30;
// Rows 0 to 3 fit the two bits from bit 30 up.
constexpr int kRows = 4;
// The stave's index in a position (see MakeScorePos).
constexpr ControllerKey kStaveIndexBits = 0xFF;

// Set while DestroyWindows runs: destroying a window can lead back into it.
bool g_bDestroying = false;

// Which row of an image `rows` high each row of it stretched `height` high
// shows: the painter's own nearest-pixel stretch of a column of row
// numbers, so that the rows drawn are those a stretch of the whole image
// draws. Empty when the column cannot be stretched.
std::vector<int> stretchedRows(int rows, int height)
{
    // `rows` must be at least 1, since numbers.back() is read below; paintImage asks for a height
    // of at least one pixel.
    std::vector<std::uint32_t> numbers(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        numbers[static_cast<std::size_t>(row)] = static_cast<std::uint32_t>(row);
    // The bitmap's rows run bottom-up: from the last row, one row back per
    // step.
    const DibPixels column{1, rows, 32, -static_cast<std::int64_t>(sizeof(std::uint32_t)),
                           reinterpret_cast<const std::uint8_t*>(&numbers.back())};
    const std::unique_ptr<CPainterDC> stretched =
        CPainterDC::CreateImageDC(1, height, kStretchedDpi);
    if (stretched == nullptr ||
        !stretched->StretchDIBits({0, 0, 1, height}, {0, 0, 1, rows}, column, SRCCOPY))
        return {};
    // Each row number travels as a pixel colour, and the mask drops the alpha byte: row 5 is
    // stored as 0x00000005, may come back as 0xFF000005 and masks to 5 again.
    constexpr QRgb kRowNumberBits = 0xFFFFFF;
    std::vector<int> shown(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        shown[static_cast<std::size_t>(y)] =
            static_cast<int>(stretched->Image()->pixel(0, y) & kRowNumberBits);
    return shown;
}

bool meets(const LRect& a, const LRect& b)
{
    // Right and bottom lie one past the area, so rectangles that only touch do not meet: one
    // starting at x 100 misses one ending at 100.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct UnpackedKey {
    int part = 0;
    int page = 0;
    int system = 0;
    int stave = 0;
};

UnpackedKey unpack(ControllerKey key)
{
    // From the low byte up a key holds stave, system and page, then five bits of part. Key
    // 0x02030104 gives part 2, page 3, system 1, stave 4. The mask 0x1F keeps the view-row bits
    // out of the part.
    return {static_cast<int>(key >> 24 & 0x1F), static_cast<int>(key >> 16 & 0xFF),
            static_cast<int>(key >> 8 & 0xFF), static_cast<int>(key & 0xFF)};
}

} // namespace

CGrCtManager::CGrCtManager(CScoreCore& score)
    : m_crWindowPlot(kControllerWindowPlot), m_crWindowCurve(kVelocityCurveColour), m_crImagePlot(kControllerImagePlot),
      m_crImageCurve(kVelocityImageColour), m_Score(score)
{
}

CGrCtManager::~CGrCtManager()
{
    m_bChanged = false;
    DeleteImages();
    // Pending edits are written into m_Score here, so the score must still be alive. Applying a
    // tempo graph binds the tempo buffer to a stave, which is why the unbinding comes last.
    DestroyWindows();
    if (CGrCtTempoBuffer* buffer = TempoBufferOf(m_Score))
        buffer->UnbindStave();
}

CGrCtManager* ManagerOf(CScoreCore& score)
{
    // The cast gives null both when the score has no controllers and when they do not implement
    // the owner interface.
    auto* owner = dynamic_cast<IControllerManagerOwner*>(score.GetControllers());
    return owner != nullptr ? &owner->Manager() : nullptr;
}

// ---- Around a paint ------------------------------------------------------------------

void CGrCtManager::SetMode(int mode, int kind)
{
    // Both members start at 255, which is none of the declared modes or kinds, so the first call
    // with a declared mode or kind is not skipped.
    if (mode == m_nMode && kind == m_nKind)
        return;
    m_bChanged = false;
    DeleteImages();
    // DeleteImages leaves the stretched copies alone, so they have to be freed separately.
    m_Stretched.clear();
    DestroyWindows();
    if (CGrCtTempoBuffer* buffer = TempoBufferOf(m_Score))
        buffer->UnbindStave();
    m_nMode = mode;
    m_nKind = kind;
    // This replaces colours set earlier through SetWindowColours or SetImageColours; a caller with
    // colours of its own sets them after SetMode.
    UseKindColours();
}

void CGrCtManager::UseKindColours()
{
    const bool tempo = m_nKind == kControllerKindTempo;
    SetWindowColours(kControllerWindowPlot, tempo ? kTempoCurveColour : kVelocityCurveColour);
    SetImageColours(kControllerImagePlot, tempo ? kTempoImageColour : kVelocityImageColour);
}

void CGrCtManager::SetView(CEMFView* view, CEMFDoc* document)
{
    m_pView = view;
    m_pDocument = document;
    m_rcClient = {};
    if (view != nullptr) {
        const QRect area = view->viewport()->rect();
        // QRect's right and bottom are the last pixels inside, LRect's are one past: a viewport
        // 800 wide from 0 has right 799 and gives 800 here. Without a view the rectangle stays
        // empty.
        m_rcClient = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    }
}

void CGrCtManager::SetOffset(int x, int y)
{
    m_Offset = {x, y};
}

void CGrCtManager::SetWindowColours(COLORREF plot, COLORREF curve)
{
    m_crWindowPlot = plot;
    m_crWindowCurve = curve;
}

void CGrCtManager::SetImageColours(COLORREF plot, COLORREF curve)
{
    m_crImagePlot = plot;
    m_crImageCurve = curve;
}

// Belongs before a paint: PlaceControllerWindow sets the mark again for the staves it draws, and
// ShowPlacedWindows hides the windows left unmarked.
void CGrCtManager::HideWindows()
{
    // Only marked here: the windows are hidden or shown after the paint.
    for (auto& [key, entry] : m_Graphs)
        entry.placed = false;
}

// Returns null when the position check fails or the stave, system or tempo buffer cannot be had;
// callers then draw nothing for the key. The check comes first because the system rectangle and
// the stave are both read from the cursor it moves.
std::unique_ptr<CGrCtStaveGraph> CGrCtManager::makeGraph(ControllerKey key, CScoreCore& score,
                                                         CEMFView* view, CEMFDoc* document)
{
    const CCursorGuard guard(&score, kManagerCursor, false);
    if (score.CheckScorePos(key & kKeyStaveBits, kManagerCursor) == 0)
        return nullptr;
    if (m_nKind == kControllerKindTempo) {
        SRect system{};
        if (score.GetSystemRect(kManagerCursor, system) == 0)
            return nullptr;
        // A tempo graph is as wide as its system, where a velocity graph takes the width of its
        // stave.
        auto graph = std::make_unique<CGrCtTempoWnd>(view, document, key);
        if (graph->Configure(score, system.right - system.left) == 0)
            return nullptr;
        return graph;
    }
    std::uint8_t* stave = GetScoreCursor(score.GetContext(), kManagerCursor)->m_pStave;
    if (stave == nullptr)
        return nullptr;
    auto graph = std::make_unique<CGrCtVelocityWnd>(view, document, key);
    graph->Configure(stave);
    return graph;
}

void CGrCtManager::PlaceControllerWindow(ControllerKey key, const LRect& rect, CDC& dc,
                                         bool lineView)
{
    if (m_pView == nullptr || m_pDocument == nullptr || rect.IsEmpty())
        return;
    LRect placed = rect;
    // Only the widget's position takes the offset. The visibility test and the drawing into `dc`
    // below use the rectangle without it.
    placed.Offset(m_Offset.x, m_Offset.y);
    // Remembers whether the graph about to be replaced was the current one, so that its successor
    // can be activated in its place.
    bool wasCurrent = false;
    auto found = m_Graphs.find(key);
    if (found != m_Graphs.end() && (found->second.rect.Width() != placed.Width() ||
                                    found->second.rect.Height() != placed.Height())) {
        // A new size makes a new window; the old one's edits go in first.
        wasCurrent = CGrCtGraph::Current() == found->second.graph.get();
        // The replacement loads its curve from the score, so edits not written back before the
        // erase would be lost with the old graph.
        destroyEntry(found->second, true);
        m_Graphs.erase(found);
        found = m_Graphs.end();
    }
    if (found == m_Graphs.end()) {
        std::unique_ptr<CGrCtStaveGraph> graph = makeGraph(key, m_Score, m_pView, m_pDocument);
        if (graph == nullptr)
            return;
        // One stave can appear in several view rows under different keys, and its velocity graphs
        // are linked with each other. SyncFromLink follows the linking, since a new graph has no
        // partner before it. Tempo graphs are left out.
        if (!graph->IsTempo()) {
            LinkSameStave(*graph);
            graph->SyncFromLink();
        }
        graph->SetColours(kControllerWindowBackground, m_crWindowCurve, m_crWindowPlot);
        graph->Resize(placed.Width(), placed.Height());
        if (wasCurrent)
            graph->Activate(false);
        found = m_Graphs.emplace(key, Entry{std::move(graph), nullptr, placed, false}).first;
    }
    Entry& entry = found->second;
    entry.rect = placed;
    if (lineView != entry.graph->HasStaffBackground())
        entry.graph->SetStaffBackground(lineView);
    // A stave outside the clip keeps its graph but returns before the mark is set; after
    // HideWindows this means that ShowPlacedWindows hides its window.
    if (!dc.RectVisible(rect))
        return;
    entry.placed = true;
    entry.graph->Paint(&dc, rect.left, rect.top, lineView);
}

void CGrCtManager::ShowPlacedWindows()
{
    if (m_pView == nullptr)
        return;
    for (auto& [key, entry] : m_Graphs) {
        const LRect& r = entry.rect;
        if (!entry.placed || !meets(r, m_rcClient)) {
            if (entry.window != nullptr && entry.window->isVisible())
                entry.window->hide();
            continue;
        }
        const QRect geometry(r.left, r.top, r.Width(), r.Height());
        // The pointer is null before the first showing and also after Qt deleted the window along
        // with its view. In both cases a new window is made on the graph that is already there.
        if (entry.window == nullptr) {
            entry.window = new CGrCtGraphWindow(*entry.graph, m_pView->viewport());
            entry.window->setWindowTitle(QString::number(key, 16).toUpper());
            entry.window->setGeometry(geometry);
        } else if (entry.window->geometry() != geometry) {
            entry.window->setGeometry(geometry);
        }
        if (!entry.window->isVisible()) {
            entry.window->show();
            entry.window->update();
        }
    }
}

const QImage* CGrCtManager::ImageOf(ControllerKey key) const
{
    const auto found = m_Images.find(key);
    return found != m_Images.end() ? &found->second.quarter : nullptr;
}

bool CGrCtManager::paintImage(ControllerKey key, const LRect& rect, Image& image)
{
    // Integer division rounds down: a band of 1003 by 90 gives an image of 250 by 22. The lower
    // bound of 1 keeps bands under four pixels from ending up with an empty image.
    const int width = std::max(rect.Width() / kImageReduction, 1);
    const int height = std::max(rect.Height() / kImageReduction, 1);
    // A graph without a window, painted straight into its own image.
    std::unique_ptr<CGrCtStaveGraph> graph =
        m_nKind == kControllerKindTempo ? makeGraph(key, m_Score, m_pView, m_pDocument)
                                        : makeGraph(key, m_Score, nullptr, nullptr);
    if (graph == nullptr)
        return false;
    // Background and plot get the same colour, so that the image is one even area behind the
    // curve.
    graph->SetColours(m_crImagePlot, m_crImageCurve, m_crImagePlot);
    if (!graph->Resize(width, height) || graph->Image() == nullptr)
        return false;
    graph->Paint(nullptr, 0, 0, true);
    const QImage* painted = graph->Image()->Image();
    if (painted == nullptr)
        return false;
    // DrawControllerImage describes these pixels as 32 bits each, which relies on this format.
    image.quarter = painted->convertToFormat(QImage::Format_RGB32);
    ++m_nImagesPainted;
    return true;
}

void CGrCtManager::DrawControllerImage(ControllerKey key, const LRect& rect, CDC& dc)
{
    if (rect.IsEmpty())
        return;
    // Images are found by key alone. When the band changes size, the cached quarter is stretched
    // to the new size and not painted again. A failed paint stores nothing, so the next draw tries
    // again.
    auto found = m_Images.find(key);
    if (found == m_Images.end()) {
        Image image;
        if (!paintImage(key, rect, image))
            return;
        found = m_Images.emplace(key, std::move(image)).first;
    }
    Image& image = found->second;
    const QImage& quarter = image.quarter;
    Stretched& stretched = m_Stretched[key];
    const QImage* pixels = stretched.rows != nullptr ? stretched.rows->Image() : nullptr;
    // The copy is rebuilt when it is missing or when the band's width, the quarter's height or the
    // band's height has changed. A key drawn for the first time arrives here with an empty entry
    // and takes the same path.
    if (pixels == nullptr || pixels->width() != rect.Width() ||
        pixels->height() != quarter.height() ||
        stretched.shown.size() != static_cast<std::size_t>(rect.Height())) {
        // Full width, but only as high as the quarter: for a band of 1000 by 80 the quarter is 250
        // by 20, this copy is 1000 by 20, and `shown` has 80 entries that each name one of the 20
        // rows.
        stretched.rows = CPainterDC::CreateImageDC(rect.Width(), quarter.height(), kStretchedDpi);
        stretched.shown = stretchedRows(quarter.height(), rect.Height());
        image.stretched = false;
        // Dropping the rows makes the next draw find null above and build both parts again, so
        // rows and `shown` are not used unless both were made.
        if (stretched.rows == nullptr || stretched.shown.empty()) {
            stretched.rows.reset();
            return;
        }
    }
    // False for a new image as well as for a new copy. An unchanged stave skips this step, and a
    // stretch that fails is tried again at the next draw.
    if (!image.stretched) {
        // The bitmap's rows run bottom-up: from the last row, one row back
        // per step.
        const DibPixels bitmap{quarter.width(),
                               quarter.height(),
                               32,
                               -static_cast<std::int64_t>(quarter.bytesPerLine()),
                               quarter.constScanLine(quarter.height() - 1)};
        image.stretched = stretched.rows->StretchDIBits({0, 0, rect.Width(), quarter.height()},
                                                        {0, 0, quarter.width(), quarter.height()},
                                                        bitmap, SRCCOPY);
    }
    dc.BitBltRows(rect.left, rect.top, rect.Width(), *stretched.rows, 0, stretched.shown);
}

// ---- Keeping step with the score ---------------------------------------------------------

bool CGrCtManager::UpdateControllers()
{
    // Cleared first, so that the value read after DestroyWindows tells only of edits applied in
    // this call. The tempo buffer is unbound after the windows go because applying their edits can
    // bind it.
    m_bChanged = false;
    DeleteImages();
    DestroyWindows();
    if (CGrCtTempoBuffer* buffer = TempoBufferOf(m_Score))
        buffer->UnbindStave();
    const bool changed = m_bChanged;
    m_bChanged = false;
    return changed;
}

void CGrCtManager::InvalidateControllers(ScorePos position)
{
    // A tempo curve belongs to the whole system and is drawn over its first
    // stave: an edit of any stave of the system changes it.
    const ControllerKey stave = m_nKind == kControllerKindTempo
                                    ? position & kKeyStaveBits & ~kStaveIndexBits
                                    : position & kKeyStaveBits;
    // Keys of one stave differ only in the row bits: 0x02030104 also occurs as 0x42030104,
    // 0x82030104 and 0xC2030104. For tempo the stave byte is cleared first, so that an edit of
    // stave 4 reaches the graph kept under 0x02030100.
    for (int row = 0; row < kRows; ++row) {
        const ControllerKey key = stave | static_cast<ControllerKey>(row) << kRowShift;
        if (auto found = m_Graphs.find(key); found != m_Graphs.end())
            ReloadWindow(*found->second.graph, nullptr);
        m_Images.erase(key);
    }
}

void CGrCtManager::ReloadAll(CScoreCore* score)
{
    for (auto& [key, entry] : m_Graphs)
        ReloadWindow(*entry.graph, score);
}

void CGrCtManager::ReloadWindow(CGrCtStaveGraph& graph, CScoreCore* score)
{
    CScoreCore& s = scoreOf(score);
    // When the position check fails, the graph keeps the curve it has.
    if (s.CheckScorePos(graph.Key() & kKeyStaveBits, kManagerCursor) == 0)
        return;
    // Loading replaces the curve and clears its modified mark, so edits that should survive have
    // to be applied before a reload. The casts rely on IsTempo telling which of the two classes
    // the graph is.
    if (graph.IsTempo())
        static_cast<CGrCtTempoWnd&>(graph).LoadFromBuffer(&s);
    else
        static_cast<CGrCtVelocityWnd&>(graph).LoadFromNotes(
            GetScoreCursor(s.GetContext(), kManagerCursor)->m_pStave);
    graph.Invalidate();
}

bool CGrCtManager::ApplyWindow(CGrCtStaveGraph& graph, bool refreshMidi, CScoreCore* score,
                               bool clearModified)
{
    if (!graph.IsModified())
        return false;
    CScoreCore& s = scoreOf(score);
    // On failure the modified mark stays and nothing is written. On success the cursor stands on
    // the graph's stave, where the velocity branch and the MIDI refresh expect it.
    if (s.CheckScorePos(graph.Key() & kKeyStaveBits, kManagerCursor) == 0)
        return false;
    if (graph.IsTempo())
        static_cast<CGrCtTempoWnd&>(graph).ApplyToBuffer(&s);
    else
        static_cast<CGrCtVelocityWnd&>(graph).ApplyToStave(
            GetScoreCursor(s.GetContext(), kManagerCursor)->m_pStave);
    if (refreshMidi) {
        if (IMidiLink* link = GetMidiLink()) {
            const UnpackedKey at = unpack(graph.Key());
            link->RefreshMidiFrom(s.GetContext(), kManagerCursor, at.stave, at.system, at.page,
                                  at.part);
        }
    }
    // The results of the two apply calls are not looked at, so a modified graph counts as a change
    // even when no note got a new value.
    m_bChanged = true;
    // With clearModified false the mark stays, and RefreshMidiAll can still pick out the same
    // graphs afterwards.
    if (clearModified)
        graph.SetModified(false);
    return true;
}

bool CGrCtManager::UpdateWindows(CScoreCore* score, bool refreshMidi, bool clearModified)
{
    bool any = false;
    // The call stands left of the ||, so it runs for each graph even after an earlier one has
    // returned true.
    for (auto& [key, entry] : m_Graphs)
        any = ApplyWindow(*entry.graph, refreshMidi, score, clearModified) || any;
    return any;
}

void CGrCtManager::RefreshMidiAll(CScoreCore* score)
{
    CScoreCore& s = scoreOf(score);
    const CCursorGuard guard(&s, 0, false);
    for (auto& [key, entry] : m_Graphs)
        if (entry.graph->IsModified())
            RefreshMidiOfWindow(*entry.graph, s);
}

void CGrCtManager::RefreshMidiOfWindow(CGrCtStaveGraph& graph, CScoreCore& score)
{
    if (score.CheckScorePos(graph.Key() & kKeyStaveBits, kManagerCursor) == 0)
        return;
    if (IMidiLink* link = GetMidiLink()) {
        const UnpackedKey at = unpack(graph.Key());
        // The tempo call names no stave, since a tempo curve belongs to a whole system.
        if (graph.IsTempo())
            link->RefreshMidiSystem(score.GetContext(), kManagerCursor, at.system, at.page, at.part);
        else
            link->RefreshMidiFrom(score.GetContext(), kManagerCursor, at.stave, at.system, at.page,
                                  at.part);
    }
    // The mark is cleared even when there is no MIDI link, but stays when the position check above
    // fails.
    graph.SetModified(false);
}

void CGrCtManager::destroyEntry(Entry& entry, bool apply)
{
    // The window goes once the events under way are done with it (this may
    // run inside the view's paint); it shows nothing from now on.
    if (entry.window != nullptr) {
        // deleteLater leaves the widget alive until the event loop gets to it, while the caller
        // frees the graph sooner. Without the detaching, the widget would hold a dangling pointer
        // in the meantime.
        entry.window->Detach();
        entry.window->deleteLater();
    }
    if (apply && entry.graph->IsModified()) {
        ApplyWindow(*entry.graph, false, nullptr, true);
        m_bChanged = true;
    }
}

void CGrCtManager::DestroyWindows()
{
    if (g_bDestroying)
        return;
    g_bDestroying = true;
    // The map is taken first: what a destroyed window leads back into finds
    // it empty.
    std::map<ControllerKey, Entry> graphs;
    graphs.swap(m_Graphs);
    for (auto& [key, entry] : graphs)
        destroyEntry(entry, true);
    g_bDestroying = false;
}

void CGrCtManager::DeleteImages()
{
    m_Images.clear();
}

void CGrCtManager::LinkSameStave(CGrCtStaveGraph& graph)
{
    // Keys are compared without their view-row bits. `graph` need not be in the map yet:
    // PlaceControllerWindow links it before adding it.
    for (auto& [key, entry] : m_Graphs)
        if (entry.graph.get() != &graph && !entry.graph->IsTempo() &&
            (key & kKeyStaveBits) == (graph.Key() & kKeyStaveBits))
            graph.LinkWith(*entry.graph);
}

// The manager keeps ownership, and the pointer dies when the graph is replaced at a new size or
// its windows are destroyed.
CGrCtStaveGraph* CGrCtManager::Graph(ControllerKey key) const
{
    const auto found = m_Graphs.find(key);
    return found != m_Graphs.end() ? found->second.graph.get() : nullptr;
}

CGrCtGraphWindow* CGrCtManager::WindowOf(ControllerKey key) const
{
    const auto found = m_Graphs.find(key);
    // Null also for a graph that has been placed but whose window has not been made yet.
    return found != m_Graphs.end() ? found->second.window.data() : nullptr;
}
