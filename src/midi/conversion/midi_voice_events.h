#pragma once
// The measure structure of a score's hidden MIDI document: a voice track per
// (score part, voice), and in it a measure event at the start of every
// measure of the voice's staff, carrying the measure's signatures, its
// attribute bytes and voice slots for the score-to-MIDI conversion, and the
// events of the measure's content as its children. The first stave of each
// system also gets a partner in the score part's track that carries the
// repeat structure of the measure for the whole score part.
//
// Each operation looks up (score header, score context) in the binding
// table, raises the document's busy count while it works and returns its
// failure value (0, or -1 for ticks) when the score is unbound or what it
// names is missing. Handles are node handles of the voice track's event
// list; 0 and 0xFFFF name nothing.
//
// UI thread only.

#include "midi/sequence/measure_event.h"
#include "store/midi_link.h"

#include <array>
#include <cstdint>
#include <string>

struct ScoreContext;
struct ScoreHeader;

// The staff id whose voice track is the score part's own track.
inline constexpr int kPartTrackStaff = 0;

// --- Tracks -------------------------------------------------------------------
// Makes the binding when missing and the voice track of (score part, voice)
// when it does not exist; an empty song first gets its skeleton (format 1,
// 96 ticks a quarter, a zero SMPTE offset, 120 quarters a minute and 4/4 in
// track 0). 1, 0 when a track cannot be made.
int MidiLinkEnsureVoiceTrack(ScoreHeader* header, ScoreContext* context, int scorePart,
                             int voice);
// Registers the voice pair in the voice track's voice table; the pair's
// index, 0 when unbound.
int MidiLinkAddVoicePort(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         std::uint8_t first, std::uint8_t second);

// What a voice plays through.
struct VoiceOutput {
    std::uint8_t bFirst = 0; // the voice pair
    std::uint8_t bSecond = 0;
    std::string strInstrument;
    int nProgram = 0;
    int nChannel = 0;
    int nPort = 0;         // 0..31
    int nOutputValue = 0;  // sent with command 0x82
    int nPan = 0;          // -64..63
    int nVolume = 100;
    bool bMute = false;
    bool bSolo = false;
    bool bRefresh = false; // the console redraws the rows of the entries
    bool bSetVolume = false;
};
// Maps the voice's pair to (port, channel), names its instrument, and sends
// the program, output value, volume, pan and mute that changed; solo makes
// it the only voice heard. 1; 0 when unbound or the port is 32 or more
// (nothing is sent then).
int MidiLinkSetVoiceOutput(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           const VoiceOutput& output);
// Names the voice track (track flag 8 set). 1, 0 when no track can be made.
int MidiLinkSetTrackName(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         const std::string& name, bool notify);

// --- Measure events ---------------------------------------------------------------
// The measure event of the request's (score part, page, system, stave) in
// the voice track of (score part, staff id) at the request's tick (placed
// by the hint handle among events of that tick), and for stave 0 its
// partner with the repeat passes: the first repeat flag gives at least two
// passes, the ending number its pass widened to a run of `repeat count`
// passes, at most up to the 32nd. The new event's handle; 0 when unbound.
std::uint16_t MidiLinkInsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                       const VoiceEventRequest& request);

// The repeat marks of a measure's opening barline.
struct RepeatMarks {
    bool bFirst = false;  // repeat dots after the barline
    bool bSecond = false; // repeat dots before it
    int nCount = 0;       // passes of the ending
    int nEnding = 0;      // 1.., 0: none
    int nFourth = 0;
};
// The repeat marks a barline's request carries: its first and second repeat
// flags, its second repeat byte as the count, and the nibbles of its repeat
// byte as the ending number and the fourth flag.
RepeatMarks RepeatMarksOf(const VoiceEventRequest& request);
// Sets the repeat marks of the measure event's partner as insertion does
// (nothing with `skip`). 1; 0 when the partner is missing.
int MidiLinkSetVoiceEventFlags(ScoreHeader* header, ScoreContext* context, const RepeatMarks& marks,
                               int scorePart, int voice, std::uint16_t handle, bool skip);
// Removes the measure event (its content going to the measure before) and,
// unless `keepPartner`, its partner. 1; 0 when one is missing.
int MidiLinkDeleteVoiceEvent(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             std::uint16_t handle, bool keepPartner);
// Sets the measure event's record offset and shifts those of the later
// measure events of its system by as much. 1; 0 when missing.
int MidiLinkSetRecordOffset(ScoreHeader* header, ScoreContext* context, int recordOffset,
                            int scorePart, int voice, std::uint16_t handle);
// Moves the measure event to `tick` and the later ones of its track by as
// much (with `withPartner` also the partner). 1; 0 when missing.
int MidiLinkMoveVoiceEvent(ScoreHeader* header, ScoreContext* context, std::int32_t tick,
                           int scorePart, int voice, std::uint16_t handle, bool withPartner);
// Stops the player when it plays and removes the content between the two
// measure events (`to` 0: the next one); with `withPartner` also the voice's
// events between the partners. 1.
int MidiLinkClearMeasure(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         std::uint16_t from, std::uint16_t to, bool withPartner);

// The measure events around one system, in the voice track and the score
// part's track.
struct SystemEventRange {
    std::uint16_t wVoicePrevious = 0;
    std::uint16_t wVoiceNext = 0;
    std::uint16_t wPartPrevious = 0;
    std::uint16_t wPartNext = 0;
    // The score part track's time after the system (the song's end when
    // nothing follows; 0 when the system has no measure event).
    std::int32_t nTick = 0;
};
// Stops the player when it plays, finds the system's measure events and
// removes them with their content from the voice track and, with
// `removeInPartTrack`, from the score part's track. 1, 0 when unbound.
int MidiLinkRemoveSystemEvents(ScoreHeader* header, ScoreContext* context, int voice, int system,
                               int page, int scorePart, SystemEventRange& range,
                               bool removeInPartTrack);
// The measure event's position key (score part, page, system, stave) and its
// record offset. 1; 0 when missing.
int MidiLinkGetVoiceEventKey(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             std::uint16_t handle, std::uint8_t key[4], int* recordOffset);
// The event's tick; -1 when unbound, for handle 0 or 0xFFFF, or missing.
std::int32_t MidiLinkGetEventTime(ScoreHeader* header, ScoreContext* context, int scorePart,
                                  int voice, std::uint16_t handle);

using VoiceSlots = std::array<CVoiceEvent::VoiceSlot, CVoiceEvent::kVoiceSlots>;
int MidiLinkSetVoiceSlots(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                          std::uint16_t handle, const VoiceSlots& slots, int slotCount);

// The attribute bytes of a measure event, as the conversion stores them.
struct MeasureAttributes {
    int nKind = 0;  // the attribute byte's low four bits
    int nKey = 0;   // key signature
    int nNumerator = 4;
    int nDenominatorPower = 2;
    int nSecond = 0; // the second attribute byte
    int nBit5 = 0;   // bit 5 of the attribute byte
    std::array<std::uint8_t, 4> abSignature{};
    std::array<std::uint8_t, 16> abGroups{};
    VoiceSlots aSlots{};
    int nSlotCount = 0;
    int nFinal = 0;
    bool bCarry = false;
};
// 1 and the attributes; 0 when missing.
int MidiLinkGetMeasureAttributes(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t handle, MeasureAttributes& attributes);
// Stores the attributes: a kind of 0, a key of 127 and a numerator or power
// of 0 leave theirs; a bit-5 value above 1 leaves the bit; powers are kept
// within 0..7. The partner takes kind, key and time signature alike. 1
// when both were found (or for handle 0), else 0.
int MidiLinkSetMeasureAttributes(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t handle,
                                 const MeasureAttributes& attributes);
// Clears the carry mark of the first measure event after the handle, among
// those at the tick of their predecessor, that has it. 1.
int MidiLinkClearCarryMark(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           std::uint16_t handle);
// Bit 7 (`which` non-zero) or bit 6 of the attribute byte; 0 when missing.
int MidiLinkGetMeasureFlag(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           std::uint16_t handle, int which);
// With `run`: bit 7 on the event and the following ones while no time lies
// between them; without: bit 6 of the one event. 1.
int MidiLinkSetMeasureFlag(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                           std::uint16_t handle, bool value, bool run);
// From the handle on: the first measure event with bit 6 that a gap
// follows; the first (before the song's end) that a gap follows; backward
// (after tick 0) the first that a gap precedes. 0 when none.
std::uint16_t MidiLinkFindRunEnd(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t handle);
std::uint16_t MidiLinkFindRunEndBefore(ScoreHeader* header, ScoreContext* context, int scorePart,
                                       int voice, std::uint16_t handle);
std::uint16_t MidiLinkFindRunStart(ScoreHeader* header, ScoreContext* context, int scorePart,
                                   int voice, std::uint16_t handle);
// Flags other than 255 become the event's repeat instructions, and the
// partner's become them plus its others; a non-zero partner value is kept
// in the partner. 1 when the partner's flags changed, else 0.
int MidiLinkSetRepeatInstructions(ScoreHeader* header, ScoreContext* context, int scorePart,
                                  int voice, std::uint16_t handle, int flags,
                                  std::int32_t partnerValue);
// Stores the value when one is given. 1; 0 when missing.
int MidiLinkSetMeasureValue(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                            std::uint16_t handle, const std::int32_t* value);
// The kind and key of the other voice's measure that covers the tick of the
// measure event plus `offset`. 1; 0 for the same voice or when none.
int MidiLinkGetOtherVoiceMeasure(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, int otherVoice, std::uint16_t handle,
                                 std::int32_t offset, int& kind, int& key);
