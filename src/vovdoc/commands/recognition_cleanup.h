#pragma once
// What follows a recognition, and Edit > Join Voices: the chord diagrams
// respelled from the chord library, the score passes that repair what the
// recognition left (chords, overlapping signs, slurs at system ends, slurs
// over beams, unison accidentals), voices joined by the distance the
// document's options give, and the recognised slurs fitted. The passes and
// the chord library belong to the editing operations and the score
// dialogs, which install them through IScorePasses; with none installed
// each step changes nothing and Join Voices is not offered.

#include "platform/service_slot.h"

#include <cstdint>
#include <optional>

class CEMFDoc;
class CScore;

// The clean-up passes, in the order the clean-up runs them.
enum class CleanUpPass { ChordRepair, SignOverlap, SystemEndSlur, SlurBeam, UnisonAccidental };

class IScorePasses
{
public:
    virtual ~IScorePasses() = default;
    virtual void RunPass(CScore& /*score*/, CleanUpPass /*pass*/) {}
    // Whether the join pass is there: Edit > Join Voices is offered only
    // then.
    virtual bool CanJoinVoices() const { return false; }
    // Joins voices offset by at most `distance`, measured against the
    // staff space the recognition found.
    virtual void JoinVoicesPass(CScore& /*score*/, int /*distance*/, int /*flag*/, int /*staffSpace*/) {}
    // Edit > Special > Vertical Alignment over the score part selected in
    // cursor 0 (`distance` -1: the menu's).
    virtual void AlignVertically(CScore& /*score*/, int /*distance*/) {}
    // Fits the recognised slurs to their notes.
    virtual void FitRecognizedSlurs(CScore& /*score*/) {}
    // Loads the chord library when it is empty; false when it stays empty.
    virtual bool LoadChordLibrary() { return false; }
    // Gives a "guch" record the library's naming, preferring the entries
    // that fit the key's kind (1 flats, 16 sharps, 0 none).
    virtual void RespellChordDiagram(std::uint8_t* /*record*/, std::uint8_t /*keyKind*/) {}
};

// Installs the passes (not owned; null restores the ones that change
// nothing) and returns the previous; ScorePasses() is the one in use.
IScorePasses* SetScorePasses(IScorePasses* passes);
IScorePasses& ScorePasses();
platform::CServiceSlot<IScorePasses*>& ScorePassesSlot();

// Edit > Join Voices' question: the distance (1..20) for voices to be
// joined; none for Cancel.
class IJoinVoicesDialog
{
public:
    virtual ~IJoinVoicesDialog() = default;
    virtual std::optional<int> AskDistance(int shown) = 0;
};

// Joins the voices of the score. `distance` -1 asks the dialog (Cancel: 0,
// nothing changed) and keeps the answer as the document's distance; any
// other value becomes it. The join pass runs with the document's distance,
// the flag and its staff space; then every score part is aligned vertically
// with that same distance, so that the pairs the pass marked are the pairs
// joined. 1 when the pass ran.
int JoinVoices(CEMFDoc& doc, int distance, int flag, IJoinVoicesDialog* dialog);

// Every guitar-chord diagram takes its naming from the chord library by the
// key in force before it on its staff. 0 when the library is empty and
// cannot be loaded, else 1. Cursor 0 is left alone.
int RespellChordDiagrams(CEMFDoc& doc);

// The clean-up after recognition: the chord diagrams respelled, the chord
// repair and sign overlap passes, voices joined by byte 46 of the
// "VOVDocument" block (0 none, 1 an eighth of the staff space, k a quarter
// of it times k - 1), the slur passes (the system-end one only when the
// score part has more than one page), the unison accidental pass and the
// slurs fitted.
void CleanUpAfterRecognition(CEMFDoc& doc);
