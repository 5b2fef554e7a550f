#pragma once
// New score documents from the New Document dialog's record, and the
// bracketing of a document's score (Edit > Bracketing), which a new score
// takes as Grand Staff.

#include "platform/service_slot.h"
#include "store/score_tree.h"

#include <functional>

class CEMFDoc;
class IStructureDialogs;
class CScoreCore;
struct NewScoreSettings;

// Builds the document's score whole from the record: a fresh score with its
// MIDI binding (sync off while building), the systems and staves of the
// record, the MIDI assignments reset and channels given, the template's
// opening clefs (when the record asks), a plain barline at both edges of
// every system, common time four spaces into the first system, the undo
// baseline, Grand Staff bracketing and the first-system indent. The
// document ends unmodified with its MIDI image rebuilt. 1; 0 when the score
// cannot be made (the document then holds none).
int CreateFromNewDocDialog(CEMFDoc& doc, NewScoreSettings& record);

// Edit > Bracketing (ID_BRACKETING_NONE, _BRACE or _GRAND_STAFF): nothing
// when it is the document's present choice; else the master staff table of
// cursor 0's score part is regrouped over all its staves (Brace and Grand
// Staff first clear every group unless the choice was None), the groups go
// to every system, the choice is kept, the document is modified and its
// views redrawn with hint 1. 1 when it changed the score, else 0.
int SetBracketing(CEMFDoc& doc, int command);

// Edit > Bracketing > Options (ID_BRACKETING_OPTIONS): the bracketing
// dialog on a copy of the master staff table of cursor 0's score part; on
// OK its groups go into the table and every system, the choice the menu
// shows follows the first staff, the document is modified and its views
// redrawn. 1 when it changed the score, else 0.
int EditStaffGroups(CEMFDoc& doc, IStructureDialogs& dialogs);

// Copies the group marks of the master staff table of the cursor's score
// part into every system of it; the staff-group operations install it at
// start-up. Without one the systems keep their own marks. Returns the
// previous one.
using StaffGroupsApplier = std::function<int(CScoreCore& score, int cursor)>;
StaffGroupsApplier SetStaffGroupsApplier(StaffGroupsApplier applier);
platform::CServiceSlot<StaffGroupsApplier>& StaffGroupsApplierSlot();
// The installed applier on the cursor's score part; nothing without one.
void ApplyInstalledStaffGroups(CScoreCore& score, int cursor);
