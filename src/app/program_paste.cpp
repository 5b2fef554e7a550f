#include "app/program_paste.h"

#include "app/program_view_edits.h"
#include "transposition/staff_paste_hooks.h"
#include "view/ui/view_edit_seams.h"

void InstallProgramPaste()
{
    static const StaffPasteHooks hooks = MakeStaffPasteHooks();
    static CProgramViewEdits seams;
    StaffPasteHooksSlot().Set(&hooks);
    SetViewEditSeams(&seams);
}

void RemoveProgramPaste()
{
    StaffPasteHooksSlot().Reset();
    SetViewEditSeams(nullptr);
}
