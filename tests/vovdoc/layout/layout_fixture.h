#pragma once
// Scores made as the New Document dialog makes them, in a document whose
// journal has taken its baseline, and what the tests read back of their
// pages: page formats, system and stave rectangles.

#include "store/score_tree.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"
#include "vovdoc/stave_respacing.h"

#include <string>
#include <vector>

// Settings for `parts` parts of the system type on the paper (1 Letter, 2
// A4) at 300 dpi: the built-in staff table of the type, cut or repeated to
// the parts, with `systems` systems of as many staves as entries.
NewScoreSettings LayoutSettings(int paper, int systemType, int parts, int systems,
                                int lineSpacing = 100);

// A document holding the score built from the settings.
struct LayoutDoc {
    explicit LayoutDoc(NewScoreSettings settings);
    CEMFDoc doc;
    NewScoreSettings settings;
    CScore& Score() { return *doc.GetScore(); }
    ScoreContext* Context() { return Score().GetContext(); }

    // Runs `command` on the working copy between Begin and End; End's result.
    template <class Command>
    int Transaction(Command&& command, ImagePageRecord* record = nullptr, bool redraw = false)
    {
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) == 0)
            return -1;
        command(working);
        return doc.EndScoreTransaction(working, redraw, record);
    }

    // Page counts and rectangles of score part 0, page by page.
    int Pages();
    std::vector<SRect> Systems(int page);
    std::vector<SRect> Staves(int page, int system);
    PageFormat Format(int page);
};

// Respacing that records what page layout asks of it, stave by stave, and
// changes nothing. Installed while it lives.
struct RecordingRespacing : IStaveRespacing {
    struct Call {
        std::string kind;
        ScorePos stave;
        int n;
    };
    RecordingRespacing();
    ~RecordingRespacing() override;
    int StretchMeasure(ScoreContext* context, int n) override;
    void ScaleStaveVertically(ScoreContext* context, int n) override;
    std::vector<Call> calls;
    IStaveRespacing* previous;
};

inline constexpr int kTopMarginWord = 8;
inline constexpr int kBottomMarginWord = 9;
