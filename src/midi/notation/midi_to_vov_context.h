#pragma once
// MidiToVovContext: the state of one conversion of a MIDI song into notation:
// the grids and options chosen, the layout numbers, the measure being worked
// on and the per-measure x tables. The driver of a run (or a test) owns one
// and hands it to every step, so that runs side by side never share it.
//
// Also here: the first step of a run (the song's measure count and the
// context's starting values) and what the steps read of the song through
// the context.

#include "midi/notation/track_keys.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CMidiContext;
class CMidiEvent;
class CMidiTrack;
class CScore;
struct ScoreContext;

// Ways of taking a note's end (durationMode).
inline constexpr int kDurationFromNoteOff = 1;
inline constexpr int kDurationRounded = 2;
// How NoteOn / NoteDuration rounds a length (lengthMode).
inline constexpr int kLengthShorten = 0;
inline constexpr int kLengthLengthen = 1;
inline constexpr int kLengthJustify = 2;
// Clef codes of the conversion.
inline constexpr int kClefNone = 0;
inline constexpr int kClefTreble = 1;
inline constexpr int kClefBass = 2;

struct MidiToVovContext {
    // Ticks of a whole note in the MIDI document, and of one beat at the
    // measure being worked on (wholeTicks / the time-signature denominator;
    // 0 when the denominator is finer than the song's resolution).
    int wholeTicks = 384;
    int beatTicks = 96;
    // While a track is read: the start of measure 0 and the end the measure
    // table gives for index measureCount; while a measure is prepared or
    // written: that measure's start and end.
    int rangeStart = 0;
    int rangeEnd = 0;
    // The MIDI event being read, and the first event of the track.
    CMidiEvent* currentEvent = nullptr;
    CMidiEvent* firstEvent = nullptr;
    // Systems on a full page (0 = automatic until planned), and on the last.
    int systemsPerPage = 0;
    int lastPageSystems = 0;
    // Staves in every system: one per converted track or channel.
    int staffCount = 0;
    int measureCount = 0;
    int pageCount = 0;
    // The song measure being written (index into the x tables), and the
    // start tick of the measure being worked on.
    int measureIndex = 0;
    int measureTick = 0;
    // The staff being converted: from 1 in channel mode, else the track's
    // number.
    int staffNumber = 0;
    // Vertical gaps between systems and between the staves of a system.
    int systemGap = 0;
    int staffGap = 0;
    // 0 = automatic until planned.
    int measuresPerSystem = 0;
    // The density that planning found to fit in the page limit when the
    // chosen one did not (0 when none was needed or none fits): the options
    // are shown again with it.
    int fittingMeasuresPerSystem = 0;
    int fittingSystemsPerPage = 0;
    // A five-line staff's height, and one diatonic step: (height + 4) >> 3.
    int staffHeight = 64;
    int stepHeight = 8;
    // The time signature at the measure being worked on (the denominator as
    // a note value, 4 = quarter), and the one last written.
    std::uint8_t timeSigNumerator = 4;
    std::uint8_t timeSigDenominator = 4;
    std::uint8_t prevNumerator = 0;
    std::uint8_t prevDenominator = 0;
    // Key of the key track at the tick being worked on (sharps > 0, flats <
    // 0), and the key the accidentals are spelled against.
    std::int8_t key = 0;
    std::int8_t spellingKey = 0;
    // Divisor of the NoteOn grid (grid = wholeTicks / divisor).
    int onsetDivisor = 32;
    int clef = kClefNone;
    int durationMode = kDurationFromNoteOff;
    // The most voices a staff takes in this run, 1..4: the program's stored
    // choice when the run starts, the options dialog's answer from then on.
    int maxVoices = 4;
    // 1 when the maximum number of voices is 1.
    int singleVoice = 0;
    int lengthMode = kLengthShorten;
    // Interpret Tuplets.
    int tuplets = 0;
    // The song has exactly one track.
    std::uint8_t singleTrack = 0;
    // By MIDI Channel.
    std::uint8_t byChannel = 0;
    int divideByBeats = 1;
    int smoothVoices = 1;
    // Some track strikes a key again before releasing it, while the Overlap
    // Notes option is on (CMidiSequence::HasOverlappingNotes).
    int splitUnisons = 0;
    // Some converted track uses more than one channel.
    int multiChannelTrack = 0;
    // The new score's store context.
    ScoreContext* context = nullptr;
    // Origin of the current staff row, and the insertion point from it.
    int staffOriginX = 0;
    int staffOriginY = 0;
    std::int16_t cursorX = 30;
    std::int16_t cursorY = 0;
    CScore* score = nullptr;
    // The source document (a CMidDoc is one), its first track (tempo, key
    // and time signatures) and the track whose key signatures the staff uses.
    CMidiContext* midiDoc = nullptr;
    CMidiTrack* keyTrack = nullptr;
    CMidiTrack* staffTrack = nullptr;
    // While stage 1 writes the staves nothing changes the song
    // (songHeld): the key signatures of each track asked for are read once.
    bool songHeld = false;
    std::unordered_map<const CMidiTrack*, CTrackKeys> trackKeys;
    // wholeTicks / the NoteOn divisor, and / the NoteDuration (or NoteOff)
    // divisor; at least 1 tick each.
    int onsetGrid = 0;
    int durationGrid = 0;
    // measuresPerSystem + 1 nominal barline x positions of a system.
    std::vector<int> barX;
    // Measures placed in the current system so far.
    int systemMeasure = 0;
    // Per song measure (plus spare entries): the x where its notes start and
    // the x of its right barline, from the staff origin.
    std::vector<int> measureLeftX;
    std::vector<int> measureRightX;
};

// The measures of the song: one more than the index of the measure that
// holds the last tick (end time - 1); 0 for an empty song. With a `grid`
// the song's end is first taken to the nearest multiple of it, as the
// notes' ends are: an end a few ticks past a barline (where a writer puts
// its end of track) opens no measure of its own.
int CountSongMeasures(const CMidiContext& doc, int grid = 1);

// The first step of a run over `doc`: the measure count (with one x-table
// entry per measure and spare ones), the whole-note ticks, the layout values
// before planning, the time signature at tick 0, the track count as staff
// count and whether the song has one track, and splitUnisons.
void StartMidiToVov(MidiToVovContext& ctx, CMidiContext& doc);

// The grids of the NoteOn and NoteDuration (or NoteOff) divisors: wholeTicks
// / divisor, at least one tick (a coarse song divided finely gives 0).
void SetConversionGrids(MidiToVovContext& ctx, int onsetDivisor, int durationDivisor);

// The time signature at `tick` of the context's document: a numerator of 0
// reads 4, the denominator power is kept to 0..7 and given as a note value.
// Also sets the context's time-signature fields and beatTicks (0 when the
// denominator is finer than the whole note's ticks).
struct ConvTimeSig {
    int numerator = 4;
    int denominator = 4;
};
ConvTimeSig ReadTimeSigAt(MidiToVovContext& ctx, int tick);

// The start and end of song measure `i` from the document's measure table.
// A measure past the table's rows continues the last row's length, so that
// the closing measure after the song has a place even when the table stops
// at the song's end.
int SongMeasureStart(const MidiToVovContext& ctx, int i);
int SongMeasureEnd(const MidiToVovContext& ctx, int i);
