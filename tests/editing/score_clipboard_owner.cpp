// A small program that works the real desktop clipboard for the clipboard
// test: "copy" copies a marked chord of a one-stave score through
// CQtScoreClipboard, prints "copied SIZE" and keeps serving the clipboard
// until it is ended; "read" takes the score block on offer and prints
// "accepted KIND" or "refused: WHY" as the block reader finds it.

#include "editing/qt_score_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_walker.h"
#include "editops/selection_marks.h"
#include "one_stave_score.h"
#include "store/chord_cursor.h"

#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace
{

int copy(QGuiApplication& application)
{
    COneStaveScore score;
    SetScoreHostLookup([&score](ScoreContext*) -> IScoreHost* { return &score; });
    CChordCursor chord(&score, 0, -1);
    const int offset = chord.InsertAt({300, 200, 312, 240}, ObjTag("vrte"), 24);
    if (offset <= 0)
        return 1;
    CChordCursor(&score, 0, offset).SetLyric("la");
    SetSelectionFlags(score.GetContext(), SL_STAVE, true);
    CQtScoreClipboard clipboard;
    const int size = CopySelectionToClipboard(score.GetHeader(), clipboard);
    SetScoreHostLookup({});
    std::printf("copied %d\n", size);
    std::fflush(stdout);
    return size > 0 ? application.exec() : 1;
}

int read()
{
    const std::vector<std::uint8_t> block = CQtScoreClipboard().GetScoreBlock();
    ScoreClipboardLayout layout;
    ClipboardError error;
    if (WalkScoreClipboard(block.data(), block.size(), layout, error))
        std::printf("accepted %d\n", layout.m_nKind);
    else
        std::printf("refused: %s\n", error.m_sText.c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "copy") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: score_clipboard_owner copy|read\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    return std::strcmp(argv[1], "copy") == 0 ? copy(application) : read();
}
