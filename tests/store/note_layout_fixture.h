#pragma once
// What the note layout and hit tests share: laying a chord out as the note
// column layout does (every stem at its own x, then the stems of a chord
// placed against each other, then the chord's box around its stems), and a
// host lookup that finds a test's host for its score.

#include "store/chord_cursor.h"
#include "store/note_heads.h"
#include "store/records/chord_records.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>

// Lays out the chord at the offset of the cursor's stave; its box becomes
// the union of its stems' boxes.
inline void LayoutChord(IScoreHost& host, int cursor, int chord, int mode = 1)
{
    CChordCursor chords(&host, cursor, chord);
    for (int stem = chords.NextStem(0); stem >= 0; stem = chords.NextStem(0x7FFF)) {
        CStemCursor stems(&host, cursor, stem);
        const auto* record = reinterpret_cast<const VovObject*>(stems.GetStem());
        stems.LayoutStem(record->m_rcBox.left + record->m_nAnchorDx, mode, chord, 0);
    }
    if ((chords.GetChord()[16] & 0x0F) >= 2)
        chords.LayoutStems(mode, 0);
    LRect box;
    chords.GetStemsRect(box);
    chords.SetBounds(box, 0);
}

// Installs a lookup that finds `host` for its score's versions, and puts
// the previous lookup back when it ends.
class HostLookupScope
{
public:
    HostLookupScope(IScoreHost& host, ScoreContext* context)
    {
        m_Previous = SetScoreHostLookup(
            [&host, context](ScoreContext* c) -> IScoreHost* { return c == context ? &host : nullptr; });
    }
    ~HostLookupScope() { SetScoreHostLookup(std::move(m_Previous)); }
    HostLookupScope(const HostLookupScope&) = delete;
    HostLookupScope& operator=(const HostLookupScope&) = delete;

private:
    ScoreHostLookup m_Previous;
};
