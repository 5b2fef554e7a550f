#pragma once
// The first steps of converting one track (or one channel of the single
// track) into a staff: reading its notes with their lyrics, ordering them
// into chords, quantising starts and ends to the grids, cutting chords whose
// notes end at different times, choosing the clef, and PrepareTrackStreams,
// which runs them in order and hands the result to voice separation.
// Every step works in the conversion's context it is given.

#include "midi/notation/voice_stream.h"

#include <array>
#include <cstdint>

class CMidiTrack;
struct MidiToVovContext;

// channelFilter flag: take the notes of every channel.
inline constexpr std::uint32_t kAllChannels = 0x10000000;
// channelFilter flag: take the notes of every channel but the drums'
// (channel 10), which get no staff.
inline constexpr std::uint32_t kAllButDrums = 0x20000000;
inline constexpr int kDrumChannel = 9;
// The most note heads one stem of a score holds: a tick keeps at most this
// many notes for each voice, the highest.
inline constexpr int kMaxHeadsPerChord = 8;

// Lyric flag bytes: a base of 13 (29 with Align Lyrics to the Left), + 1 for
// a syllable the next one continues, | 0x0F for an extender.
inline constexpr std::uint8_t kLyricBase = 13;
inline constexpr std::uint8_t kLyricBaseLeft = 29;
inline constexpr std::uint8_t kLyricExtender = 0x0F;

using VoiceStreams = std::array<CVoiceStream, 4>;

// Whether a filter takes the notes of `channel` (0..15).
bool TakesChannel(std::uint32_t channelFilter, int channel);
// Appends a note to `raw` for every note-on of the track on `channelFilter`
// (every channel with kAllChannels, all but channel 10 with kAllButDrums)
// whose note-off follows it, with the verses of a lyric that comes right
// after it at its tick. The context's event fields follow the reading.
void ReadTrackNotes(MidiToVovContext& ctx, CMidiTrack& track, std::uint32_t channelFilter,
                    CVoiceStream& raw);
// The flag byte of one lyric syllable; strips the blank that ends a word.
std::uint8_t LyricFlag(std::string& text, bool alignLeft);
// Moves the items of `src` to `dst` in chords: the items of one start tick
// together, highest key first. Notes of length 0 drop out, and a tick keeps
// at most kMaxHeadsPerChord x the context's maximum voices notes, the
// highest.
void OrderChords(const MidiToVovContext& ctx, CVoiceStream& src, CVoiceStream& dst);
// Rounds the notes' starts and ends to the grids of the context.
void QuantizeStream(const MidiToVovContext& ctx, CVoiceStream& stream);
// Cuts the notes of a chord that outlast its shortest note (or the next
// note's start) there, so that every chord fits one voice.
void CutChordsSingleVoice(CVoiceStream& stream);
// The same for `maxVoices` voices: what is left over is cut, highest first.
void CutChordsForVoices(CVoiceStream& stream, int maxVoices);
// 1 treble or 2 bass from the notes' mean key; 0 for an empty stream.
int ChooseClef(CVoiceStream& stream);
// Reads, orders, quantises and cuts the notes of the track and separates
// them into `voices` with bar markers. The context's clef is set. Returns
// false when no note reached a voice; voiceCount is the number of voices
// used.
bool PrepareTrackStreams(MidiToVovContext& ctx, CMidiTrack& track, std::uint32_t channelFilter,
                         VoiceStreams& voices, int& voiceCount);
