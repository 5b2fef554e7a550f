// Writing the song as a Standard MIDI File: format 0 (every track merged into
// one chunk) or format 1 (a chunk per track, or, for a song read from a
// format 0 file, a chunk of the channel-less events and one per channel),
// plain or wrapped in a RIFF "RMID" form.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_error_box.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/smf_chunk.h"
#include "midi/sequence/smf_file.h"
#include "midi/sequence/track_cursor.h"

#include <algorithm>
#include <array>
#include <bit>

namespace
{

bool isFormat0(int kind)
{
    return kind == kSmfFormat0 || kind == kSmfRiffFormat0;
}

bool isRiff(int kind)
{
    return kind == kSmfRiffFormat0 || kind == kSmfRiffFormat1;
}

// The state of one track chunk being written.
struct ChunkWriter {
    CMidiContext& ctx;
    CMidiFile& file;
    // Zero matches no real status byte, so a chunk starts with no running status to continue.
    std::uint8_t bLastStatus = 0;
    // Output time of the last event written. Deltas are measured from it, so it has to move on
    // with each event that goes out.
    std::int32_t nLastTime = 0;
    // Bit c of entry n: note n is sounding on output channel c.
    std::array<std::uint16_t, 128> awHeld{};
    // Indexed by meta class, 1 to 5; class 0 is not tracked, so its events may repeat.
    std::array<bool, 6> abSeenMeta{};
    // Output time of the last note event written, where notes still held at the end of the chunk
    // are released.
    std::int32_t nEndTime = 0;
    // Ticks subtracted from a song time to get its output time, so a negative shift moves events
    // later: time 480 with a shift of -480 goes out at 960.
    std::int32_t nShift = 0;

    // Writes a note-off for every held note at `time` (output time).
    void ReleaseHeld(std::int32_t time)
    {
        // The time may not lie before the last event written: the delta below is cast to unsigned,
        // and a negative difference would turn into a huge one.
        time = std::max({time, 0, nLastTime});
        for (int note = 0; note < 128; ++note) {
            std::uint16_t& channels = awHeld[static_cast<std::size_t>(note)];
            while (channels != 0) {
                const int channel = std::countr_zero(channels);
                // Clears the lowest set bit, the channel just taken: 0x0005 gives channel 0, the
                // remaining 0x0004 gives channel 2, then zero ends the loop. Because `channels` is
                // a reference, the note is left marked as silent and a later call does not release
                // it again.
                channels = static_cast<std::uint16_t>(channels & (channels - 1));
                WriteVarLen(file, static_cast<std::uint32_t>(time - nLastTime));
                // The first note-off carries the whole wait; those after it get a delta of zero,
                // since they all fall at the same time.
                nLastTime = time;
                const auto status = static_cast<std::uint8_t>(0x80 | channel);
                // Running status: the byte is left out when the previous event had the same one.
                if (status != bLastStatus)
                    WriteMidiByte(file, status);
                bLastStatus = status;
                WriteMidiByte(file, static_cast<std::uint8_t>(note));
                // The release velocity, 64, the middle of its range.
                WriteMidiByte(file, 0x40);
            }
        }
    }
};

// The pitch and output channel a note goes out with.
void writtenNote(CMidiContext& ctx, const CMidiEvent& note, int& pitch, int& channel)
{
    // The low four bits of the entry are the output channel, while the whole entry selects the
    // settings. The clamp keeps the pitch a valid data byte and a valid index into awHeld: pitch
    // 120 transposed by 12 becomes 127, not 132.
    const std::uint16_t entry = note.GetChannelMapEntry(ctx);
    channel = entry & 0x0F;
    pitch = std::clamp(note.GetPitch() + ctx.ChannelSettings(entry).chTranspose, 0, 127);
}

} // namespace

bool WriteMidiHeader(const CMidiSequenceHeader& /*header*/, CMidiFile& file, int kind, int tracks,
                     std::uint16_t division)
{
    try {
        const std::uint8_t id[4] = {'M', 'T', 'h', 'd'};
        WriteMidiBytes(file, id, 4);
        // Six bytes: the three 16-bit words that follow.
        const std::uint8_t size[4] = {0, 0, 0, 6};
        WriteMidiBytes(file, size, 4);
        WriteBigEndianWord(file, isFormat0(kind) ? 0 : 1);
        WriteBigEndianWord(file, static_cast<std::uint16_t>(tracks));
        WriteBigEndianWord(file, division);
    } catch (const CMidiObject::CmmioError&) {
        return false;
    }
    return true;
}

// The events go into a memory stream first, because the chunk's size stands before them and is
// known only once they are all written. If writing them fails, `out` has received nothing, though
// the context's song length may already have grown.
bool WriteTrackChunk(CMidiContext& ctx, CMidiFile& out, int first, int last, std::uint32_t mask)
{
    CMemoryByteStream body;
    CMidiFile file(body);
    ChunkWriter writer{ctx, file};
    const bool bound = ctx.IsBound();
    std::int32_t endOfTrack = 0;
    try {
        CTrackCursorSet cursor(ctx, first, last, mask, 0, 0, INT_MAX, 0, 0, true);
        while (cursor.Step()) {
            // INT_MAX stands for no jump. The value is put back once read, so that each jump is
            // handled a single time.
            if (cursor.m_nJumpTime != INT_MAX) {
                // A repeat sends playback back: later events go out later, and
                // the notes sounding at the jump end there.
                const std::int32_t jumpTime = cursor.m_nJumpTime;
                cursor.m_nJumpTime = INT_MAX;
                const std::int32_t before = writer.nShift;
                writer.nShift += cursor.m_nJumpShift;
                if (writer.nShift != before) {
                    // The new shift is already in force here, so this is the jump's place in
                    // output time.
                    const std::int32_t at = std::max(jumpTime - writer.nShift, 0);
                    writer.ReleaseHeld(at);
                    if (at > ctx.GetSongLength())
                        ctx.SetSongLength(at, true, true, nullptr);
                }
            }
            CMidiEvent* event = cursor.GetCurrentNextEvent();
            if (event == nullptr)
                continue;
            // The cursor's forward shift counts the other way: taking it off here makes the output
            // time later by that amount.
            const std::int32_t shift = writer.nShift - cursor.GetForwardShift();
            // A chunk has room for one end of track, but several tracks may be merged into it.
            // Only the latest end is kept: ends at 960 and 1920 leave 1920. The subtraction is
            // done in 64 bits so that a large shift cannot overflow before the clamp.
            if (event->IsEndOfTrack()) {
                endOfTrack = std::max<std::int32_t>(
                    endOfTrack, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                    std::int64_t{event->GetAbsoluteTime()} - shift, 0, INT_MAX)));
                continue;
            }
            const bool note = event->IsNote();
            if (note) {
                if (event->IsTied())
                    continue;
                int pitch = 0;
                int channel = 0;
                writtenNote(ctx, *event, pitch, channel);
                std::uint16_t& held = writer.awHeld[static_cast<std::size_t>(pitch)];
                const auto bit = static_cast<std::uint16_t>(1u << channel);
                if (event->IsNoteOn()) {
                    // Without overlap a pitch sounds once per channel: on, on, off, off goes out
                    // as on, off. With overlap every one of them is written, and the bit just
                    // follows the latest.
                    if (!ctx.m_bOverlap && (held & bit))
                        continue;
                    held |= bit;
                } else {
                    if (!ctx.m_bOverlap && !(held & bit))
                        continue;
                    held = static_cast<std::uint16_t>(held & ~bit);
                }
            }
            if (bound && AsMetaEvent(event) != nullptr) {
                const int metaClass = event->GetMetaClass();
                // While the context is bound, a chunk takes only the first meta event of each
                // nonzero class, whichever merged track it comes from.
                if (metaClass != 0) {
                    bool& seen = writer.abSeenMeta[static_cast<std::size_t>(metaClass)];
                    if (seen)
                        continue;
                    seen = true;
                }
                // Header metas belong at the very start, so they are dropped once output time has
                // moved past zero.
                if (event->IsHeaderMeta() && (writer.nEndTime != 0 || writer.nLastTime != 0))
                    continue;
            }
            event->WriteBody(ctx, file, writer.bLastStatus, writer.nLastTime, shift,
                             cursor.GetPassAt(event->GetAbsoluteTime()));
            if (note)
                writer.nEndTime = writer.nLastTime;
        }
        // Notes with no note-off of their own end with the last note event, or at the last event
        // written if that is later.
        writer.ReleaseHeld(writer.nEndTime);
        if (writer.nEndTime > ctx.GetSongLength())
            ctx.SetSongLength(writer.nEndTime, true, true, nullptr);
        // The end of track keeps the track's length (silence after the last
        // note included).
        WriteVarLen(file, static_cast<std::uint32_t>(std::max(endOfTrack - writer.nLastTime, 0)));
        // This stands for all the ends skipped in the loop. With the last event at 1800 and the
        // latest end at 1920, the delta before it is 120.
        const std::uint8_t end[3] = {0xFF, 0x2F, 0x00};
        WriteMidiBytes(file, end, 3);

        const std::uint8_t id[4] = {'M', 'T', 'r', 'k'};
        WriteMidiBytes(out, id, 4);
        // Counts the events alone, not the eight bytes of id and size. It is stored high byte
        // first: 300 becomes 00 00 01 2C.
        const auto size = static_cast<std::uint32_t>(body.Bytes().size());
        const std::uint8_t sizeBytes[4] = {
            static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
            static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
        WriteMidiBytes(out, sizeBytes, 4);
        WriteMidiBytes(out, body.Bytes().data(), body.Bytes().size());
    } catch (const CMidiObject::CmmioError&) {
        return false;
    }
    return true;
}

void ApplyVoiceSettingsForSave(CMidiContext& ctx)
{
    CMidiSequence& sequence = ctx.GetSequence();
    BeginEditGroup(ctx, nullptr, 0);
    for (int slot = 0; slot < sequence.GetTrackArraySize(); ++slot) {
        CMidiTrack* track = sequence.GetTrackBySlot(slot);
        if (track == nullptr)
            continue;
        const int voices = track->GetVoiceCount(ctx);
        for (int j = 0; j < voices; ++j) {
            std::vector<int> channels;
            // A voice below 16 is judged by its own channel, a higher one by all the channels in
            // the track's mask.
            if (j < 16) {
                channels.push_back(j);
            } else {
                for (int c = 0; c < 16; ++c) {
                    if (track->GetChannelMask() & (1u << c))
                        channels.push_back(c);
                }
            }
            std::int64_t uses = 0;
            for (int c : channels)
                uses += std::int64_t{track->GetUseCount(c)} - track->GetEditedCount(c);
            // A voice with no uses beyond the edited ones gets no settings.
            if (uses == 0)
                continue;
            const int channel = j & 0x0F;
            const CMidiChannelSettings settings =
                ctx.ChannelSettings(track->GetChannelMapEntry(channel));
            // Here and below, an event is inserted only when the setting is on and differs from
            // what the track already has at tick 0, so no redundant events are added.
            if ((settings.bFlags & CMidiChannelSettings::kProgramSet) &&
                settings.bProgram != track->GetProgramAt(ctx, channel, 0))
                track->InsertProgramChange(ctx, channel, 0, settings.bProgram);
            // Controller 7 is channel volume; controller 10, below, is pan.
            if ((settings.bFlags & CMidiChannelSettings::kVolumeSet) &&
                settings.bVolume != track->GetControllerAt(ctx, channel, 7, 0))
                track->InsertControlChange(ctx, channel, 0, 7, settings.bVolume);
            if ((settings.bFlags & CMidiChannelSettings::kPanSet) &&
                settings.bPan != track->GetControllerAt(ctx, channel, 10, 0))
                track->InsertControlChange(ctx, channel, 0, 10, settings.bPan);
        }
    }
    EndEditGroup(ctx, nullptr, 0);
}

std::vector<std::uint8_t> BuildMidiFileBytes(CMidiContext& ctx, int kind)
{
    CMidiSequence& sequence = ctx.GetSequence();
    // Both lists are emptied so that the voice settings are the only group on the undo list when
    // it is undone below. Edits made before the call can therefore not be undone after it.
    ClearEditList(&sequence.GetRedoList());
    ClearEditList(&sequence.GetUndoList());
    ApplyVoiceSettingsForSave(ctx);

    // Every channel that has events gets its chunk in a split, not only the
    // channels with notes: a channel of controllers alone would be lost.
    std::uint32_t channelMask = sequence.m_dwChannelMask & 0xFFFF;
    for (int slot = sequence.GetFirstTrackIndex(); slot != CMidiSequence::kNoTrack;
         slot = sequence.GetNextTrackIndex(slot)) {
        const CEventList& list = sequence.GetTrackBySlot(slot)->GetEvents();
        std::uint16_t h = list.GetHead();
        while (const auto* event = static_cast<const CMidiEvent*>(list.Step(h, true))) {
            // Values from 16 up mean no channel and must not set a bit.
            if (event->GetChannel() < 16)
                channelMask |= 1u << event->GetChannel();
        }
    }
    const int channels = std::popcount(channelMask);
    // Slots may have gaps, so the highest slot and the number of tracks are kept apart: tracks in
    // slots 0 and 3 give 3 and 2.
    int lastSlot = -1;
    int present = 0;
    for (int slot = sequence.GetFirstTrackIndex(); slot != CMidiSequence::kNoTrack;
         slot = sequence.GetNextTrackIndex(slot)) {
        lastSlot = slot;
        ++present;
    }
    const CMidiSequenceHeader& header = sequence.GetHeader();
    std::uint16_t division = header.m_wDivision;
    // A quarter of the whole note: 1920 ticks give 480.
    if (division == 0)
        division = static_cast<std::uint16_t>(ctx.m_wFileWholeNoteTicks / 4);

    CMemoryByteStream stream;
    CMidiFile file(stream);
    bool ok = true;
    if (isFormat0(kind)) {
        ok = WriteMidiHeader(header, file, kind, 1, division) &&
             WriteTrackChunk(ctx, file, 0, std::max(lastSlot, 0), kAllChannels);
    } else if (header.m_wFormat != 0) {
        // The header's count has to match the chunks the loop writes, one per occupied slot.
        ok = WriteMidiHeader(header, file, kind, present, division);
        for (int slot = sequence.GetFirstTrackIndex(); ok && slot != CMidiSequence::kNoTrack;
             slot = sequence.GetNextTrackIndex(slot))
            ok = WriteTrackChunk(ctx, file, slot, slot, kAllChannels);
    } else {
        // A format 0 song saved as format 1: the events without a channel
        // first, then one chunk per used channel.
        ok = WriteMidiHeader(header, file, kind, channels + 1, division) &&
             WriteTrackChunk(ctx, file, 0, std::max(lastSlot, 0), 1u << 16);
        for (int c = 0; ok && c < 16; ++c) {
            // Tests the same mask that was counted for the header: 0x0203 gives three channel
            // chunks, four with the first.
            if (channelMask & (1u << c))
                ok = WriteTrackChunk(ctx, file, 0, std::max(lastSlot, 0), 1u << c);
        }
    }

    // The voice settings went in for the file only.
    if (!sequence.GetUndoList().IsEmpty())
        UndoGroup(ctx, &sequence.GetUndoList(), nullptr);
    // Checked only after the undo, so that a failed build also leaves the song without the
    // inserted events.
    if (!ok)
        return {};

    std::vector<std::uint8_t> bytes = stream.Bytes();
    if (!isRiff(kind))
        return bytes;
    std::vector<std::uint8_t> riff;
    // 21 is the most the form adds: 8 bytes of RIFF header, 4 of form type, 8 of data header and 1
    // of padding.
    riff.reserve(bytes.size() + 21);
    CChunkWriter form(riff, kChunkRiff, true);
    for (int i = 0; i < 4; ++i)
        riff.push_back(static_cast<std::uint8_t>(kChunkRmid >> (8 * i)));
    CChunkWriter data(riff, kChunkData, true);
    riff.insert(riff.end(), bytes.begin(), bytes.end());
    // The 20 bytes in front are even, so the total is odd just when the plain file is: 101 bytes
    // make 121, padded to 122.
    if (riff.size() & 1)
        riff.push_back(0);
    // Both sizes count the pad byte.
    data.End();
    form.End();
    return riff;
}

bool CMidiSequence::WriteMidiFile(CMidiContext& ctx, const std::string& path, int kind)
{
    // Without this check, a kind outside 1 to 4 would be written as a plain format 1 file.
    if (kind < kSmfFormat0 || kind > kSmfRiffFormat1)
        return false;
    // The whole file is built in memory before the path is touched, so a failed build does not
    // disturb a file already there.
    const std::vector<std::uint8_t> bytes = BuildMidiFileBytes(ctx, kind);
    std::string error;
    // Empty means the build failed, since a good one holds at least the 14 bytes of the header
    // chunk; the message then has no error detail.
    if (bytes.empty() || !WriteFileReplacing(path, bytes, &error)) {
        MidiErrorBox(kIdsUnableToOpenFile, {path}, platform::MsgIcon::Error, error);
        return false;
    }
    return true;
}
