#pragma once
// A bound score of a chosen shape whose staves the tests write and convert
// through the score-to-MIDI drivers, and the notes of its MIDI mirror as
// (track, onset, key, length).

#include "midi/conversion/conversion_state.h"
#include "midi/sequence/channel_events.h"
#include "midi/sequence/midi_event.h"
#include "mirror_fixture.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

struct SongNote {
    int track = 0;
    std::int32_t onset = 0;
    int key = 0;
    std::int32_t length = 0;
    auto operator<=>(const SongNote&) const = default;
};

inline void PrintTo(const SongNote& note, std::ostream* out)
{
    *out << "{track " << note.track << ", at " << note.onset << ", key " << note.key << ", for "
         << note.length << "}";
}

class DriverFixture : public MirrorFixture
{
public:
    // A second score of the shape, bound, with one staff table row per
    // stave, row n showing part n + 1 (its staff id, apart from the stave
    // index); the fixture's score from now on.
    void Shape(ScoreShape shape)
    {
        m_aScores.push_back(std::make_unique<TestScore>(shape));
        m_pScore = m_aScores.back().get();
        m_pDoc = Bind(*m_pScore);
        GiveStaffTables(*m_pScore, shape.staves);
        for (int p = 0; p < shape.scoreParts; ++p) {
            ResetCursor(C(), 0);
            SelectScorePart(C(), 0, p);
            SystemStaffTable& master = GetScoreCursor(C(), 0)->m_pScorePart->m_Master;
            for (int n = 0; n < shape.staves; ++n)
                master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n + 1);
        }
        ResetCursor(C(), 0);
        SetCurrentScoreHeader(H());
    }
    // The writer of a stave, selected in cursor 0.
    StaveWriter Stave(int page, int system, int stave, int part = 0)
    {
        EXPECT_TRUE(m_pScore->SelectStave(0, part, page, system, stave));
        return StaveWriter(C(), 0);
    }
    // A measure of chords at x, x + 40, ... of one quarter note each at the
    // staff positions, closed by a barline; the chords' offsets.
    std::vector<int> Quarters(StaveWriter& writer, int x, const std::vector<int>& positions,
                              std::uint8_t value = 4)
    {
        std::vector<int> chords;
        for (int position : positions) {
            StemPlan plan = StemWithNotes({position});
            plan.value = value;
            chords.push_back(writer.Chord(x, {plan}));
            x += 40;
        }
        writer.Barline(x);
        return chords;
    }
    // Every note of the song, sorted, a tied note with the notes it is tied
    // to.
    std::vector<SongNote> Notes()
    {
        std::vector<SongNote> notes;
        ForEachEvent([&](int slot, CMidiEvent* event) {
            // A note tied from the one before sounds as part of it.
            if (event->IsNoteOn() && event->GetOffEvent(*m_pDoc) != nullptr && !event->IsTied())
                notes.push_back({slot, event->GetAbsoluteTime(),
                                 static_cast<const CChannelEvent*>(event)->GetData1(),
                                 event->GetTiedDuration(*m_pDoc)});
        });
        std::sort(notes.begin(), notes.end());
        return notes;
    }
    // Calls `visit` (slot, event) for every event of the song, track by
    // track in list order.
    template <typename Visit> void ForEachEvent(Visit visit)
    {
        CMidiSequence& song = m_pDoc->GetSequence();
        for (int slot = 0; slot < song.GetTrackArraySize(); ++slot) {
            CMidiTrack* track = song.GetTrackBySlot(slot);
            if (track == nullptr)
                continue;
            const CEventList& list = track->GetEvents();
            std::uint16_t h = list.GetHead();
            while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
                visit(slot, event);
        }
    }
    // The ticks of the measure events of a staff's voice track.
    std::vector<std::int32_t> MeasureTicks(int staffId, int scorePart = 0)
    {
        std::vector<std::int32_t> ticks;
        CMidiTrack* track =
            m_pDoc->GetSequence().GetTrackBySlot(m_pDoc->GetVoiceTrack(scorePart, staffId));
        if (track == nullptr)
            return ticks;
        for (const CVoiceEvent* measure : track->GetMeasureEvents())
            ticks.push_back(measure->GetAbsoluteTime());
        return ticks;
    }
};
