#pragma once
// Commands of the score document that set a score-wide value or run a
// score-wide operation behind a dialog: Starting Measure, Unify Signatures
// and the unify that follows a recognition. Each dialog is a plain record
// in and out behind IScoreWideDialogs, which the score dialogs answer and
// tests script. Edit > Bracketing is SetBracketing (new_document.h).

#include <cstdint>
#include <optional>

#include "store/srect.h"

class CEMFDoc;
class CScore;
struct ScoreContext;

// A whole rest (value 2, no head) at a page point of cursor 0's stave, as
// note entry puts it: the empty-rest filler of the unify operations.
int InsertWholeRestAt(ScoreContext* context, SPoint page);

// The choices of the Unify Score dialog, as it first opens: key and time
// unified from the topmost staff of each system, nothing else.
struct UnifyScoreChoice {
    // "Unify &Key and Time": from the key signatures of the first system
    // (true) or from the topmost staff of each system (false).
    bool m_bKeyAndTime = true;
    bool m_bKeyAndTimeFromFirstSystem = false;
    // "Unify &Clefs": from the first measure of each system (true) or by
    // parsing every measure (false).
    bool m_bClefs = false;
    bool m_bClefsFromFirstMeasure = true;
    // "Insert Empty &Rests".
    bool m_bEmptyRests = false;
};

// The "Unify after recognition" dialog: Yes or No, and "Don't show this
// window again".
struct UnifyAfterRecognitionChoice {
    bool m_bYes = false;
    bool m_bDontShowAgain = false;
};

class IScoreWideDialogs
{
public:
    virtual ~IScoreWideDialogs() = default;
    // The Starting Measure dialog showing `shown`; the number entered, none
    // for Cancel.
    virtual std::optional<int> StartingMeasure(int shown) = 0;
    // The Unify Score dialog; true for OK.
    virtual bool UnifyScore(UnifyScoreChoice& choice) = 0;
    // The question after a recognition, Yes or No preselected from the
    // choice; true for OK.
    virtual bool UnifyAfterRecognition(UnifyAfterRecognitionChoice& choice) = 0;
};

// The application flag that asks before the unify after recognition.
inline constexpr std::uint32_t kAppAskUnifyAfterRecognition = 0x100000;
// Bit of word 42 of the "VOVDocument" block: the remembered answer Yes.
inline constexpr std::uint16_t kDocUnifyAfterRecognition = 0x400;

// Starting Measure: the dialog shows the starting-measure offset + 1; OK
// stores the number - 1, marks the document modified (the offset is saved
// with the score) and redraws with hint 1. 1 when stored, else 0.
int OnStartingMeasure(CEMFDoc& doc, IScoreWideDialogs& dialogs);
// Unify Signatures: on OK, in one undoable edit with MIDI sync off, the
// chosen unify steps in the order clefs, time, key, empty rests, each
// marking the document modified and redrawing; then the MIDI image is
// rebuilt. 1 on OK, else 0.
int OnUnifySignatures(CEMFDoc& doc, IScoreWideDialogs& dialogs);
// The unify posted after a recognition: only when the score needs it
// (NeedsUnifying). With the ask flag set in `appFlags` the question is asked:
// OK stores the answer in the "VOVDocument" block and, with the check box,
// clears the ask flag; Cancel keeps both. Then, when the remembered answer
// is Yes, time and key signatures are unified from the topmost staff of each
// system in one undoable edit. 1 when they were, else 0.
int OnUnifyAfterRecognition(CEMFDoc& doc, IScoreWideDialogs& dialogs, std::uint32_t& appFlags);

// Whether a score's signatures need unifying. Over the first staff of every
// system in score order, with one pair of counters: a second time
// signature, or one after the second barline (only one at the very start
// is accepted). Per part of each score part (the first 36 parts of the
// staff table): the first staff sets the expected key (the key before its
// second barline); every later staff must open with it; a key after the
// second barline becomes the expectation; a staff without a key while a
// non-empty one is expected needs unifying too. Cursor 3 is kept.
bool NeedsUnifying(CScore& score);
// The same under its older name.
bool NeedsUnify(CScore& score);
