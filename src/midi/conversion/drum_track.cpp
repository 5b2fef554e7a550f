#include "midi/conversion/drum_track.h"

#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/mirror_tracks.h"
#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"
#include "platform/string_table.h"
#include "vovdoc/drum_pattern_list.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <string>

namespace
{

constexpr int kDrumsText = 61482; // "Drums"
constexpr int kControllerPan = 10;
constexpr int kCentrePan = 64;
constexpr int kPerMille = 1000; // offsets and durations in thousandths of a beat
constexpr int kHighestKey = 127;
constexpr std::uint8_t kDrumSource = 0; // strokes belong to no staff

// One measure of the song as the score's conversion made it.
struct SongMeasure {
    std::int32_t start;
    std::int32_t length;
    int beats;
};

// Plays the strokes of `pattern`'s bar for measure `measure` into `track`.
void playMeasure(CMidDoc& doc, CMidiTrack& track, const CDrumData& pattern, int measure,
                 const SongMeasure& m)
{
    // A measure of no beats has no beat to place a stroke on.
    if (m.beats <= 0)
        return;
    const int bar = (measure - pattern.m_nBegin) % std::max<int>(pattern.m_nBars, 1);
    const std::int32_t beat = m.length / m.beats;
    const std::int32_t end = m.start + m.length;
    for (const CDrumNote& note : pattern.m_aNotes) {
        if (note.m_nBar != bar || note.m_bBeat >= m.beats)
            continue;
        // A velocity of 0 is a note-off on the wire, and keys stop at 127.
        if (note.m_bVelocity == 0 || note.m_bKey > kHighestKey)
            continue;
        const std::int32_t t =
            std::max(m.start + beat * note.m_bBeat + beat * note.m_nOffset / kPerMille, 0);
        GrowSongTo(doc, t);
        std::int32_t d = std::max(beat * note.m_nDuration / kPerMille, 1);
        if (t + d >= end)
            d = end - t - 1;
        if (d <= 0 || t + d >= end)
            continue;
        CVoiceNoteEvent on(true, kDrumSource);
        on.SetPitch(note.m_bKey);
        on.SetChannel(doc, kDrumChannel);
        on.SetBaseVelocity(note.m_bVelocity);
        on.SetVelocity(note.m_bVelocity);
        on.SetTimeOffset(t);
        on.InsertInTrack(doc, track, false, false, 0, d, false, false);
    }
}

} // namespace

void GenerateDrumTrack(CEMFDoc& emf)
{
    if (CScore* score = emf.GetScore())
        GenerateDrumTrack(emf.GetHeader(), score->GetContext(), emf.m_DrumTrack);
}

void GenerateDrumTrack(ScoreHeader* header, ScoreContext* context, CDrumPatternList& patterns)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr || !patterns.EnsureLoaded())
        return;
    const CBusyScope busy(*doc);
    CMidiSequence& song = doc->GetSequence();

    // The song's measures and its end before the drum track adds to them.
    const std::int32_t songEnd = song.GetEndTime();
    // The rebuild holds the views' updates off, which also keeps the song's
    // own table from being built; this table is the generation's alone.
    CMeasureTable table;
    const bool noConsole = doc->m_bNoConsole;
    doc->m_bNoConsole = false;
    song.BuildMeasureTable(*doc, table);
    song.BuildMeasuresFromVoiceEvents(*doc, table);
    doc->m_bNoConsole = noConsole;
    int measures = table.FindMeasure(songEnd);
    if (measures < 0)
        measures = songEnd < table.GetMeasureStart(0) ? 0 : table.GetCount();

    CMidiTrack* track =
        song.GetTrackBySlot(song.CreateTrack(*doc, false, CMidiSequence::kNoTrack, false, false));
    if (track == nullptr)
        return;
    track->CountChannelUse(*doc, kDrumChannel, false);
    track->InsertControlChange(*doc, kDrumChannel, 0, kControllerPan, kCentrePan);
    track->SetName(*doc, std::string{platform::LoadString(kDrumsText)}, false);
    EndTrack(*doc, *track);

    for (int i = 0; i < measures; ++i) {
        const CDrumData* pattern = patterns.FindAt(i);
        if (pattern == nullptr || !pattern->HasNotes())
            continue;
        const SongMeasure m{table.GetMeasureStart(i), table.GetMeasureLength(i),
                            table.GetMeasureNumerator(i)};
        playMeasure(*doc, *track, *pattern, i, m);
    }
}
