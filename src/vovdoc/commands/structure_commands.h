#pragma once
// The document's structural commands on staves, systems and score parts.
// Each changes a working copy inside a score transaction; the steps that
// assume the change run only when the transaction took place, the upkeep
// every command ends with (MIDI sync back on, the staff groups, the MIDI
// image) always.

#include <cstdint>

class CEMFDoc;
class INewDocDialog;
class IStructureDialogs;
class IScoreHost;

// What a structural command did.
struct StructureResult {
    // The transaction took place.
    bool m_bChanged = false;
    // The score part has page images, whose systems the user arranges again
    // after a system was inserted (Edit > Arrange Systems...).
    bool m_bArrangeSystems = false;
};

// Insert staff above or below cursor 0's staff. The new staff takes a part
// number between its neighbours': a free one with the master entry of that
// part, else a new part copied from the staff's own, every system of the
// score part renumbered. Cursor 0 is left on the new staff, which starts
// with the signatures of the staff the command was given on. Nothing
// happens without a staff table.
StructureResult InsertStaff(CEMFDoc& doc, bool below);

// Remove staff: cursor 0's staff leaves its system. Nothing happens without
// a staff table or with a single staff.
StructureResult RemoveStaff(CEMFDoc& doc);

// Insert system above or below cursor 0's system, with the staff table of
// that system, a plain barline at both edges and each staff starting with
// the signatures of the staff beside it. Below also unifies the time
// signatures and brings cursor 0 back to the system it was on.
StructureResult InsertSystem(CEMFDoc& doc, bool below);

// Remove system: cursor 0's system leaves its page when the page has another
// system or the score part another page. On a page with a scan the systems
// below keep their places. Measures are numbered again and the first
// system's indent kept.
StructureResult RemoveSystem(CEMFDoc& doc);
bool CanRemoveSystem(const CEMFDoc& doc);

// Insert score part above or below cursor 0's: the New Document dialog,
// with the score's title and composer line, gives its staves, systems,
// page and name (Cancel ends the command). The new score part starts with
// the default MIDI assignment; with the dialog's clef insertion its staves
// get their opening clefs and its first staff the key and time signature of
// the neighbouring score part's; every system gets a plain barline at both
// edges. The score's key and time signatures are unified afterwards.
StructureResult InsertScorePart(CEMFDoc& doc, bool below, INewDocDialog& dialog);

// The opening clefs of system type `systemType` in every system of cursor
// 0's score part, then the key and time signature that open the score part
// `offset` places away copied into its first staff, after its opening
// barline and clef. 1 when something was copied.
int CopyFirstMeasureSignatures(IScoreHost& score, int systemType, int offset);

// Remove score part: cursor 0's score part goes when the score has another.
StructureResult RemoveScorePart(CEMFDoc& doc);

// The run-time mode bit set while Page Setup applies its page format.
inline constexpr std::uint32_t kModePageSetupRunning = 0x20;

// Page Setup: the dialog gets the page format in force at cursor 0, the
// score as its scope, the first system's indent and the view option bit
// (bit 1 of `viewOptions`). OK stores the check into that bit and the paper
// into the "VOVDocument" block for new documents, then applies the format
// at the chosen level in one undoable step with the chosen indent. 1 when
// the score changed.
int OnPageSetup(CEMFDoc& doc, IStructureDialogs& dialogs, std::uint8_t& viewOptions,
                std::uint32_t* modeFlags);

// Instrument Templates: the dialog edits a copy of the score's templates,
// starting at the template of cursor 0's staff; OK gives the score the
// edited table in one undoable step, every template index folded back into
// its range. 1 when the score changed.
int OnInstrumentTemplates(CEMFDoc& doc, IStructureDialogs& dialogs);

// Edit > System Manager...: the System Manager opens on the score in the
// document's mode, which goes back to 0 afterwards. Apply to New
// (kSystemManagerApplyToNew) leaves its request for a new score in the
// document (the chosen staves; their voice filters only with Visibility;
// the options and copies of the dialog's tables): the caller then makes
// the new document from the visible staves. With `staveTemplates` (Shift
// and Ctrl held) the Stave Templates dialog edits the score's staff types
// instead, which OK gives the score in one undoable step. The dialog's
// result, 0 without a score.
int OnSystemManager(CEMFDoc& doc, IStructureDialogs& dialogs, bool staveTemplates);

// Format Score: the score is laid out again in one undoable step.
StructureResult FormatScore(CEMFDoc& doc);

// Whether the commands are offered: a staff table at cursor 0 (with more
// than one staff for Remove staff), more than one score part.
bool CanInsertStaff(const CEMFDoc& doc);
bool CanRemoveStaff(const CEMFDoc& doc);
bool CanRemoveScorePart(const CEMFDoc& doc);
