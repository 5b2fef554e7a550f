// Forwarding from the procedural editing operations to the score object.

#include "editops/score_bridges.h"

#include "store/score_host.h"
#include "store/stem_cursor.h"
#include "vovdoc/score_core.h"

namespace
{

CScoreCore* scoreOf(ScoreContext* context)
{
    // The cast gives null for a null host and for a host of another class alike, so callers need
    // one test.
    return dynamic_cast<CScoreCore*>(FindScoreHostOfContext(context));
}

} // namespace

void RemoveGlissandoAt(ScoreContext* context, int cursor, int offset)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr)
        return;
    // The cursor falls back to the stem before a record that is none.
    CStemCursor stem(host, cursor, offset);
    // Without the position test, a call on a record that is no stem would unlink the stem before
    // it. The argument false leaves the MIDI refresh out.
    if (stem.GetPos() == offset && stem.GetStem() != nullptr)
        stem.RemoveGlissando(false);
}

int ScorePassAtLevel(ScoreContext* context, int level)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    IScorePlacement* placement = InstalledScorePlacement();
    // Both objects are needed: the placement does the pass and the host is what it works on.
    return host != nullptr && placement != nullptr ? placement->ApplyToScoreLevel(*host, level) : 0;
}

int MinGlissandoPartnerCode(ScoreContext* context, int row)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    IScorePlacement* placement = InstalledScorePlacement();
    return host != nullptr && placement != nullptr ? placement->MinGlissandoScope(*host, row) : 0;
}

std::int64_t GetScorePosOfContext(ScoreContext* context, int cursor)
{
    const CScoreCore* score = scoreOf(context);
    return score != nullptr ? static_cast<std::int64_t>(score->GetScorePos(cursor)) : -1;
}

int StepScorePos(ScoreContext* context, int cursor, ScorePos position, ScorePos* out,
                 bool matchPart)
{
    CScoreCore* score = scoreOf(context);
    // The score's method takes the cursor last, unlike this function. Without a score object `out`
    // stays as the caller left it.
    return score != nullptr ? score->StepScorePosForward(position, out, matchPart, cursor) : -1;
}
