/*
 * Keeps two replaceable hooks, each in a function-local static slot built on first use, so
 * installing one does not depend on the order of static initialisation, while the last two
 * functions call the installed hook, or give 0 or load the built-in templates when it is empty.
 */
#include "layout_services.h"

#include "vovdoc/default_tables.h"

#include <utility>

platform::CServiceSlot<NameOverhangMeasure>& NameOverhangMeasureSlot()
{
    static platform::CServiceSlot<NameOverhangMeasure> slot;
    return slot;
}

platform::CServiceSlot<TemplateSource>& TemplateSourceSlot()
{
    static platform::CServiceSlot<TemplateSource> slot;
    return slot;
}

NameOverhangMeasure SetNameOverhangMeasure(NameOverhangMeasure measure)
{
    return NameOverhangMeasureSlot().Set(std::move(measure));
}

TemplateSource SetTemplateSource(TemplateSource source)
{
    return TemplateSourceSlot().Set(std::move(source));
}

int MeasureNameOverhang(CScore& score, int cursor)
{
    const NameOverhangMeasure& measure = NameOverhangMeasureSlot().Installed();
    return measure ? measure(score, cursor) : 0;
}

int LoadNewScoreTemplates(InstrumentTemplateTable& table)
{
    const TemplateSource& source = TemplateSourceSlot().Installed();
    return source ? source(table) : LoadDefaultInstrumentTemplates(table);
}
