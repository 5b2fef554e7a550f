// The edits and lookups on one track's events that the rest of the program
// calls by name: the program, controller value and key signature in effect at
// a tick, the insertion of program and control changes, key signatures, the
// track name and an instrument name, the overlap test and the selected flag.
// Insertions are recorded for undo as one group each.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"

#include <algorithm>
#include <array>

namespace
{

// Opens an undo group for the scope of one insertion.
class EditGroup
{
public:
    // Begin and end are paired by scope, so an early return inside an insertion still closes its
    // group.
    explicit EditGroup(CMidiContext& ctx) : m_ctx(ctx) { BeginEditGroup(m_ctx, nullptr, 0); }
    ~EditGroup() { EndEditGroup(m_ctx, nullptr, 0); }
    EditGroup(const EditGroup&) = delete;
    EditGroup& operator=(const EditGroup&) = delete;

private:
    CMidiContext& m_ctx;
};

// Searching forward suits a tick in the first half of the song.
bool searchForward(const CMidiContext& ctx, std::int32_t tick)
{
    // With a song length of 1000, tick 499 is searched from the front and tick 500 from the back.
    return tick < ctx.GetSongLength() / 2;
}

// Null covers three cases alike: no event at the handle, an event that is not a meta event, and a
// meta event of another type. Callers can therefore chain lookups without testing each handle
// first.
CMetaEvent* metaAt(const CMidiTrack& track, std::uint16_t handle, std::uint8_t type)
{
    CMetaEvent* meta = AsMetaEvent(track.EventAt(handle));
    return meta != nullptr && meta->GetType() == type ? meta : nullptr;
}

} // namespace

// Builds a throwaway program event as a search pattern and lets FindSame look for its like from
// the tick. A result of 0 can mean program 0 or no program at all; only the handle tells them
// apart, being 0 when nothing was found.
int CMidiTrack::GetProgramAt(CMidiContext& ctx, int channel, std::int32_t tick,
                             std::uint16_t* handle)
{
    // Cleared first, so that the early return below also reports "nothing found".
    if (handle != nullptr)
        *handle = 0;
    // The channel mask answers for a channel without events before a search is made.
    if (!(m_dwChannelMask & (1u << (channel & 0x0F))))
        return 0;
    const CProgramEvent probe(channel, 0);
    const std::uint16_t h = probe.FindSame(ctx, *this, true, false, std::max(tick, 0), 0);
    if (handle != nullptr)
        *handle = h;
    const auto* program = AsProgramEvent(EventAt(h));
    return program != nullptr ? program->GetData1() : 0;
}

// Works like GetProgramAt, but the probe carries the controller number as well, and the value
// comes from the second data byte. A caller that must tell a value of 0 from a missing controller
// has to ask for the handle.
int CMidiTrack::GetControllerAt(CMidiContext& ctx, int channel, int controller, std::int32_t tick,
                                std::uint16_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (GetUseCount(channel) == 0)
        return 0;
    const CControlEvent probe(channel, controller, 0);
    const std::uint16_t h = probe.FindSame(ctx, *this, true, false, std::max(tick, 0), 0);
    if (handle != nullptr)
        *handle = h;
    const auto* control = AsControlEvent(EventAt(h));
    return control != nullptr ? control->GetData2() : 0;
}

// Both outputs are set before the search, so a track without a usable key signature reads as no
// accidentals, major.
void CMidiTrack::GetKeySigAt(CMidiContext& ctx, int& key, int& minor, std::int32_t tick)
{
    key = 0;
    minor = 0;
    const CMetaEvent probe(kMetaKeySignature, 0, nullptr);
    const std::uint16_t h = probe.FindSame(ctx, *this, true, false, std::max(tick, 0), 0);
    const CMetaEvent* meta = metaAt(*this, h, kMetaKeySignature);
    // A key signature holds exactly two bytes, accidentals and mode; an event of another length
    // leaves the defaults standing.
    if (meta == nullptr || meta->GetLength() != 2)
        return;
    // The byte is signed: 0xFD becomes -3, three flats. Without the cast it would read as 253.
    key = static_cast<std::int8_t>(meta->GetByte(0));
    minor = meta->GetByte(1) != 0 ? 1 : 0;
}

// Looks for a name stored in the track just before the channel's first program change, then falls
// back on the name of the program. The expected run of events is channel prefix, instrument name,
// program change, which is the run SetInstrumentName lays down.
int CMidiTrack::GetProgramAndName(CMidiContext& ctx, int channel, std::string& name)
{
    name.clear();
    std::uint16_t handle = 0;
    const int program = GetProgramAt(ctx, channel, 0, &handle);
    // Without a program event there is no place to look for a name, so the name stays empty and
    // the fallback is not used.
    if (handle == 0)
        return program;
    const std::uint16_t nameHandle = m_Events.GetPrev(handle);
    if (const CMetaEvent* text = metaAt(*this, nameHandle, kMetaInstrumentName)) {
        const CMetaEvent* prefix = metaAt(*this, m_Events.GetPrev(nameHandle), kMetaChannelPrefix);
        // An instrument name has no channel of its own; the prefix before it must name this
        // channel, or the text is not taken.
        if (prefix != nullptr && prefix->GetLength() >= 1 && prefix->GetByte(0) == channel) {
            const std::uint8_t* bytes = text->GetDataBlock();
            if (bytes != nullptr)
                name.assign(reinterpret_cast<const char*>(bytes), text->GetLength());
        }
    }
    // Reached with an empty name when no matching name event was found, and also when the stored
    // text has no bytes.
    if (name.empty())
        name = GetProgramName(ctx, channel, program);
    return program;
}

// Resolves the channel through the track's channel map first, so that settings and instrument
// belong to the mapped entry and not to the bare channel number. A negative program stands for the
// one in the channel's settings.
std::string CMidiTrack::GetProgramName(CMidiContext& ctx, int channel, int program)
{
    const std::uint16_t entry = GetChannelMapEntry(channel);
    const CMidiChannelSettings& settings = ctx.ChannelSettings(entry);
    if (program < 0)
        program = settings.bProgram;
    // General MIDI keeps its drums on the tenth channel.
    const bool drum = (entry & 0x0F) == 9;
    return ctx.GetInstrumentName(entry, settings.wInstrument, program, drum);
}

// Makes one pass in track order, keeping for each pitch a word with one bit per channel that is
// sounding. On, off, on of one pitch and channel is no overlap; on, on is. A note still sounding
// at the end of the track does not count.
bool CMidiTrack::HasOverlappingNotes(CMidiContext& ctx) const
{
    // With the context's flag off the answer is false without a look at the events.
    if (!ctx.m_bOverlap)
        return false;
    std::array<std::uint16_t, 128> sounding{};
    std::uint16_t h = m_Events.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(m_Events.Step(h, true))) {
        const CNoteEvent* note = AsNoteEvent(event);
        if (note == nullptr)
            continue;
        std::uint16_t& channels = sounding[static_cast<std::size_t>(note->GetPitch() & 0x7F)];
        // Pitch 60 on channel 2 is bit value 4 in sounding[60], so equal pitches on different
        // channels do not clash.
        const auto bit = static_cast<std::uint16_t>(1u << note->GetChannel());
        if (note->IsNoteOn()) {
            if (channels & bit)
                return true;
            channels |= bit;
        } else {
            // A note-off for a note that is not sounding also counts as an overlap.
            if (!(channels & bit))
                return true;
            channels &= static_cast<std::uint16_t>(~bit);
        }
    }
    return false;
}

std::uint16_t CMidiTrack::InsertControlChange(CMidiContext& ctx, int channel, std::int32_t tick,
                                              int controller, int value)
{
    const EditGroup group(ctx);
    tick = std::max(tick, 0);
    CControlEvent event(channel, controller, value);
    event.SetTimeOffset(tick);
    return event.InsertInTrack(ctx, *this, searchForward(ctx, tick), true, 0, 0, false, true);
}

std::uint16_t CMidiTrack::InsertProgramChange(CMidiContext& ctx, int channel, std::int32_t tick,
                                              int program)
{
    const EditGroup group(ctx);
    tick = std::max(tick, 0);
    CProgramEvent event(channel, program);
    event.SetTimeOffset(tick);
    const std::uint16_t h =
        event.InsertInTrack(ctx, *this, searchForward(ctx, tick), true, 0, 0, false, true);
    // The handle is looked up again because the insertion may have failed; the notice goes out
    // only for an event that is in the track.
    if (CMidiEvent* inserted = EventAt(h))
        inserted->NotifyEvent(ctx, kHintEventChanged, nullptr, 0);
    return h;
}

std::uint16_t CMidiTrack::InsertKeySig(CMidiContext& ctx, int key, int minor, std::int32_t tick)
{
    const EditGroup group(ctx);
    // The key is stored as its low byte, so -3 goes in as 0xFD and GetKeySigAt reads it back as
    // -3. The range is not checked here; SetInitialKey clamps before it calls.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(key),
                                   static_cast<std::uint8_t>(minor)};
    CMetaEvent event(kMetaKeySignature, 2, bytes);
    event.SetTimeOffset(std::max(tick, 0));
    return event.InsertInTrack(ctx, *this, true, true, 0, 0, false, true);
}

std::uint16_t CMidiTrack::SetInitialKey(CMidiContext& ctx, int key)
{
    int current = 0;
    int minor = 0;
    // Read only for the mode, so that a new key at the start keeps major or minor as it was.
    GetKeySigAt(ctx, current, minor, 0);
    return InsertKeySig(ctx, std::clamp(key, -kMaxKeyAccidentals, kMaxKeyAccidentals), minor, 0);
}

std::uint16_t CMidiTrack::SetName(CMidiContext& ctx, const std::string& text, bool notify)
{
    std::uint16_t h = 0;
    // A name the track bears already stays as it is: a refresh of the whole
    // score names every track again for each system, and a new name event
    // replaces the old one only after passing every event at tick 0.
    if (const CMetaEvent* named = AsMetaEvent(EventAt(m_wNameHandle));
        named != nullptr && named->GetType() == kMetaTrackName && named->GetAbsoluteTime() == 0 &&
        named->GetLength() == text.size() &&
        std::equal(text.begin(), text.end(), named->GetDataBlock())) {
        // No undo group is opened on this path, so naming a track the same again leaves no undo
        // step.
        h = m_wNameHandle;
    } else {
        const EditGroup group(ctx);
        CMetaEvent event(kMetaTrackName, static_cast<std::uint32_t>(text.size()),
                         reinterpret_cast<const std::uint8_t*>(text.data()));
        h = event.InsertInTrack(ctx, *this, true, true, 0, 0, false, true);
    }
    // A failed insertion returns 0 but leaves the remembered handle as it was.
    if (h != 0)
        m_wNameHandle = h;
    // Listeners are told even when the name was already the same.
    if (notify) {
        CMidiHint hint;
        hint.nTrack = static_cast<std::uint8_t>(m_nNumber);
        ctx.Notify(nullptr, kHintTrackRenamed, &hint);
        ctx.TrackNameChanged(static_cast<std::uint8_t>(m_nNumber));
    }
    return h;
}

// Inserts the program change at tick 0 first, because its handle is the anchor for the rest: the
// name goes in relative to the program, then the prefix relative to the name. An empty text
// changes the program alone.
bool CMidiTrack::SetInstrumentName(CMidiContext& ctx, int channel, const std::string& text,
                                   int program, bool notify)
{
    channel &= 0x0F;
    {
        // Encloses the group InsertProgramChange opens for itself, and ends before the notices
        // below are sent.
        const EditGroup group(ctx);
        const std::uint16_t programHandle = InsertProgramChange(ctx, channel, 0, program);
        if (programHandle == 0)
            return false;
        if (!text.empty()) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            const auto length = static_cast<std::uint32_t>(text.size());
            std::uint16_t nameHandle = m_Events.GetPrev(programHandle);
            if (CMetaEvent* existing = metaAt(*this, nameHandle, kMetaInstrumentName)) {
                // Recorded before the bytes are replaced, while the event still holds the old text
                // that undo needs.
                existing->RecordChange(ctx, nullptr);
                existing->SetBytes(bytes, length);
            } else {
                const CMetaEvent name(kMetaInstrumentName, length, bytes);
                nameHandle = name.InsertCopy(ctx, *this, false, programHandle);
                if (CMidiEvent* inserted = EventAt(nameHandle))
                    inserted->RecordInsert(ctx, nullptr);
            }
            const CMetaEvent* prefix =
                metaAt(*this, m_Events.GetPrev(nameHandle), kMetaChannelPrefix);
            // A prefix that already names this channel is kept, so setting a name again adds no
            // second one.
            if (nameHandle != 0 &&
                (prefix == nullptr || prefix->GetLength() < 1 || prefix->GetByte(0) != channel)) {
                const auto byte = static_cast<std::uint8_t>(channel);
                const CMetaEvent channelPrefix(kMetaChannelPrefix, 1, &byte);
                if (CMidiEvent* inserted =
                        EventAt(channelPrefix.InsertCopy(ctx, *this, false, nameHandle)))
                    inserted->RecordInsert(ctx, nullptr);
            }
            m_wInstrumentHandle = nameHandle;
        }
    }
    ctx.SetModifiedFlag();
    if (notify) {
        CMidiHint hint;
        hint.nTrack = static_cast<std::uint8_t>(m_nNumber);
        ctx.Notify(nullptr, kHintInstrumentName, &hint);
        ctx.TrackNameChanged(static_cast<std::uint8_t>(m_nNumber));
    }
    return true;
}

// Returns the previous state, so a caller can restore it later. Only the selected bit changes; the
// track's other flags are kept.
bool CMidiTrack::SetSelected(CMidiContext& ctx, bool on)
{
    const bool previous = IsSelectedTrack();
    m_wFlags = static_cast<std::uint16_t>(on ? m_wFlags | kSelected : m_wFlags & ~kSelected);
    // Setting the state it already has, or having no explicit range, sends no notice.
    if (previous != on && ctx.HasExplicitRange()) {
        CMidiHint hint;
        hint.nTrack = static_cast<std::uint8_t>(m_nNumber);
        hint.aRanges.push_back({ctx.m_nRangeStart, 0, ctx.m_nRangeEnd, 0});
        ctx.Notify(nullptr, kHintTrackRange, &hint);
    }
    return previous;
}
