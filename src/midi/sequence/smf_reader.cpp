// Reading a Standard MIDI File (plain or in a RIFF "RMID" form) into the
// document's song.

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_error_box.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/note_pairing.h"
#include "midi/sequence/object_pool.h"
#include "midi/sequence/smf_chunk.h"
#include "midi/sequence/smf_file.h"
#include "midi/sequence/system_events.h"

#include "platform/input_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>

namespace
{

// Marks the context as reading a file for the life of the guard.
class CReadingFile
{
public:
    explicit CReadingFile(CMidiContext& ctx) : m_ctx(ctx) { m_ctx.m_bReadingFile = true; }
    ~CReadingFile() { m_ctx.m_bReadingFile = false; }
    CReadingFile(const CReadingFile&) = delete;
    CReadingFile& operator=(const CReadingFile&) = delete;

private:
    CMidiContext& m_ctx;
};

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Most events of a track take three bytes of the file (a delta time and two
// data bytes under running status): the reader sizes what it makes for that
// many events, a wrong guess costing a step of growth or unused room.
constexpr std::uint64_t kBytesPerEvent = 3;

// The list cannot take a node once its largest handle is in use.
bool listIsFull(const CEventList& list)
{
    return list.GetHighWaterMark() >= CEventList::kMaxCapacity - 1;
}

} // namespace

bool ReadMidiHeader(CMidiSequence& sequence, CChunkCursor& cursor,
                    std::span<const std::uint8_t> bytes, std::string* detail)
{
    const auto refuse = [&](std::string text) {
        if (detail != nullptr)
            *detail = std::move(text);
        return false;
    };
    if (!sequence.m_ParentChunk.IsEmpty()) {
        // Inside a RIFF form: the "data" chunk, other chunks of the form
        // (padded to an even length) skipped.
        for (;;) {
            const auto chunk = cursor.EnterChunk(true);
            if (!chunk)
                return refuse("no \"data\" chunk in the RIFF form");
            if (chunk->dwId == kChunkData) {
                sequence.m_ParentChunk = *chunk;
                cursor.SetEnd(cursor.DataEnd(*chunk));
                break;
            }
            cursor.Seek(cursor.DataEnd(*chunk) + (chunk->dwSize & 1));
        }
    }
    const std::size_t at = cursor.GetPosition();
    const auto chunk = cursor.EnterChunk(false);
    if (!chunk)
        return refuse("the file ends before a header chunk, at offset " + std::to_string(at));
    if (chunk->dwId != kChunkMThd)
        return refuse("chunk id \"" + ChunkIdText(chunk->dwId) + "\" at offset " +
                      std::to_string(at) + " where \"MThd\" belongs");
    if (chunk->dwSize < 6 || cursor.Remaining() < 6)
        return refuse("header chunk size " + std::to_string(chunk->dwSize) + " at offset " +
                      std::to_string(at + 4) + " leaves no room for format, tracks and division");
    // A header that claims more than the file holds would swallow the tracks.
    if (chunk->dwSize > cursor.Remaining())
        return refuse("header chunk size " + std::to_string(chunk->dwSize) + " at offset " +
                      std::to_string(at + 4) + " runs past the end of the file, " +
                      std::to_string(cursor.Remaining()) + " bytes on");
    CMidiSequenceHeader& header = sequence.GetHeader();
    header.m_ChunkHeader = *chunk;
    const std::size_t words = cursor.GetPosition();
    header.m_wFormat = static_cast<std::uint16_t>(bytes[words] << 8 | bytes[words + 1]);
    const int tracks = bytes[words + 2] << 8 | bytes[words + 3];
    header.m_bTracks = static_cast<std::uint8_t>(std::min(tracks, 255));
    header.m_wDivision = static_cast<std::uint16_t>(bytes[words + 4] << 8 | bytes[words + 5]);
    // A longer header chunk (a later version of the format) is read for its
    // first six bytes and skipped to its end.
    cursor.Seek(cursor.DataEnd(*chunk));
    return true;
}

CTrackReadResult CMidiTrack::ReadTrack(CMidiContext& ctx, CMidiFile& file)
{
    CTrackReadResult result;
    result.bRead = true;
    ClearChannelCounts();
    // Running status belongs to the track: a track that begins with a data
    // byte has no status to continue.
    file.ResetReader();

    // The list gets room for the track's events at once.
    m_Events.Reserve(static_cast<std::uint16_t>(
        std::min<std::uint64_t>(file.BytesLeft() / kBytesPerEvent, CEventList::kMaxCapacity)));
    // The channel messages, most of a track, are read into one event per
    // status kind and copied into the track; the others are made afresh.
    std::array<CMidiEventPtr, 16> channelEvents;
    CNotePairing notes(*this);

    for (;;) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        try {
            delta = ReadVarLen(file);
            status = ReadStatusByte(file);
        } catch (const CmmioError_NotRead&) {
            result.bTruncated = true;
            break;
        } catch (const CmmioError_BadStat&) {
            // The byte pushed back is read again as the next delta time.
            ++result.nMalformed;
            continue;
        } catch (const CmmioError_BadData&) {
            ++result.nMalformed;
            continue;
        }

        CMidiEventPtr fresh;
        CMidiEvent* event = nullptr;
        if (status < 0xF0) {
            CMidiEventPtr& kept = channelEvents[status >> 4];
            if (kept == nullptr)
                kept = NewEventForStatus(status);
            event = kept.get();
        } else {
            fresh = NewEventForStatus(status);
            event = fresh.get();
        }
        // No memory for the event: the load ends with its message.
        if (event == nullptr)
            throw std::bad_alloc();
        bool read = false;
        try {
            read = event->ReadBody(file, status, delta);
        } catch (const CmmioError_NotRead&) {
            result.bTruncated = true;
            break;
        } catch (const CmmioError&) {
            read = false;
        }
        if (!read) {
            ++result.nMalformed;
            continue;
        }
        const std::uint16_t h = AppendReadEvent(ctx, *event, notes);
        // The end of track ends the chunk, whether the list could take it or
        // not: what follows it is not the track's.
        const bool meta = status == 0xFF;
        const bool end = meta && event->IsEndOfTrack();
        if (h == 0) {
            if (listIsFull(m_Events))
                ++result.nDropped;
            if (end)
                break;
            continue;
        }
        if (end)
            break;
        if (!meta)
            continue;
        if (event->IsMetaType(kMetaTrackName) && m_wNameHandle == 0)
            m_wNameHandle = h;
        else if (event->IsMetaType(kMetaInstrumentName) && m_wInstrumentHandle == 0)
            m_wInstrumentHandle = h;
    }
    m_nEndTime = file.m_nRunningTime;
    if (m_nEndTime > ctx.m_nSongLength)
        ctx.m_nSongLength = m_nEndTime;
    return result;
}

std::uint16_t CMidiTrack::AppendReadEvent(CMidiContext& ctx, const CMidiEvent& event,
                                          CNotePairing& pairing)
{
    const auto* note = (event.GetStatus() & 0xE0) == 0x80
                           ? static_cast<const CNoteEvent*>(&event)
                           : nullptr;
    const std::uint16_t h =
        note != nullptr ? note->InsertUnpaired(ctx, *this, false, CEventList::kNoHandle)
                        : event.InsertCopy(ctx, *this, false, CEventList::kNoHandle);
    if (h == 0) {
        // Only a full list refuses an event here; anything else is memory
        // running out, which ends the load with its message.
        if (!listIsFull(m_Events))
            throw std::bad_alloc();
        return 0;
    }
    if (note == nullptr)
        return h;
    return pairing.Add(ctx, *note, h);
}

namespace
{

// "This is not MIDI file", with the file's name and what refused it below.
bool refuseNotMidi(const std::string& name, SmfReadReport& out)
{
    out.eError = SmfError::NotMidi;
    MidiErrorBox(kIdsNotMidiFile, {}, platform::MsgIcon::Error,
                 name.empty() ? out.sDetail : name + ": " + out.sDetail);
    return false;
}

// The start of a song's reading: the RIFF form entered when the file is
// one, then the header chunk read into the sequence's header. False after
// the refusal's message.
bool openSong(CMidiSequence& sequence, CChunkCursor& cursor, std::span<const std::uint8_t> bytes,
              const std::string& name, SmfReadReport& out)
{
    const auto first = cursor.EnterChunk(true);
    if (first && first->dwId == kChunkRiff) {
        sequence.m_ParentChunk = *first;
        if (const auto form = cursor.ReadWord32(true))
            sequence.m_ParentChunk.dwFormType = *form;
        cursor.SetEnd(cursor.DataEnd(*first));
    } else {
        sequence.m_ParentChunk = CChunkHeader();
        cursor.Seek(0);
    }
    // A file too short for any chunk is no MIDI file either; it is said so
    // rather than failing without a word.
    return ReadMidiHeader(sequence, cursor, bytes, &out.sDetail) || refuseNotMidi(name, out);
}

// A file cut after its header (or whose header chunk took the rest): the
// tracks it promised are not there to read.
bool refuseMissingTracks(int promised, const std::string& name, SmfReadReport& out)
{
    out.sDetail = "the header promises " + std::to_string(promised) +
                  " tracks, and no track chunk follows it";
    return refuseNotMidi(name, out);
}

// Takes the whole file at `path` into `bytes`: only a regular file of a
// size a song can hold. False after the refusal's message.
bool readFileBytes(const std::string& path, platform::CFileBytes& bytes, SmfReadReport& out)
{
    out = SmfReadReport();
    const platform::InputFileError error = platform::ReadInputFile(path, kMaxMidiFileBytes, bytes);
    if (error == platform::InputFileError::None)
        return true;
    out.sDetail = platform::InputFileErrorText(error);
    switch (error) {
    case platform::InputFileError::TooLarge:
        out.eError = SmfError::TooLarge;
        MidiErrorBox(kIdsFileTooLarge, {path}, platform::MsgIcon::Error, out.sDetail);
        break;
    case platform::InputFileError::OutOfMemory:
        out.eError = SmfError::OutOfMemory;
        MidiErrorBox(kIdsOutOfMemory, {path}, platform::MsgIcon::Error, out.sDetail);
        break;
    default:
        out.eError = SmfError::CannotOpen;
        MidiErrorBox(kIdsUnableToOpenFile, {path}, platform::MsgIcon::Error, out.sDetail);
        break;
    }
    return false;
}

// Reads the song of `bytes` into the context's song; what LoadMidiBytes does
// while memory lasts. `source`, when given, holds `bytes` and gets back each
// track's bytes once the track is read.
bool readSong(CMidiContext& ctx, std::span<const std::uint8_t> bytes, const std::string& name,
              SmfReadReport& out, platform::CFileBytes* source)
{
    // The grid keeps its ratio to the whole note across the new time base.
    const int ratio = ctx.m_nSnapStep != 0 ? ctx.m_wWholeNoteTicks / ctx.m_nSnapStep : 0;
    CMidiSequence& sequence = ctx.GetSequence();
    sequence.DeleteContents(ctx);
    ctx.m_nPlayPosition = INT_MAX;
    ctx.m_nPlayRangeStart = INT_MAX;
    ctx.m_nPlayRangeEnd = INT_MAX;

    CChunkCursor cursor(bytes);
    if (!openSong(sequence, cursor, bytes, name, out))
        return false;
    CMidiSequenceHeader& header = sequence.GetHeader();
    const int promised = header.m_bTracks;
    // The song's pool learns how much is coming (a note takes the most).
    ExpectSongObjects(bytes.size() / kBytesPerEvent * sizeof(CNoteEvent));

    sequence.SetTimeBaseFromHeader(ctx);
    sequence.m_dwChannelMask = 0;
    ctx.m_nSongLength = 0;

    CSpanByteStream stream(bytes);
    CReadingFile reading(ctx);
    int tracks = 0;
    int fullTrack = -1;
    while (const auto chunk = cursor.EnterChunk(false)) {
        const std::size_t end = cursor.DataEnd(*chunk);
        if (chunk->dwId != kChunkMTrk) {
            // The format allows chunks of other kinds; readers skip them.
            ++out.nSkippedChunks;
            cursor.Seek(end);
            continue;
        }
        ++out.nTrackChunks;
        if (tracks >= CMidiSequence::kMaxTracks) {
            out.eError = SmfError::TooManyTracks;
            MidiErrorBox(kIdsTooManyTracks, {name}, platform::MsgIcon::Warning);
            break;
        }
        auto track = std::make_unique<CMidiTrack>();
        track->SetNumber(tracks);
        track->m_ChunkHeader = *chunk;
        stream.Seek(chunk->dwDataOffset);
        CMidiFile file(stream);
        file.SetReadLimit(end - chunk->dwDataOffset);
        const CTrackReadResult result = track->ReadTrack(ctx, file);
        cursor.Seek(end);
        // The chunks are read in turn, never again: what lies before the
        // next one is done with.
        if (source != nullptr)
            source->GiveBackBefore(end);
        if (!result.bRead)
            break;
        out.nMalformedEvents += result.nMalformed;
        out.nTruncatedTracks += result.bTruncated ? 1 : 0;
        if (result.nDropped != 0) {
            out.nDroppedEvents += result.nDropped;
            if (fullTrack < 0)
                fullTrack = tracks;
        }
        sequence.m_dwChannelMask |= track->GetChannelMask();
        sequence.AppendTrack(std::move(track));
        ++tracks;
    }
    if (tracks == 0 && promised != 0) {
        sequence.DeleteContents(ctx);
        return refuseMissingTracks(promised, name, out);
    }
    header.m_bTracks = static_cast<std::uint8_t>(tracks);
    if (fullTrack >= 0) {
        if (out.eError == SmfError::None)
            out.eError = SmfError::TooManyEvents;
        out.sDetail = "track " + std::to_string(fullTrack) + ": " +
                      std::to_string(out.nDroppedEvents) + " events beyond " +
                      hex(CEventList::kMaxCapacity - 1) + " nodes";
        MidiErrorBox(kIdsTooManyEvents,
                     {std::to_string(fullTrack + 1), name, std::to_string(out.nDroppedEvents)},
                     platform::MsgIcon::Warning);
    }

    if (ctx.m_nSongLength == 0)
        ctx.m_nSongLength = 100000;
    ctx.SetSnapStep(ratio != 0 ? ctx.m_wFileWholeNoteTicks / ratio : 8);
    ClearEditList(&sequence.GetRedoList());
    ClearEditList(&sequence.GetUndoList());
    ctx.FitMeasuresToSongLength();
    return true;
}

} // namespace

bool LoadMidiFile(CMidiContext& ctx, const std::string& path, SmfReadReport* report)
{
    platform::CFileBytes bytes;
    SmfReadReport local;
    if (!readFileBytes(path, bytes, report != nullptr ? *report : local))
        return false;
    return LoadMidiFileBytes(ctx, bytes, path, report);
}

bool CheckMidiFile(const std::string& path, SmfReadReport* report)
{
    platform::CFileBytes bytes;
    SmfReadReport local;
    SmfReadReport& out = report != nullptr ? *report : local;
    if (!readFileBytes(path, bytes, out))
        return false;
    CMidiContext scratch;
    CChunkCursor cursor(bytes);
    if (!openSong(scratch.GetSequence(), cursor, bytes, path, out))
        return false;
    const int promised = scratch.GetSequence().GetHeader().m_bTracks;
    while (const auto chunk = cursor.EnterChunk(false)) {
        if (chunk->dwId == kChunkMTrk)
            return true;
        cursor.Seek(cursor.DataEnd(*chunk));
    }
    return promised == 0 || refuseMissingTracks(promised, path, out);
}

namespace
{

// LoadMidiBytes, giving `source`'s pages back as it goes when given.
bool loadSong(CMidiContext& ctx, std::span<const std::uint8_t> bytes, const std::string& name,
              SmfReadReport* report, platform::CFileBytes* source)
{
    SmfReadReport local;
    SmfReadReport& out = report != nullptr ? *report : local;
    out = SmfReadReport();
    try {
        return readSong(ctx, bytes, name, out, source);
    } catch (const std::bad_alloc&) {
        // What was read so far goes with the memory it took.
        ctx.GetSequence().DeleteContents(ctx);
        out.eError = SmfError::OutOfMemory;
        MidiErrorBox(kIdsOutOfMemory, {name});
        return false;
    }
}

} // namespace

bool LoadMidiBytes(CMidiContext& ctx, std::span<const std::uint8_t> bytes, const std::string& name,
                   SmfReadReport* report)
{
    return loadSong(ctx, bytes, name, report, nullptr);
}

bool LoadMidiFileBytes(CMidiContext& ctx, platform::CFileBytes& bytes, const std::string& name,
                       SmfReadReport* report)
{
    return loadSong(ctx, bytes, name, report, &bytes);
}
