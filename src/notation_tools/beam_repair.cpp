// Repairing the beams of a stave: what an edit left of a beam group that
// lost its start or all but one of its stems is taken apart again.

#include "notation_tools/beam_repair.h"

#include "layout/stave_records.h"
#include "store/beam_groups.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/span_records.h"
#include "store/score_cursor.h"
#include "store/span_group.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <set>
#include <utility>
#include <vector>

namespace
{

// The column layout a chord left alone in its beam group, or continuing a
// beam from before a barline, gets.
constexpr int kRelayoutMode = 1;
// Byte 31 of a stem: its beam comes from before the previous barline.
constexpr std::uint8_t kContinuedFromBarline = 0xF0;

struct BeamedStem {
    int nStem;
    int nBeam; // its beam record, start or continuation
    int nChord;
    int nChordIndex; // the chord's place among the stave's chords, from 0
};

// Every beamed stem of the stave with the beam record after it (before the
// next stem) and the chord it belongs to.
std::vector<BeamedStem> beamedStems(CScore& score)
{
    std::vector<BeamedStem> stems;
    int chord = -1;
    int chordIndex = -1;
    int stem = -1;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            chord = at;
            ++chordIndex;
            stem = -1;
        } else if (HasTag(record, "stem")) {
            const auto* s = reinterpret_cast<const StemRecord*>(record);
            stem = (s->m_bShape & kStemBeamed) != 0 ? at : -1;
        } else if (stem >= 0 && (HasTag(record, "beam") || HasTag(record, "bea~"))) {
            stems.push_back({stem, at, chord, chordIndex});
            stem = -1;
        }
        return true;
    });
    return stems;
}

// Step 1: continuations whose group start does not stand before them go,
// and their stems become unbeamed. True when one went.
bool dropOrphanContinuations(CScore& score)
{
    std::set<int> startedIds;
    std::vector<std::pair<int, int>> orphans; // stem, continuation
    int stem = -1;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (HasTag(record, "stem")) {
            stem = at;
        } else if (HasTag(record, "beam")) {
            startedIds.insert(reinterpret_cast<const BeamRecord*>(record)->m_nId);
        } else if (HasTag(record, "bea~") &&
                   startedIds.count(reinterpret_cast<const BeamPartRecord*>(record)->m_nId) == 0 &&
                   stem >= 0) {
            orphans.emplace_back(stem, at);
        }
        return true;
    });
    ScoreContext* context = score.GetContext();
    // The last first, so that the offsets before each stay valid.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
        auto* s = reinterpret_cast<StemRecord*>(StaveBytes(score, 0, it->first));
        s->m_bShape = static_cast<std::uint8_t>((s->m_bShape & ~kStemBeamed) | kStemFlagged);
        s->m_bBeams = 0;
        s->m_bBeamAcrossBarline = 0;
        score.GoToObject(0, it->second);
        DeleteObjectSpace(context, 0, StaveBytes(score, 0, it->second)[4]);
    }
    return !orphans.empty();
}

// Lays out again, in stave order, the chord of every beamed stem that
// `wanted` picks; each chord is found again by its place among the chords,
// as the layout may change the stream behind it.
template <typename Wanted> void relayoutBeamedChords(CScore& score, Wanted&& wanted)
{
    int done = -1;
    for (;;) {
        const std::vector<BeamedStem> stems = beamedStems(score);
        int next = -1;
        for (const BeamedStem& beamed : stems) {
            if (beamed.nChordIndex <= done || beamed.nChord < 0)
                continue;
            if (wanted(beamed)) {
                next = beamed.nChord;
                done = beamed.nChordIndex;
                break;
            }
        }
        if (next < 0)
            return;
        score.LayoutNoteColumn(next, kRelayoutMode, 0, 0);
    }
}

} // namespace

void RepairBeams(CScore& score)
{
    dropOrphanContinuations(score);
    // Step 2: a chord whose beam group holds fewer than two stems is laid
    // out again.
    relayoutBeamedChords(score, [&score](const BeamedStem& beamed) {
        return CSpanGroup(&score, 0, beamed.nStem, TagValue("beam")).GetCount() < 2;
    });
}

void RunStaffBeamPasses(CScore& score, bool beamsCrossBarlines)
{
    ScoreContext* context = score.GetContext();
    FixStaffBeams(context, 0);
    if (beamsCrossBarlines && MeasureBeamsCrossBarline(context, 0))
        RefreshStaffStems(score);
}

void RunScoreBeamPasses(CScore& score, bool beamsCrossBarlines)
{
    ScoreContext* context = score.GetContext();
    CursorMark place{};
    SaveCursor(context, 0, place);
    ResetCursor(context, 0);
    for (int part = 0; SelectScorePart(context, 0, part) != 0; ++part)
        for (int page = 0; SelectPage(context, 0, page) != 0; ++page)
            for (int system = 0; SelectSystem(context, 0, system) != 0; ++system)
                for (int stave = 0; SelectStave(context, 0, stave) != 0; ++stave)
                    RunStaffBeamPasses(score, beamsCrossBarlines);
    RestoreCursor(context, 0, place);
}

void RefreshStaffStems(CScore& score)
{
    relayoutBeamedChords(score, [&score](const BeamedStem& beamed) {
        const auto* stem = reinterpret_cast<const StemRecord*>(StaveBytes(score, 0, beamed.nStem));
        return (stem->m_bBeamAcrossBarline & kContinuedFromBarline) != 0;
    });
}
