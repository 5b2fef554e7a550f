#pragma once
// A bound score whose MIDI mirror the tests build through the bridge, as
// the score-to-MIDI conversion will: measure events inserted by position and
// the tracks of the song looked at.

#include "link_fixture.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"

#include <memory>
#include <vector>

class MirrorFixture : public LinkFixture
{
public:
    MirrorFixture()
    {
        m_aScores.push_back(std::make_unique<TestScore>());
        m_pScore = m_aScores.back().get();
        m_pDoc = Bind(*m_pScore);
    }

    ScoreHeader* H() { return m_pScore->header; }
    ScoreContext* C() { return m_pScore->context; }
    // The conversion state of the score's binding.
    ConversionState& State() { return *MidiLinkConversionState(H()); }
    // The mirror as the conversion starts it: an empty song.
    void Empty() { ASSERT_EQ(MidiLinkBeginUpdate(H(), C()), 1); }
    std::uint16_t Insert(int part, int page, int system, int stave, int voice, std::int32_t tick,
                         RepeatMarks marks = {})
    {
        VoiceEventRequest request;
        request.m_nScorePart = part;
        request.m_nPage = page;
        request.m_nSystem = system;
        request.m_nStave = stave;
        request.m_nStaffId = voice;
        request.m_nTime = tick;
        request.m_nRecordOffset = 0;
        request.m_bRepeatStart = marks.bFirst;
        request.m_bRepeatEnd = marks.bSecond;
        request.m_bSecondRepeat = static_cast<std::uint8_t>(marks.nCount);
        request.m_bRepeatLow = static_cast<std::uint8_t>(marks.nEnding);
        request.m_bRepeatHigh = static_cast<std::uint8_t>(marks.nFourth);
        return MidiLinkInsertVoiceEvent(H(), C(), request);
    }
    CMidiTrack* Track(int slot) { return m_pDoc->GetSequence().GetTrackBySlot(slot); }
    // The partners of score part 0, in track 0.
    const std::vector<CVoiceEvent*>& Partners() { return Track(0)->GetMeasureEvents(); }

    TestScore* m_pScore = nullptr;
    CMidDoc* m_pDoc = nullptr;
};
