// Stems turned after a transposition: in each measure of one voice, an
// unbeamed stem, or every stem of a beam group, points up when the average
// position of its notes lies below the middle line, down otherwise.

#include "notation_tools/stem_commands.h"
#include "store/records/record_view.h"
#include "store/stave_scans.h"
#include "transposition/transpose_job.h"
#include "transposition/transpose_stave.h"
#include "vovdoc/score_object.h"

#include <map>
#include <set>
#include <vector>

namespace
{

// The notes of one stem, or of one beam group, that the job covered.
struct StemGroup {
    std::vector<int> stems;
    int nSum = 0;
    int nNotes = 0;
};

struct Measure {
    std::set<int> voices;
    std::map<int, StemGroup> groups; // by beam id; unbeamed stems below 0
};

} // namespace

void AdjustStemDirections(CScore& score, const StemCounted& counts, CMeasureRange* range)
{
    ScoreContext* context = score.GetContext();
    std::vector<Measure> measures(1);
    int stem = -1;
    int group = 0;
    int unbeamed = 0;
    ObjScan scan(&score, kTransposeCursor);
    for (int at = scan.FindNext(0, nullptr); at >= 0; at = scan.FindNext(at, nullptr)) {
        const std::uint8_t* record = GetObjectStream(context, kTransposeCursor) + at;
        Measure& measure = measures.back();
        if (HasTag(record, "barl")) {
            if (range != nullptr)
                range->AtBarline(BarlineView(record).m_nMeasure);
            measures.emplace_back();
            stem = -1;
        } else if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            stem = -1;
        } else if (HasTag(record, "stem")) {
            const int voice = StemView(record).m_bVoice & 0x3F;
            measure.voices.insert(voice);
            const bool counted = (range == nullptr || range->In()) && counts(StemView(record));
            stem = counted ? at : -1;
            group = --unbeamed;
            if (counted)
                measure.groups[group].stems.push_back(at);
        } else if (stem >= 0 && (HasTag(record, "beam") || HasTag(record, "bea~"))) {
            // The stem belongs to its beam group, not to a group of its own.
            const int id = HasTag(record, "beam") ? BeamView(record).m_nId : BeamPartView(record).m_nId;
            StemGroup& own = measure.groups[group];
            own.stems.pop_back();
            if (own.stems.empty())
                measure.groups.erase(group);
            group = id;
            measure.groups[group].stems.push_back(stem);
        } else if (stem >= 0 && HasTag(record, "not~")) {
            measure.groups[group].nSum += NoteView(record).m_bPosition;
            ++measure.groups[group].nNotes;
        }
    }
    for (const Measure& measure : measures) {
        if (measure.voices.size() != 1)
            continue;
        for (const auto& [id, notes] : measure.groups) {
            const bool up = notes.nNotes == 0 || notes.nSum < kMiddleLine * notes.nNotes;
            for (const int offset : notes.stems)
                SetStemDirection(score, kTransposeCursor, offset, up);
        }
    }
}

void TransposeJob::adjustStems(CMeasureRange range)
{
    const int voice = m_Settings.nVoice;
    AdjustStemDirections(
        m_Score,
        [voice](const StemRecord& stem) { return voice == kAllVoices || (stem.m_bVoice & 0x3F) == voice; },
        &range);
}
