#include "layout_services.h"

#include "vovdoc/default_tables.h"

#include <utility>

namespace
{

NameOverhangMeasure& nameOverhangMeasure()
{
    static NameOverhangMeasure measure;
    return measure;
}

TemplateSource& templateSource()
{
    static TemplateSource source;
    return source;
}

} // namespace

NameOverhangMeasure SetNameOverhangMeasure(NameOverhangMeasure measure)
{
    return std::exchange(nameOverhangMeasure(), std::move(measure));
}

TemplateSource SetTemplateSource(TemplateSource source)
{
    return std::exchange(templateSource(), std::move(source));
}

int MeasureNameOverhang(CScore& score, int cursor)
{
    return nameOverhangMeasure() ? nameOverhangMeasure()(score, cursor) : 0;
}

int LoadNewScoreTemplates(InstrumentTemplateTable& table)
{
    return templateSource() ? templateSource()(table) : LoadDefaultInstrumentTemplates(table);
}
