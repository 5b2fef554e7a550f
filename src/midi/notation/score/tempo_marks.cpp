/*
 * Walks one track's events once, placing its tempo metas by measure and offset, then replaces the
 * score controller's points with them. Reading leaves the score untouched; the import converts
 * each tempo to beats per minute as it adds it. The measure index only moves forward, so events
 * must come in tick order.
 */
#include "midi/notation/score/tempo_marks.h"

#include "midi/notation/score/score_tempo.h"
#include "midi/sequence/event_list.h"
#include "midi/sequence/measure_table.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "vovdoc/score_object.h"

#include <cmath>

namespace
{

// The controller's unit: 96 to a quarter note, 384 to a whole note.
constexpr int kPointsPerQuarter = 96;

} // namespace

std::vector<TempoMarkPoint> ReadTempoMarks(CMidiContext& doc)
{
    std::vector<TempoMarkPoint> points;
    const CMidiSequence& sequence = doc.GetSequence();
    const CMidiTrack* track = sequence.GetTrackByNumber(0);
    if (track == nullptr)
        return points;
    const CMeasureTable& table = doc.GetMeasureTable();
    const int division = sequence.GetHeader().m_wDivision;
    // With division 480 the factor is 0.2, so 240 ticks become 48; a zero division leaves ticks
    // unscaled.
    const double factor = division != 0 ? static_cast<double>(kPointsPerQuarter) / division : 1.0;
    int measure = 0;
    const CEventList& list = track->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        const CMetaEvent* meta = AsMetaEvent(event);
        if (meta == nullptr || meta->GetType() != kMetaTempo)
            continue;
        const int tick = event->GetAbsoluteTime();
        // A tempo exactly on a measure's start belongs to that measure, at offset 0; ticks beyond
        // the last start stay in the last measure.
        while (measure + 1 < table.GetCount() && table.GetMeasureStart(measure + 1) <= tick)
            ++measure;
        const int start = table.GetCount() > 0 ? table.GetMeasureStart(measure) : 0;
        TempoMarkPoint point;
        point.measure = measure + 1;
        point.offset = static_cast<int>(std::lround((tick - start) * factor));
        // A stored 0 is kept here; TempoBeatsPerMinute reads it as 500000.
        point.microsPerQuarter = meta->GetStoredTempo();
        points.push_back(point);
    }
    return points;
}

void ImportTempoMarks(CMidiContext& doc, CScore& score)
{
    IScoreControllers* controllers = score.GetControllers();
    if (controllers == nullptr)
        return;
    // Clearing comes first, so a song without tempo metas leaves no old points.
    controllers->ClearPoints();
    for (const TempoMarkPoint& point : ReadTempoMarks(doc))
        controllers->AddTempoPoint(point.measure, point.offset,
                                   TempoBeatsPerMinute(point.microsPerQuarter));
    controllers->PackPoints();
}
