/*
 * Opens the bound document for one operation and resolves what the operation works on: a track
 * from its slot, a measure event from its handle, and a measure event's partner from its packed
 * key. The constructor fixes the document once and the lookups dereference it unchecked, so
 * callers test the scope before using them. Lookups answer null for what is missing, but those
 * that go through the part track may create it on the way.
 */
#include "midi/conversion/mirror_tracks.h"

#include "midi/conversion/midi_link_table.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"

#include <stdexcept>

CMirrorScope::CMirrorScope(ScoreHeader* header, ScoreContext* context, bool create)
{
    m_pDoc = MidiLinkFind(header, context);
    if (m_pDoc == nullptr && create && MidiLinkCreateDoc(header, context) != 0)
        m_pDoc = MidiLinkFind(header, context);
    // The busy mark is held in an optional member, so it exists only for a bound document and ends
    // with the scope.
    if (m_pDoc != nullptr)
        m_Busy.emplace(*m_pDoc);
}

CMidiTrack* MirrorTrackAt(CMidiSequence& song, int slot)
{
    if (slot == CMidiSequence::kNoTrack)
        return nullptr;
    // The song's lookup raises an exception for a slot past its arrays; a
    // missing track is an answer here.
    try {
        // Negative slots skip this bound check, so the handler below is what turns a bad one into
        // null.
        if (slot >= 0 && slot >= song.GetTrackArraySize())
            return nullptr;
        return song.GetTrackBySlot(slot);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

CMidiTrack* CMirrorScope::VoiceTrack(int scorePart, int voice)
{
    return MirrorTrackAt(m_pDoc->GetSequence(), m_pDoc->GetVoiceTrack(scorePart, voice));
}

CMidiTrack* CMirrorScope::PartTrack(int scorePart)
{
    if (scorePart < 0)
        return nullptr;
    CMidiSequence& song = m_pDoc->GetSequence();
    // The returned slot serves just as a success test; the track itself is read at the negated
    // score part, so part 3 is slot -3 and part 0 is slot 0.
    const int slot = song.EnsureTrack(*m_pDoc, false, scorePart);
    CMidiTrack* track = slot == CMidiSequence::kNoTrack ? nullptr : MirrorTrackAt(song, -scorePart);
    if (track != nullptr)
        EndTrack(*m_pDoc, *track);
    return track;
}

CVoiceEvent* CMirrorScope::Measure(int scorePart, int voice, std::uint16_t handle)
{
    if (handle == 0 || handle == 0xFFFF)
        return nullptr;
    CMidiTrack* track = VoiceTrack(scorePart, voice);
    return track != nullptr ? AsMeasureEvent(track->EventAt(handle)) : nullptr;
}

CMeasureVoiceEvent* CMirrorScope::PartnerOf(CMidiTrack& track, const CVoiceEvent& measure)
{
    // A key of zero or less names no position, so the search ends before the part track is
    // touched.
    const std::int32_t key = track.GetVoiceEventKey(measure.GetHandle(0));
    if (key <= 0)
        return nullptr;
    CMidiTrack* part = PartTrack(measure.GetKeyScorePart());
    if (part == nullptr)
        return nullptr;
    CVoiceEvent* partner = AsMeasureEvent(part->EventAt(part->FindVoiceEventByKey(key)));
    return partner != nullptr && partner->IsMeasureVoiceEvent()
               ? static_cast<CMeasureVoiceEvent*>(partner)
               : nullptr;
}

void EndTrack(CMidDoc& doc, CMidiTrack& track)
{
    const CMidiEvent* tail = track.GetTailEvent();
    if (tail != nullptr && tail->IsEndOfTrack())
        return;
    // The end event goes at the tail's time, or at tick 0 in an empty track, so it adds no length.
    CMetaEvent end(kMetaEndOfTrack, 0, nullptr);
    end.SetTimeOffset(tail != nullptr ? tail->GetAbsoluteTime() : 0);
    end.InsertInTrack(doc, track, false, false, 0, 0, false, false);
}

void GrowSongTo(CMidDoc& doc, std::int32_t tick)
{
    if (doc.GetSongLength() < tick)
        doc.SetSongLength(tick, false, false, nullptr);
}
