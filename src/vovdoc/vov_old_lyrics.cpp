/*
 * Moves hyphen marks one syllable back along a stave's row of chords. For each lyric line it
 * remembers the last chord that had the line, and rewrites that chord's style code once the next
 * syllable is seen.
 */
#include "vovdoc/vov_old_lyrics.h"

#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/record_text.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <string>
#include <vector>

namespace
{

constexpr std::uint8_t kCodeMask = 0x0F;

} // namespace

void ConvertOldLyrics(CScore& score, int cursor)
{
    ScoreContext* context = score.GetContext();
    const std::vector<int> chords = RowChordOffsets(context, cursor);
    if (chords.empty())
        return;
    // Per lyric line, the chord that carried that line last.
    int position[kMaxTextLines];
    for (int& p : position)
        p = chords.front();
    for (std::size_t k = 1; k < chords.size(); ++k) {
        CChordCursor current(&score, cursor, chords[k]);
        const CRecordText c(current.GetLyric());
        const int lines = std::min(c.CountLines(), kMaxTextLines);
        for (int i = 0; i < lines; ++i) {
            CChordCursor previous(&score, cursor, position[i]);
            CRecordText p(previous.GetLyric());
            std::uint8_t style = p.GetLineStyle(i);
            const std::uint8_t before = style & kCodeMask;
            // Codes plain, hyphen, plain become hyphen, word end, plain: the second chord's mark
            // is read here before the next step clears it, so the walk must run forward.
            if ((c.GetLineStyle(i) & kCodeMask) == kKindHyphen)
                style = static_cast<std::uint8_t>((style & ~kCodeMask) | kKindHyphen);
            else if ((style & kCodeMask) == kKindHyphen)
                style = static_cast<std::uint8_t>((style & ~kCodeMask) | kKindWordEnd);
            if ((style & kCodeMask) != before) {
                p.Text().SetLineStyle(i, style);
                RewriteChordLyric(previous, p.Text().GetText());
            }
            // A chord with fewer lines leaves the other positions alone, so a later hyphen reaches
            // back past it.
            position[i] = chords[k];
        }
    }
}
