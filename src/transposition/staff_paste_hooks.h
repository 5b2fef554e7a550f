#pragma once
// What the staff paste of the editing operations asks of the layers above
// them, made from this library's re-spelling, the notation tools' voice
// layout and the layout's slurs. The program installs it; tests may too.

#include "editops/staff_paste.h"

StaffPasteHooks MakeStaffPasteHooks();
