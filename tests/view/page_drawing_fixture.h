#pragma once
// A score made as a new document makes it, drawn page by page offscreen
// through the page renderer at a ratio, with the ink of the drawing found
// again in the image's pixels (in device pixels).

#include "geometry/scale_ratio.h"
#include "platform/painter_dc.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

// Letter paper at 300 dpi (2550 x 3300, margins 100), `parts` parts of the
// system type with `systems` systems, staves of size 100 and gap 200.
NewScoreSettings PageSettings(int systemType, int parts, int systems);

struct PageDrawing {
    explicit PageDrawing(NewScoreSettings settings, CScaleRatio ratio = {1, 2});
    CEMFDoc doc;
    NewScoreSettings settings;
    CScaleRatio ratio;
    std::unique_ptr<CScoreRenderer> staves;
    std::unique_ptr<CPageRenderer> pages;
    QImage image;
    std::unique_ptr<CPainterDC> dc;

    CScore& Score() { return *doc.GetScore(); }
    ScoreContext* Context() { return Score().GetContext(); }
    // A white image of the whole page and its device context.
    void NewImage();
    // Draws page `page` of score part `scorePart` through cursor 1 into a
    // new image; DrawPage's result.
    int Draw(int scorePart = 0, int page = 0);
    // The box of the pixels that pass the test (device pixels), within an
    // area when one is given; nothing when none do.
    std::optional<QRect> Ink(const std::function<bool(QRgb)>& test,
                             std::optional<QRect> within = std::nullopt) const;
    // The rectangle of stave `stave` of system `system` on page 0, scaled.
    QRect StaveRect(int system, int stave);
};

bool PageDark(QRgb pixel);
// Any ink, the faintest edge of a glyph included.
bool AnyInkOf(QRgb pixel);
