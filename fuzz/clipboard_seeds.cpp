// Writes the seeds of the score clipboard target: blocks the copy itself
// makes from a one-stave score: staff content (a chord with a lyric, a text,
// a pedal line, a slur), the stave's system, and its whole score part.

#include "editops/score_clipboard_copy.h"
#include "editops/selection_marks.h"
#include "one_stave_score.h"
#include "store/chord_cursor.h"
#include "store/pedal_group.h"
#include "store/text_cursor.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

bool write(const std::filesystem::path& file, const std::vector<std::uint8_t>& block)
{
    if (block.empty())
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipboard_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    COneStaveScore score;
    SetScoreHostLookup([&score](ScoreContext*) -> IScoreHost* { return &score; });
    ScoreContext* context = score.GetContext();
    CTextCursor text(&score, 0, -1);
    text.Insert({400, 210, 460, 230}, "dolce");
    CPedalGroup pedal(&score, 0);
    pedal.Insert({500, 210, 800, 230}, 16);
    pedal.EditAt(600, 220);
    CChordCursor chord(&score, 0, -1);
    const int offset = chord.InsertAt({300, 200, 312, 240}, ObjTag("vrte"), 24);
    if (offset > 0)
        CChordCursor(&score, 0, offset).SetLyric("la");

    SetSelectionFlags(context, SL_STAVE, true);
    bool written = write(folder / "staff_content.bin", BuildScoreClipboardBlock(context));
    context->m_aCursors[0].m_pSystem->m_abKept[0] = kNodeSelected;
    context->m_aCursors[0].m_pPage->m_abKept[0] = kHoldsSelection;
    written = write(folder / "system.bin", BuildScoreClipboardBlock(context)) && written;
    SetSelectionFlags(context, SL_SCOREPART, true);
    written = write(folder / "score_part.bin", BuildScoreClipboardBlock(context)) && written;
    SetScoreHostLookup({});
    return written ? 0 : 1;
}
