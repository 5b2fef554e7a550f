#pragma once
// Standard MIDI Files: reading format 0 and 1 (any format word is kept),
// plain or inside a RIFF "RMID" form, into the document's song, and writing
// the song as format 0 or 1, plain or wrapped.
//
// File layout:
//
//   plain file   "MThd" header chunk, then the track chunks back to back
//   RIFF file    "RIFF" size(LE, file length - 8) "RMID"
//                "data" size(LE) <the plain file> [one zero pad byte]
//                (the pad byte when the plain file is odd in length; both
//                sizes count it)
//   "MThd"       size(BE, 6 written, more accepted) format(BE16)
//                tracks(BE16) division(BE16)
//   "MTrk"       size(BE) events: delta time (variable-length number),
//                status byte or running status, body; the last event is the
//                end of track FF 2F 00
//
// Reading trusts nothing: every chunk is bounded by its declared size and by
// the bytes there are, chunks that are not "MTrk" are skipped, running status
// starts afresh in every track, and damaged track data never fails the load
// (a truncated track ends where its data ends, a malformed event is dropped).

#include "midi/sequence/midi_sequence.h"

#include <cstdint>
#include <span>
#include <string>

class CChunkCursor;
class CMidiContext;
class CMidiFile;
namespace platform
{
class CFileBytes;
}

// The kinds of file that WriteMidiFile writes.
enum SmfKind : int {
    kSmfFormat0 = 1,
    kSmfFormat1 = 2,
    kSmfRiffFormat0 = 3,
    kSmfRiffFormat1 = 4,
};

// The largest file read as a MIDI file. A song holds at most 127 tracks of
// 65,533 events, about 8.3 million events, which take well under 64 MB of
// file unless they carry long system exclusive or text data; 256 MB leaves
// room for those, and refuses before reading it what can only be a mistake
// (a disk image opened as a song).
inline constexpr std::uint64_t kMaxMidiFileBytes = std::uint64_t{256} << 20;

// Why a read or write did not do all it was asked, as the caller can test it;
// the user sees the matching string-table text.
enum class SmfError {
    None,
    CannotOpen,    // the file could not be opened or read (a folder, a pipe,
                   // a device, or no such file)
    TooLarge,      // larger than any MIDI file the song could hold
    OutOfMemory,   // memory ran out while the file was read
    NotMidi,       // no "MThd" where a header chunk belongs, a header that
                   // runs past the file, or no track where it promises some
    TooManyTracks, // more than 127 track chunks; the rest were not read
    TooManyEvents, // a track with more events than a track holds
    CannotWrite,   // the file could not be written
};

struct SmfReadReport {
    SmfError eError = SmfError::None;
    // Which field, where and with which value, for a refused file.
    std::string sDetail;
    int nTrackChunks = 0;
    int nSkippedChunks = 0;
    std::uint32_t nDroppedEvents = 0;
    std::uint32_t nMalformedEvents = 0;
    int nTruncatedTracks = 0;
};

// Reads the file at `path` into the context's song, which is emptied first
// (the grid keeps its ratio to the whole note). Only a regular file of a
// size a song can hold is read. False after showing "Unable to open file"
// (a folder, a pipe, a device, a file that is not there or not readable),
// that the file is too large, that memory ran out, or "This is not MIDI
// file"; the song is then empty.
bool LoadMidiFile(CMidiContext& ctx, const std::string& path, SmfReadReport* report = nullptr);
// The same over bytes already in memory; `name` stands in messages.
bool LoadMidiBytes(CMidiContext& ctx, std::span<const std::uint8_t> bytes, const std::string& name,
                   SmfReadReport* report = nullptr);
// The same over a file read whole, which the read uses up: the pages of each
// track go back to the system once the track is read, so that the file and
// the song it becomes are not held whole at once (LoadMidiFile reads so).
// The bytes before the last track read are zeros afterwards.
bool LoadMidiFileBytes(CMidiContext& ctx, platform::CFileBytes& bytes, const std::string& name,
                       SmfReadReport* report = nullptr);
// Whether the file at `path` would be read as a song, found without
// reading its events: for a caller that must know before it closes
// anything. False after the message LoadMidiFile would show (the file
// cannot be read, is too large, or is no MIDI file: no header chunk where
// it belongs, or no track chunk where the header promises some).
bool CheckMidiFile(const std::string& path, SmfReadReport* report = nullptr);

// Reads the header chunk at the cursor (inside the "data" chunk of a RIFF
// form when the sequence keeps one) into the sequence's header and leaves
// the cursor after it. False, without a message of its own, when the file
// is no MIDI file; `detail` then names the field, offset and value that
// refused the file.
bool ReadMidiHeader(CMidiSequence& sequence, CChunkCursor& cursor,
                    std::span<const std::uint8_t> bytes, std::string* detail = nullptr);

// The song as the bytes of a file of `kind` (1..4), as WriteMidiFile writes
// them; runs the same voice-settings step and takes it back.
std::vector<std::uint8_t> BuildMidiFileBytes(CMidiContext& ctx, int kind);

// Writes the header chunk of `kind` for `tracks` track chunks.
bool WriteMidiHeader(const CMidiSequenceHeader& header, CMidiFile& file, int kind, int tracks,
                     std::uint16_t division);
// Writes one track chunk of the events of tracks `first`..`last` whose
// channel bit is in `mask`, in playing order (repeats unrolled).
bool WriteTrackChunk(CMidiContext& ctx, CMidiFile& file, int first, int last, std::uint32_t mask);
// Puts the document's program, volume and pan settings into the tracks (at
// tick 0) as one undo group, so that the file sounds as the document does.
void ApplyVoiceSettingsForSave(CMidiContext& ctx);
