#pragma once
// CGrCtManager: where the graphical controllers of one score appear, kept
// consistent with the score. Display modes: 0 nothing, 1 an image of each
// stave's controller painted behind the stave, 2 a live controller window
// over each stave filled with the plot background, 3 the same with the
// stave's music drawn behind the curve. Kinds: velocity (every stave) and
// tempo (the first stave of each system).
//
// A paint of the score view in modes 2 and 3 places the windows
// (PlaceControllerWindow draws each controller into the paint at once);
// the windows are made, moved and shown only after the paint, in
// ShowPlacedWindows, since no widget may be made or moved while one paints.
// Mode 1 paints window-less graphs into images cached per key.

#include "midi/playback/ct_stave_graphs.h"
#include "platform/rect.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CDC;
class CPainterDC;
class CEMFDoc;
class CEMFView;
class CScoreCore;
class CGrCtGraphWindow;

inline constexpr int kControllerModeNone = 0;
inline constexpr int kControllerModeImages = 1;
inline constexpr int kControllerModeFilled = 2;
inline constexpr int kControllerModeLines = 3;
inline constexpr int kControllerKindVelocity = 0x10;
inline constexpr int kControllerKindTempo = 0x20;
// Colours: the live windows' plot and the images' plot, and the curve of
// each kind in both.
inline constexpr COLORREF kControllerWindowPlot = RGB(176, 176, 176);
inline constexpr COLORREF kControllerImagePlot = RGB(236, 236, 246);
inline constexpr COLORREF kControllerWindowBackground = RGB(200, 200, 200);
inline constexpr COLORREF kVelocityCurveColour = RGB(0, 0, 180);
inline constexpr COLORREF kTempoCurveColour = RGB(180, 0, 0);
inline constexpr COLORREF kVelocityImageColour = RGB(150, 150, 230);
inline constexpr COLORREF kTempoImageColour = RGB(230, 150, 150);

class CGrCtManager
{
public:
    explicit CGrCtManager(CScoreCore& score);
    ~CGrCtManager();
    CGrCtManager(const CGrCtManager&) = delete;
    CGrCtManager& operator=(const CGrCtManager&) = delete;

    // ---- Around a paint ---------------------------------------------------------
    // A new mode or kind applies the pending edits, drops the windows and
    // images and unbinds the tempo buffer.
    void SetMode(int mode, int kind);
    int Mode() const { return m_nMode; }
    int Kind() const { return m_nKind; }
    void SetView(CEMFView* view, CEMFDoc* document);
    void SetOffset(int x, int y);
    void SetWindowColours(COLORREF plot, COLORREF curve);
    void SetImageColours(COLORREF plot, COLORREF curve);
    // The colours of the kind shown, for the windows and the images.
    void UseKindColours();
    // Hides every window and marks it not placed.
    void HideWindows();
    // Modes 2 and 3: the window of a stave at `rect` (view pixels before the
    // offset), drawn into `dc` now when the clip shows it.
    void PlaceControllerWindow(ControllerKey key, const LRect& rect, CDC& dc, bool lineView);
    // After the paint: every placed window meeting the client is made,
    // moved and shown.
    void ShowPlacedWindows();
    // Mode 1: the stave's cached image stretched onto `rect`.
    void DrawControllerImage(ControllerKey key, const LRect& rect, CDC& dc);

    // ---- Keeping step with the score -------------------------------------------
    // Applies pending edits, drops windows and images, unbinds the tempo
    // buffer; true when edits were applied.
    bool UpdateControllers();
    // The windows of the position's stave in every view row reload; its
    // cached image goes.
    void InvalidateControllers(ScorePos position);
    void ReloadAll(CScoreCore* score);
    void ReloadWindow(CGrCtStaveGraph& graph, CScoreCore* score);
    // Applies every modified window; true when any was.
    bool UpdateWindows(CScoreCore* score, bool refreshMidi, bool clearModified);
    bool ApplyWindow(CGrCtStaveGraph& graph, bool refreshMidi, CScoreCore* score,
                     bool clearModified);
    void RefreshMidiAll(CScoreCore* score);
    void RefreshMidiOfWindow(CGrCtStaveGraph& graph, CScoreCore& score);
    void DestroyWindows();
    void DeleteImages();
    void LinkSameStave(CGrCtStaveGraph& graph);

    // ---- What tests and the view look at ---------------------------------------
    CGrCtStaveGraph* Graph(ControllerKey key) const;
    CGrCtGraphWindow* WindowOf(ControllerKey key) const;
    int GraphCount() const { return static_cast<int>(m_Graphs.size()); }
    int ImageCount() const { return static_cast<int>(m_Images.size()); }
    // How many images were painted since the manager was made.
    int ImagesPainted() const { return m_nImagesPainted; }
    bool HasImage(ControllerKey key) const { return m_Images.count(key) != 0; }
    // The key's cached picture, a quarter of its band's size; null when
    // there is none.
    const QImage* ImageOf(ControllerKey key) const;

private:
    struct Entry {
        std::unique_ptr<CGrCtStaveGraph> graph;
        // Qt deletes a window with the view it lies on: the entry only
        // watches it.
        QPointer<CGrCtGraphWindow> window;
        LRect rect;
        bool placed = false;
    };

    std::unique_ptr<CGrCtStaveGraph> makeGraph(ControllerKey key, CScoreCore& score,
                                               CEMFView* view, CEMFDoc* document);
    void destroyEntry(Entry& entry, bool apply);
    // The score the operations work on: the given one or the manager's.
    CScoreCore& scoreOf(CScoreCore* score) { return score != nullptr ? *score : m_Score; }

    COLORREF m_crWindowPlot;
    COLORREF m_crWindowCurve;
    COLORREF m_crImagePlot;
    COLORREF m_crImageCurve;
    CScoreCore& m_Score;
    CEMFDoc* m_pDocument = nullptr;
    CEMFView* m_pView = nullptr;
    LRect m_rcClient;
    // A painted image at a quarter of the stave's size (32-bit, so that it
    // stretches as a device-independent bitmap on the painter's fast path),
    // and whether the key's stretched copy shows it.
    struct Image {
        QImage quarter;
        bool stretched = false;
    };
    bool paintImage(ControllerKey key, const LRect& rect, Image& image);

    std::map<ControllerKey, Image> m_Images;
    // Each key's image stretched to the size it was last drawn at, copied as
    // it is while that size holds (stretching on every paint costs more
    // than the page). Only its distinct rows are kept, the quarter's rows
    // stretched across, with the one each row of the band shows: copied
    // from so few rows, a paint reads its images from the cache rather than
    // a band's worth of memory each. The pixels outlive the image they
    // show, and a rebuilt image is stretched into them. Freed when the mode
    // changes.
    struct Stretched {
        std::unique_ptr<CPainterDC> rows;
        std::vector<int> shown;
    };
    std::map<ControllerKey, Stretched> m_Stretched;
    std::map<ControllerKey, Entry> m_Graphs;
    SPoint m_Offset{0, 0};
    bool m_bChanged = false;
    int m_nMode = 255;
    int m_nKind = 255;
    int m_nImagesPainted = 0;
};

// The controllers of a score object that have a manager.
class IControllerManagerOwner
{
public:
    virtual ~IControllerManagerOwner() = default;
    virtual CGrCtManager& Manager() = 0;
};

// The manager of a score object's controllers; null when it has none.
CGrCtManager* ManagerOf(CScoreCore& score);
