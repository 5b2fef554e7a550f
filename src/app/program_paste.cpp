/*
 * Fills two process-wide slots, the staff paste hooks and the view's edit seams. Both objects are
 * function-local statics, so the pointers handed out stay good after the installer returns.
 */
#include "app/program_paste.h"

#include "editing/qt_score_clipboard.h"
#include "notation_tools/articulation_tool.h"
#include "transposition/staff_paste_hooks.h"
#include "view/ui/view_edit_seams.h"
#include "vovdoc/commands/selection_delete_paste.h"

namespace
{

// The paste Edit > Paste or Paste Replace armed, at the clicked point.
class CPasteAtClick final : public IViewEditSeams
{
public:
    SelectionChange PasteAtClick(CEMFDoc& doc, SPoint score, bool replace) override
    {
        // Here score is the clicked point, passed on by address as the target; the clipboard
        // object lives just for this call.
        CQtScoreClipboard clipboard;
        return PasteFromClipboard(doc, clipboard, &score, replace);
    }
    int ApplyArticulation(CScore& score, SPoint edit) override
    {
        return ApplyArticulationAt(score, edit);
    }
};

} // namespace

void InstallProgramPaste()
{
    static const StaffPasteHooks hooks = MakeStaffPasteHooks();
    static CPasteAtClick seams;
    StaffPasteHooksSlot().Set(&hooks);
    SetViewEditSeams(&seams);
}

void RemoveProgramPaste()
{
    StaffPasteHooksSlot().Reset();
    SetViewEditSeams(nullptr);
}
