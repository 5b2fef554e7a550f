#include "editops/chord_pick.h"

#include "editops/chord_lookup.h"
#include "editops/selected_stave.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

int PickChordNoteAt(ScoreContext* context, SPoint page, int flags)
{
    SelectedStave s;
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr || !s.Open(context, 0))
        return -1;
    const SPoint point{static_cast<std::int16_t>(page.x - rect->left),
                       static_cast<std::int16_t>(page.y - rect->top)};
    const int h = s.Height();
    const int half = h / 2;
    int chord = -1;
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        const int at = GetObjectOffset(context, 0);
        if (!s.IsChord(at))
            continue;
        SRect band = reinterpret_cast<const VovObject*>(object)->m_rcBox;
        // A short chord and a pick that asks for it get a wider band, so
        // that a point near the staff still finds them.
        const bool wide = band.bottom - band.top < h || flags != 0;
        const int grow = wide ? 2 * half : half;
        band.top = static_cast<std::int16_t>(band.top - grow);
        band.bottom = static_cast<std::int16_t>(band.bottom + grow);
        if (PtInSRect(band, point))
            chord = at;
    }
    if (chord < 0)
        return -1;
    // A head under the point counts only when it is one of this chord's.
    if (IScoreHost* host = FindScoreHostOfContext(context)) {
        const int note = CStemCursor(host, 0, -1).HitTestNoteAt(page.x, page.y);
        if (note >= 0 && GetCurrentChord(context, 0) == chord)
            return note;
    }
    SetChordStemNote(context, 0, chord, 0, 0);
    const int stem = PickStemAt(context, 0, point, 0);
    return stem > 0 ? stem : chord;
}
