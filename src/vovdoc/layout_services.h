#pragma once
// What building a new score asks of the layers above the score object: the
// room the part names take at the left of a system (measured by the page
// drawing in a device context of the main window) and the instrument
// templates a new score starts with (the template file of the score
// dialogs). The process's start-up installs them; without them the names
// take no room and a new score gets the built-in templates.

#include "platform/service_slot.h"
#include "store/score_tree.h"

#include <functional>

class CScore;

// How far the part names of the system selected in `cursor` reach past the
// left margin, in score units (0 when they fit).
using NameOverhangMeasure = std::function<int(CScore& score, int cursor)>;
// Fills the table with the templates a new score starts from; 1 on success.
using TemplateSource = std::function<int(InstrumentTemplateTable& table)>;

// Each installs its hook (an empty one restores the default) and returns
// the previous one.
NameOverhangMeasure SetNameOverhangMeasure(NameOverhangMeasure measure);
TemplateSource SetTemplateSource(TemplateSource source);
platform::CServiceSlot<NameOverhangMeasure>& NameOverhangMeasureSlot();
platform::CServiceSlot<TemplateSource>& TemplateSourceSlot();

int MeasureNameOverhang(CScore& score, int cursor);
int LoadNewScoreTemplates(InstrumentTemplateTable& table);
