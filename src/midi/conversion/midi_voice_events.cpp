/*
 * Carries edits of a score over to its MIDI song: the measure events in a voice's track, their
 * partners in the score part's track, and the channel settings a voice plays with. Each MidiLink
 * function opens a CMirrorScope on the score and gives up with its failure value when that scope
 * tests false. Work that needs a track goes through ensureVoiceTrack, which builds the song's
 * frame and the track on demand; the other functions look up an existing event by score part,
 * voice and handle. Where both a voice event and its partner are touched, the partner is looked up
 * first, because the lookup starts from the voice event.
 */
#include "midi/conversion/midi_voice_events.h"

#include "midi/conversion/midi_bridge.h"
#include "midi/playback/midi_thru.h"
#include "midi/conversion/mirror_tracks.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>
#include <climits>

namespace
{

// Taken by MidiLinkGetEventTime as "no event", beside the handle 0.
constexpr std::uint16_t kNoHandle = 0xFFFF;
// The skeleton of a song made for a score: ticks per quarter.
constexpr std::uint16_t kMirrorDivision = 96;
// The track flag of a track named by the score.
constexpr std::uint16_t kTrackNamedByScore = 0x8;
// Bits of the attribute byte, the carry byte and the partner's repeat flags.
constexpr std::uint8_t kKindMask = 0x0F;
// Set or cleared by MidiLinkSetMeasureAttributes, which leaves bits 6 and 7 of the same byte
// alone.
constexpr std::uint8_t kAttributeBit5 = 0x20;
// Written along a whole run of measures on one tick, where kAttributeBit6 goes on a single
// measure; see MidiLinkSetMeasureFlag.
constexpr std::uint8_t kAttributeBit7 = 0x80;
// This flag also raises the pass count to at least 2, see setRepeatMarks.
constexpr std::uint8_t kRepeatFirst = 0x1;
constexpr std::uint8_t kRepeatSecond = 0x2;
constexpr std::uint8_t kRepeatEnding = 0x4;
constexpr std::uint8_t kRepeatFourth = 0x8;
// Commands of the timer library: a channel's mute flags, its output value.
constexpr std::uint32_t kCommandMute = 0x81;
constexpr std::uint32_t kCommandOutputValue = 0x82;
// An entry starts at bit 12 of the command word, clear of the value in the low 8 bits.
constexpr int kEntryShift = 12;
// With 16 channels to a port, 32 ports give the 512 entries of the channel settings.
constexpr int kMaxPorts = 32;
// Controllers.
constexpr int kControllerPan = 10;
constexpr int kControllerAllNotesOff = 123;
// Every column of a console row.
constexpr int kAllColumns[2] = {2, 14};

// A short message on `port`: status, then the two data bytes.
void sendShort(int port, int status, int first, int second)
{
    // The port fills the top byte and the status the lowest. Program 5 for channel 2 on port 1
    // becomes 0x010005C2. Masking the data to 7 bits keeps an oversized value out of the
    // neighbouring byte.
    MidiLinkSendTimer(static_cast<std::uint32_t>(port) << 24 |
                          static_cast<std::uint32_t>(second & 0x7F) << 16 |
                          static_cast<std::uint32_t>(first & 0x7F) << 8 |
                          static_cast<std::uint32_t>(status & 0xFF),
                      0);
}

// Shares the word layout's top byte with sendShort: a command stands where a port would. Ports
// stay below 32 and the commands start at 0x81, so the two kinds do not collide. Muting entry 0x12
// with flag byte 1 gives 0x81012001.
void sendEntryCommand(std::uint32_t command, std::uint16_t entry, std::uint8_t value)
{
    MidiLinkSendTimer(
        command << 24 | static_cast<std::uint32_t>(entry & 0x7FF) << kEntryShift | value, 0);
}

// An empty song becomes the frame of a score's mirror.
bool makeSkeleton(CMidDoc& doc)
{
    // Track 0 is the frame's only track and carries the SMPTE offset, the default tempo and a 4/4
    // signature, whose denominator is given as the power 2. When that track cannot be created the
    // function fails with the header already changed.
    CMidiSequence& song = doc.GetSequence();
    doc.SetSongLength(0, false, false, nullptr);
    ResetTimingState(doc);
    // The header fields have to be filled in before SetTimeBaseFromHeader, which takes the time
    // base from them.
    song.GetHeader().m_wFormat = 1;
    song.GetHeader().m_wDivision = kMirrorDivision;
    song.SetTimeBaseFromHeader(doc);
    if (song.CreateTrack(doc, false, 0, false, false) == CMidiSequence::kNoTrack)
        return false;
    EndTrack(doc, *MirrorTrackAt(song, 0));
    CMidiHint hint;
    hint.nTrack = 0;
    doc.Notify(nullptr, kHintTrackInserted, &hint);
    song.InsertSmpteOffset(doc, 0, 0, 0, 0, 0);
    song.InsertMetaAt(doc, CMidiContext::kDefaultTempo, 0, false, true, 0, 0, false);
    song.InsertTimeSigAt(doc, 4, 2, 0, kThirtySecondsPerQuarter, 0);
    // Emptied last, so that the steps that built the frame cannot be undone one by one and leave
    // half a frame behind.
    ClearEditList(&song.GetUndoList());
    ClearEditList(&song.GetRedoList());
    return true;
}

// The voice track of (score part, voice), made when missing; null when it
// cannot be.
CMidiTrack* ensureVoiceTrack(CMirrorScope& mirror, int scorePart, int voice)
{
    CMidDoc& doc = mirror.Doc();
    const int slot = doc.GetVoiceTrack(scorePart, voice);
    // This value has to be sorted out before the sign test further down: any other negative slot
    // means that the voice has no track of its own and uses the part's track.
    if (slot == CMidiSequence::kNoTrack)
        return nullptr;
    if (CMidiTrack* track = mirror.VoiceTrack(scorePart, voice))
        return track;
    CMidiSequence& song = doc.GetSequence();
    // The frame comes first, so that a voice track is not created in a song without track 0.
    if (MirrorTrackAt(song, 0) == nullptr && !makeSkeleton(doc))
        return nullptr;
    if (slot < 0)
        return mirror.PartTrack(scorePart);
    if (song.CreateTrack(doc, false, slot, false, false) == CMidiSequence::kNoTrack)
        return nullptr;
    CMidiHint hint;
    hint.nTrack = slot;
    doc.Notify(nullptr, kHintTrackInserted, &hint);
    // The new track is fetched through the mirror's own mapping, as later calls will do; if the
    // mapping does not lead to it, the caller gets null.
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track != nullptr)
        EndTrack(doc, *track);
    return track;
}

// The partner's repeat flags and passes from the barline's marks.
void setRepeatMarks(CMeasureVoiceEvent& partner, const RepeatMarks& marks)
{
    // Flags, pass mask, count and value are all rewritten from the marks, so a mark that is absent
    // is removed from the partner. A first-repeat mark with a count of 0 still gives 2 passes,
    // while a count of 3 stays 3.
    int count = marks.nCount;
    std::uint8_t flags = 0;
    if (marks.bFirst) {
        flags |= kRepeatFirst;
        count = std::max(count, 2);
    }
    if (marks.bSecond)
        flags |= kRepeatSecond;
    if (marks.nEnding != 0)
        flags |= kRepeatEnding;
    if (marks.nFourth != 0)
        flags |= kRepeatFourth;
    partner.SetRepeatFlags(flags);
    // Cleared before AddPass, or passes from an earlier call would remain beside the new one.
    partner.SetPassMask(0);
    // Passes beyond the 32nd do not exist: AddPass ignores them, and the
    // run stops at the 32nd.
    partner.AddPass(marks.nEnding);
    partner.SetPassCount(count);
    partner.SetRepeatValue(0);
}

// Keeps the low 8 bits of a position number: 257 becomes 1 and -1 becomes 255, so numbers 256
// apart give the same key byte.
std::uint8_t keyByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Whether time lies between the measure event and its neighbour.
bool gapAfter(CMidDoc& doc, const CVoiceEvent& measure)
{
    // The flag chooses the side: false looks at the following measure, true at the preceding one.
    // A gap of zero means that both share a tick; the functions below treat such measures as one
    // run, which ends where a gap follows.
    return measure.GetNeighbourGap(doc, false) != 0;
}

bool gapBefore(CMidDoc& doc, const CVoiceEvent& measure)
{
    return measure.GetNeighbourGap(doc, true) != 0;
}

} // namespace

// The request's field names do not match what the marks use them for: m_bSecondRepeat delivers the
// pass count, m_bRepeatLow the number of the ending, which is also the pass added to the mask, and
// m_bRepeatHigh the fourth flag.
RepeatMarks RepeatMarksOf(const VoiceEventRequest& request)
{
    RepeatMarks marks;
    marks.bFirst = request.m_bRepeatStart;
    marks.bSecond = request.m_bRepeatEnd;
    marks.nCount = request.m_bSecondRepeat;
    marks.nEnding = request.m_bRepeatLow;
    marks.nFourth = request.m_bRepeatHigh;
    return marks;
}

int MidiLinkEnsureVoiceTrack(ScoreHeader* header, ScoreContext* context, int scorePart, int voice)
{
    CMirrorScope mirror(header, context, true);
    if (!mirror)
        return 0;
    return ensureVoiceTrack(mirror, scorePart, voice) != nullptr ? 1 : 0;
}

// The result is the index under which MidiLinkSetVoiceOutput addresses the track's channel map. A
// missing mirror or track gives 0.
int MidiLinkAddVoicePort(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         std::uint8_t first, std::uint8_t second)
{
    CMirrorScope mirror(header, context, true);
    if (!mirror)
        return 0;
    CMidiTrack* track = ensureVoiceTrack(mirror, scorePart, voice);
    if (track == nullptr)
        return 0;
    return track->AddVoicePort(mirror.Doc(), first, second, mirror.Doc().GetColorMode());
}

// Brings three places into line: the track's events and channel map, the stored channel settings,
// and the device. Program, volume, pan and mute are sent only when they differ from the stored
// settings; the output value is sent each time.
int MidiLinkSetVoiceOutput(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           const VoiceOutput& output)
{
    // The entry indexes 512 settings: a port beyond 31 would reach past them.
    if (output.nPort < 0 || output.nPort >= kMaxPorts)
        return 0;
    CMirrorScope mirror(header, context, true);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = ensureVoiceTrack(mirror, scorePart, voice);
    if (track == nullptr)
        return 0;
    // A channel out of range is wrapped to 0-15, unlike the port, which was refused above.
    const int channel = output.nChannel & 0x0F;
    const int port = output.nPort;
    // The channel takes the low 4 bits and the port those above: port 2, channel 9 gives 2 * 16 +
    // 9 = 41.
    const auto entry = static_cast<std::uint16_t>(channel | port << 4);
    const int index = track->AddVoicePort(doc, output.bFirst, output.bSecond, doc.GetColorMode());
    // Read before it is overwritten, since the console row of the entry left behind may need a
    // refresh at the end.
    const std::uint16_t oldEntry = track->GetChannelMapEntry(index);
    track->SetChannelMapEntry(index, entry);
    // The request counts pan from the centre, MIDI from the left: -64 becomes 0, 0 becomes 64, and
    // 64 is cut to 127.
    const int pan = std::clamp(output.nPan + 64, 0, 127);
    const int program = output.nProgram & 0x7F;

    // Settings belong to the entry and not to the track, so voices on the same port and channel
    // share them, and a change made here holds for all of those voices.
    CMidiChannelSettings& settings = doc.ChannelSettings(entry);
    if (settings.bProgram != program) {
        settings.bProgram = static_cast<std::uint8_t>(program);
        sendShort(port, 0xC0 | channel, program, 0);
    }
    track->SetInstrumentName(doc, index, output.strInstrument, program, false);
    settings.wInstrument = static_cast<std::uint16_t>(output.nOutputValue);
    // The command has room for the low byte only, while the settings keep 16 bits of the value.
    sendEntryCommand(kCommandOutputValue, entry, static_cast<std::uint8_t>(output.nOutputValue));
    if (output.bSetVolume) {
        const int volume = std::clamp(output.nVolume, 0, 127);
        // Written into the track even when the stored volume already matches, because the
        // comparison below only decides about the message to the device. Pan is handled the same
        // way.
        track->InsertControlChange(doc, index, 0, kControllerVolume, volume);
        if (settings.bVolume != volume) {
            settings.bVolume = static_cast<std::uint8_t>(volume);
            sendShort(port, 0xB0 | channel, kControllerVolume, volume);
        }
    }
    track->InsertControlChange(doc, index, 0, kControllerPan, pan);
    if (settings.bPan != pan) {
        settings.bPan = static_cast<std::uint8_t>(pan);
        sendShort(port, 0xB0 | channel, kControllerPan, pan);
    }
    const bool muted = (settings.bFlags & CMidiChannelSettings::kMuted) != 0;
    if (output.bMute != muted) {
        // The toggle lands on the wanted state only because the test above found the two states
        // different. All-notes-off goes out on muting and unmuting alike, ahead of the mute
        // command, which carries the whole flag byte.
        settings.bFlags = static_cast<std::uint8_t>(settings.bFlags ^ CMidiChannelSettings::kMuted);
        sendShort(port, 0xB0 | channel, kControllerAllNotesOff, 0);
        sendEntryCommand(kCommandMute, entry, settings.bFlags);
    }
    // Solo is withdrawn only when this very entry holds it, so that updating one voice does not
    // end the solo of another.
    if (output.bSolo)
        doc.Solo(entry);
    else if (doc.GetSoloKey() == entry)
        doc.Unsolo();
    if (output.bRefresh) {
        doc.RefreshConsoleKey(entry, kAllColumns[0], kAllColumns[1]);
        // A voice that changed its port or channel alters two console rows, the one it joined and
        // the one it left.
        if (oldEntry != entry)
            doc.RefreshConsoleKey(oldEntry, kAllColumns[0], kAllColumns[1]);
    }
    return 1;
}

int MidiLinkSetTrackName(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         const std::string& name, bool notify)
{
    CMirrorScope mirror(header, context, true);
    if (!mirror)
        return 0;
    CMidiTrack* track = ensureVoiceTrack(mirror, scorePart, voice);
    if (track == nullptr)
        return 0;
    track->SetName(mirror.Doc(), name, notify);
    track->SetFlags(track->GetFlags() | kTrackNamedByScore);
    return 1;
}

// Inserts a measure event into the voice's track and, for stave 0, a partner into the part's
// track. The handle returned is the voice event's and 0 means failure; it is returned as well when
// the part's track is missing and no partner was made.
std::uint16_t MidiLinkInsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                       const VoiceEventRequest& request)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    const int voice = request.m_nStaffId;
    CMidiTrack* track = ensureVoiceTrack(mirror, request.m_nScorePart, voice);
    if (track == nullptr)
        return 0;
    const std::int32_t tick = std::max(request.m_nTime, 0);
    // The song is extended before the insertion, so that a measure past its present end falls
    // within it.
    GrowSongTo(doc, tick);

    CVoiceEvent measure;
    measure.SetTimeOffset(tick);
    const std::uint8_t key[4] = {keyByte(request.m_nScorePart), keyByte(request.m_nPage),
                                 keyByte(request.m_nSystem), keyByte(request.m_nStave)};
    measure.SetPositionKey(key);
    measure.SetHandle(request.m_wNextHandle);
    measure.SetBar(request.m_nRecordOffset);
    const std::uint16_t handle = measure.InsertVoiceOrdered(doc, *track);
    // Only stave 0 brings a partner, so the measures of further staves do not add more of them to
    // the part's track.
    if (handle == 0 || request.m_nStave != 0)
        return handle;

    CMidiTrack* part = mirror.PartTrack(request.m_nScorePart);
    if (part == nullptr)
        return handle;
    // The part's track is searched with the new event's key for the event that has to follow the
    // partner. The partner must not come later than that one: for tick 480 and a following event
    // at 384 it is placed at 384. With nothing following, INT_MAX leaves the tick as it is.
    const CMidiEvent* following =
        part->EventAt(part->FindVoiceEventAtOrAfter(track->GetVoiceEventKey(handle)));
    const std::int32_t limit = following != nullptr ? following->GetAbsoluteTime() : INT_MAX;
    CMeasureVoiceEvent partner;
    partner.SetTimeOffset(std::min(tick, limit));
    // The last byte holds the voice, where the voice event's own key has the stave.
    const std::uint8_t partnerKey[4] = {key[0], key[1], key[2], keyByte(voice)};
    partner.SetPositionKey(partnerKey);
    partner.SetBar(request.m_nRecordOffset);
    setRepeatMarks(partner, RepeatMarksOf(request));
    partner.InsertVoiceOrdered(doc, *part);
    return handle;
}

int MidiLinkSetVoiceEventFlags(ScoreHeader* header, ScoreContext* context, const RepeatMarks& marks,
                               int scorePart, int voice, std::uint16_t handle, bool skip)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    // A skipped call counts as done, without checking that the handle leads to a measure.
    if (skip)
        return 1;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    // The track is dereferenced only once a measure was found in it; without a measure the partner
    // stays null and the call fails.
    CMeasureVoiceEvent* partner = measure != nullptr ? mirror.PartnerOf(*track, *measure) : nullptr;
    if (partner == nullptr)
        return 0;
    setRepeatMarks(*partner, marks);
    return 1;
}

int MidiLinkDeleteVoiceEvent(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             std::uint16_t handle, bool keepPartner)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    // Has to be looked up before the deletion, which takes away the event the lookup starts from.
    CMeasureVoiceEvent* partner = keepPartner ? nullptr : mirror.PartnerOf(*track, *measure);
    measure->Delete(mirror.Doc(), track, false, nullptr);
    if (keepPartner)
        return 1;
    // The voice event is already gone here: 0 reports a missing partner, not that nothing was
    // deleted.
    if (partner == nullptr)
        return 0;
    partner->Delete(mirror.Doc(), mirror.PartTrack(scorePart), false, nullptr);
    return 1;
}

int MidiLinkSetRecordOffset(ScoreHeader* header, ScoreContext* context, int recordOffset,
                            int scorePart, int voice, std::uint16_t handle)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    measure->SetBarInSystem(mirror.Doc(), recordOffset);
    return 1;
}

int MidiLinkMoveVoiceEvent(ScoreHeader* header, ScoreContext* context, std::int32_t tick,
                           int scorePart, int voice, std::uint16_t handle, bool withPartner)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    // Looked up before either event moves, while the pair still stands together. If it is missing,
    // the measure is moved all the same and the call returns 0.
    CMeasureVoiceEvent* partner =
        withPartner ? mirror.PartnerOf(*mirror.VoiceTrack(scorePart, voice), *measure) : nullptr;
    measure->MoveTo(mirror.Doc(), tick);
    if (withPartner) {
        if (partner == nullptr)
            return 0;
        partner->MoveTo(mirror.Doc(), tick);
    }
    return 1;
}

int MidiLinkClearMeasure(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         std::uint16_t from, std::uint16_t to, bool withPartner)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    // Playback is stopped before events are taken out of the tracks it plays from.
    if (doc.GetPlayer().IsPlaying())
        doc.Stop();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    // Without a track there is nothing to clear, which counts as success.
    if (track == nullptr)
        return 1;
    CVoiceEvent* first = AsMeasureEvent(track->EventAt(from));
    CVoiceEvent* last = AsMeasureEvent(track->EventAt(to));
    // Both partners are resolved before the range is deleted, since the lookups need the voice
    // events at its ends. Without a first partner the part's track is left alone.
    CMeasureVoiceEvent* firstPartner =
        withPartner && first != nullptr ? mirror.PartnerOf(*track, *first) : nullptr;
    CMeasureVoiceEvent* lastPartner =
        firstPartner != nullptr && last != nullptr ? mirror.PartnerOf(*track, *last) : nullptr;
    track->DeleteVoiceRange(doc, from, to, -1);
    if (firstPartner != nullptr) {
        // The part's track can hold partners of several voices, so the deletion gets the voice
        // number where the voice's own track gets -1. A missing last partner is passed as handle
        // 0.
        mirror.PartTrack(scorePart)->DeleteVoiceRange(
            doc, firstPartner->GetHandle(0), lastPartner != nullptr ? lastPartner->GetHandle(0) : 0,
            voice);
    }
    return 1;
}

int MidiLinkRemoveSystemEvents(ScoreHeader* header, ScoreContext* context, int voice, int system,
                               int page, int scorePart, SystemEventRange& range,
                               bool removeInPartTrack)
{
    CMirrorScope mirror(header, context, true);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = ensureVoiceTrack(mirror, scorePart, voice);
    if (doc.GetPlayer().IsPlaying())
        doc.Stop();
    // Reset first, so that a track that cannot be had leaves default values in the range and not
    // those of an earlier call.
    range = SystemEventRange();
    std::int32_t voiceTick = 0;
    // The tick found here goes into a local and is dropped; the range reports the tick of the
    // part's track. The last argument is fixed to true for the voice's track, while the caller
    // decides it for the part's.
    if (track != nullptr)
        track->FindSystemRange(doc, scorePart, page, system, &range.wVoicePrevious,
                               &range.wVoiceNext, &voiceTick, true);
    if (CMidiTrack* part = mirror.PartTrack(scorePart))
        part->FindSystemRange(doc, scorePart, page, system, &range.wPartPrevious, &range.wPartNext,
                              &range.nTick, removeInPartTrack);
    return 1;
}

int MidiLinkGetVoiceEventKey(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             std::uint16_t handle, std::uint8_t key[4], int* recordOffset)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    const CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    // The key is the four position bytes given at insertion: score part, page, system and stave.
    // The record offset is read back from the event's bar, where MidiLinkInsertVoiceEvent stored
    // it.
    measure->GetPositionKey(key);
    if (recordOffset != nullptr)
        *recordOffset = measure->GetBar();
    return 1;
}

std::int32_t MidiLinkGetEventTime(ScoreHeader* header, ScoreContext* context, int scorePart,
                                  int voice, std::uint16_t handle)
{
    // Failure is -1 here and not 0, because 0 is a valid tick.
    if (handle == 0 || handle == kNoHandle)
        return -1;
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return -1;
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    // The lookup does not go through Measure, so the event is not checked for being a measure
    // event.
    const CMidiEvent* event = track != nullptr ? track->EventAt(handle) : nullptr;
    return event != nullptr ? event->GetAbsoluteTime() : -1;
}

int MidiLinkSetVoiceSlots(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                          std::uint16_t handle, const VoiceSlots& slots, int slotCount)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    // The full set of slots is written whatever slotCount says; the count is stored beside them.
    for (int i = 0; i < CVoiceEvent::kVoiceSlots; ++i)
        measure->SetVoiceSlot(i, slots[static_cast<std::size_t>(i)]);
    measure->SetSlotCount(static_cast<std::uint8_t>(slotCount));
    return 1;
}

int MidiLinkGetMeasureAttributes(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t handle, MeasureAttributes& attributes)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    const CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    const std::uint8_t flags = measure->GetContextFlags();
    attributes.nKind = flags & kKindMask;
    attributes.nBit5 = (flags & kAttributeBit5) != 0 ? 1 : 0;
    // The byte is read as signed, so that flat keys come out negative: 0xFD is -3, three flats.
    attributes.nKey = static_cast<std::int8_t>(measure->GetKeySignature());
    measure->GetTimeSignature(&attributes.nNumerator, &attributes.nDenominatorPower);
    attributes.nSecond = measure->GetDynamicsMarks();
    attributes.abSignature = measure->GetContext4();
    attributes.abGroups = measure->GetContext16();
    for (int i = 0; i < CVoiceEvent::kVoiceSlots; ++i)
        attributes.aSlots[static_cast<std::size_t>(i)] = measure->GetVoiceSlot(i);
    attributes.nSlotCount = measure->GetSlotCount();
    attributes.nFinal = measure->GetFinalByte();
    attributes.bCarry = (measure->GetCarryByte() & kCarryMark) != 0;
    return 1;
}

namespace
{

// Kind, key and time signature as the attributes give them; zero values
// (and key 127) leave what is there.
void storeSignatures(CVoiceEvent& measure, const MeasureAttributes& attributes)
{
    // Only the low four bits are replaced: flags 0x63 with kind 5 become 0x65, so bits 5 to 7
    // survive.
    if (attributes.nKind != 0)
        measure.SetContextFlags(static_cast<std::uint8_t>((measure.GetContextFlags() & ~kKindMask) |
                                                          (attributes.nKind & kKindMask)));
    // Zero cannot mean "unchanged" for the key, as it stands for the key without accidentals; 127
    // does so instead.
    if (attributes.nKey != 127)
        measure.SetKeySignature(static_cast<std::uint8_t>(attributes.nKey));
    // Numerator and power are taken together or not at all: a numerator that comes with power 0
    // changes neither.
    if (attributes.nNumerator != 0 && attributes.nDenominatorPower != 0)
        measure.SetTimeSignature(attributes.nNumerator,
                                 ClampDenominatorPower(attributes.nDenominatorPower));
}

} // namespace

int MidiLinkSetMeasureAttributes(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t handle,
                                 const MeasureAttributes& attributes)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    // Handle 0 is accepted as nothing to do, unlike a handle that leads to no measure.
    if (handle == 0)
        return 1;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    storeSignatures(*measure, attributes);
    measure->SetDynamicsMarks(static_cast<std::uint8_t>(attributes.nSecond));
    // 0 clears the bit, 1 sets it, and a larger value leaves it as it is.
    if (attributes.nBit5 <= 1) {
        const std::uint8_t flags = measure->GetContextFlags();
        measure->SetContextFlags(static_cast<std::uint8_t>(
            attributes.nBit5 == 1 ? flags | kAttributeBit5 : flags & ~kAttributeBit5));
    }
    // Unlike the signatures, these fields have no value for "unchanged" and are overwritten each
    // time; a caller who wants to keep them reads them first with MidiLinkGetMeasureAttributes.
    // Slots and carry mark are not written back here.
    measure->CopyContext(attributes.abSignature.data(), attributes.abGroups.data());
    measure->SetFinalByte(static_cast<std::uint8_t>(attributes.nFinal));
    // The partner receives just kind, key and time signature. When it is missing, the result is 0
    // although the voice event has already been updated.
    CMeasureVoiceEvent* partner = mirror.PartnerOf(*mirror.VoiceTrack(scorePart, voice), *measure);
    if (partner == nullptr)
        return 0;
    storeSignatures(*partner, attributes);
    return 1;
}

int MidiLinkClearCarryMark(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           std::uint16_t handle)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* previous = mirror.Measure(scorePart, voice, handle);
    if (previous == nullptr)
        return 1;
    // Walks the measures that share the starting one's tick and clears the first carry mark it
    // meets. The starting measure itself is not examined. With measures at 384, 384, 384 and 768,
    // a call on the first looks at the second and third and stops before 768.
    for (CVoiceEvent* next = previous->GetNextMeasure(mirror.Doc());
         next != nullptr && next->GetAbsoluteTime() == previous->GetAbsoluteTime();
         previous = next, next = next->GetNextMeasure(mirror.Doc())) {
        if ((next->GetCarryByte() & kCarryMark) != 0) {
            next->SetCarryByte(static_cast<std::uint8_t>(next->GetCarryByte() & ~kCarryMark));
            break;
        }
    }
    return 1;
}

int MidiLinkGetMeasureFlag(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           std::uint16_t handle, int which)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    const CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    // The same pairing as in MidiLinkSetMeasureFlag: zero reads the bit set for a single measure,
    // anything else the one set along a run.
    const std::uint8_t bit = which != 0 ? kAttributeBit7 : kAttributeBit6;
    return (measure->GetContextFlags() & bit) != 0 ? 1 : 0;
}

int MidiLinkSetMeasureFlag(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           std::uint16_t handle, bool value, bool run)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    const std::uint8_t bit = run ? kAttributeBit7 : kAttributeBit6;
    // With run, the bit is written from the given measure up to and including the last one on its
    // tick; measures of the run that lie before it are not touched. Without run, the loop ends
    // after one pass. A missing measure leaves the loop unentered and still returns 1.
    while (measure != nullptr) {
        const std::uint8_t flags = measure->GetContextFlags();
        measure->SetContextFlags(static_cast<std::uint8_t>(value ? flags | bit : flags & ~bit));
        if (!run || gapAfter(mirror.Doc(), *measure))
            break;
        measure = measure->GetNextMeasure(mirror.Doc());
    }
    return 1;
}

std::uint16_t MidiLinkFindRunEnd(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t handle)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    for (CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle); measure != nullptr;
         measure = measure->GetNextMeasure(mirror.Doc())) {
        // Both conditions have to meet in one measure. A run that ends without bit 6 is passed
        // over and the search goes on into later ones; 0 means that none was found.
        if ((measure->GetContextFlags() & kAttributeBit6) != 0 && gapAfter(mirror.Doc(), *measure))
            return measure->GetHandle(0);
    }
    return 0;
}

std::uint16_t MidiLinkFindRunEndBefore(ScoreHeader* header, ScoreContext* context, int scorePart,
                                       int voice, std::uint16_t handle)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    const std::int32_t end = mirror.Doc().GetSongLength();
    // Any run end will do here, whatever its flags, but only before the end of the song: a measure
    // at or past that tick ends the search with 0.
    for (CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
         measure != nullptr && measure->GetAbsoluteTime() < end;
         measure = measure->GetNextMeasure(mirror.Doc())) {
        if (gapAfter(mirror.Doc(), *measure))
            return measure->GetHandle(0);
    }
    return 0;
}

std::uint16_t MidiLinkFindRunStart(ScoreHeader* header, ScoreContext* context, int scorePart,
                                   int voice, std::uint16_t handle)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    // The mirror image of the search above, going backwards to the first measure of a run. A
    // measure at tick 0 ends the search, so a run that starts the song gives 0.
    for (CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
         measure != nullptr && measure->GetAbsoluteTime() > 0;
         measure = measure->GetPrevMeasure(mirror.Doc())) {
        if (gapBefore(mirror.Doc(), *measure))
            return measure->GetHandle(0);
    }
    return 0;
}

int MidiLinkSetRepeatInstructions(ScoreHeader* header, ScoreContext* context, int scorePart,
                                  int voice, std::uint16_t handle, int flags,
                                  std::int32_t partnerValue)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    CMeasureVoiceEvent* partner =
        measure != nullptr ? mirror.PartnerOf(*mirror.VoiceTrack(scorePart, voice), *measure)
                           : nullptr;
    if (partner == nullptr)
        return 0;
    int changed = 0;
    // 255 leaves both option words alone, so that the partner value can be set by itself.
    if (flags != 255) {
        const std::uint16_t before = measure->GetOptionWord();
        const auto wanted = static_cast<std::uint16_t>(flags);
        measure->SetOptionWord(wanted);
        const std::uint16_t old = partner->GetOptionWord();
        // Drops from the partner the bits this measure used to have and keeps those that came from
        // elsewhere. With 3 before, 7 in the partner and 1 wanted, 4 is kept and the result is 5.
        const auto merged = static_cast<std::uint16_t>(wanted | (old & ~before));
        partner->SetOptionWord(merged);
        changed = merged != old ? 1 : 0;
    }
    // Setting this value does not count as a change: the result tells only whether the partner's
    // option word differs from before.
    if (partnerValue != 0)
        partner->SetPartnerValue(partnerValue);
    return changed;
}

int MidiLinkSetMeasureValue(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                            std::uint16_t handle, const std::int32_t* value)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    if (measure == nullptr)
        return 0;
    // A null value changes nothing, and the result still tells whether the measure exists.
    if (value != nullptr)
        measure->SetConversionValue(static_cast<std::uint32_t>(*value));
    return 1;
}

int MidiLinkGetOtherVoiceMeasure(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, int otherVoice, std::uint16_t handle,
                                 std::int32_t offset, int& kind, int& key)
{
    if (voice == otherVoice)
        return 0;
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    const CVoiceEvent* measure = mirror.Measure(scorePart, voice, handle);
    CMidiTrack* other = mirror.VoiceTrack(scorePart, otherVoice);
    if (measure == nullptr || other == nullptr)
        return 0;
    // The other voice may divide its time differently, so its measure is found by time and not by
    // handle. The offset shifts the point asked for from the start of this voice's measure. Until
    // a measure is found, kind and key keep what the caller put there.
    const CVoiceEvent* covering = AsMeasureEvent(
        other->EventAt(other->FindVoiceEventAt(measure->GetAbsoluteTime() + offset)));
    if (covering == nullptr)
        return 0;
    kind = covering->GetContextFlags() & kKindMask;
    key = static_cast<std::int8_t>(covering->GetKeySignature());
    return 1;
}
