#pragma once
// The instrument table as the program builds it when no file is read.

#include "dialogs/instrument_table.h"
#include "vovdoc/default_tables.h"

inline CInstrumentTable BuiltInTemplates()
{
    CInstrumentTable table;
    LoadDefaultInstrumentTemplates(table);
    return table;
}
