#pragma once
// The conversion of one staff of one system: a measure event for every
// barline of the stave in the voice track of its staff id, the staff state
// carried from measure to measure on those events, and every measure
// converted. UI thread only.

#include "store/midi_link.h"

#include <cstdint>

struct ConversionState;
struct ScoreContext;

inline constexpr int kRepeatLastMeasure = 10;    // "repe" kind: Repeat last measure
inline constexpr int kRepeatLastMeasureFlag = 8; // its repeat instruction, first stored

// Converts the stave `staff` (a staff id with `byId`) of the system in the
// conversion of the score kept in `state`. 1, also after falling back to a
// full refresh of an out-of-date MIDI document or for a position that does
// not exist; 0 only while sync is off.
int RefreshMidiFrom(ConversionState& state, ScoreContext* context, int cursor, int staff,
                    int system, int page, int scorePart, bool byId);

// Whether the record opens a measure: "barl", "sbeg" or "send".
bool OpensMeasure(const std::uint8_t* record);
// The handle of the measure event such a record keeps.
std::uint16_t& MeasureEventOf(std::uint8_t* record);
// The measure event of the measure-opening record at `offset` of the stave
// at (score part, page, system, stave), with its repeat flags and ending
// data, at `tick` in the voice track of the staff id.
VoiceEventRequest MeasureEventRequest(const std::uint8_t* record, int scorePart, int page,
                                      int system, int stave, int staffId, std::int32_t offset,
                                      std::int32_t tick);

// The repeat flags a barline's code gives its measure event: dots after the
// barline start a repeated section, dots before it end one.
bool BarlineStartsRepeat(int code);
bool BarlineEndsRepeat(int code);
