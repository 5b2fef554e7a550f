#pragma once
// A text of the string table as the About dialogs show it.

#include "platform/string_table.h"

#include <QString>

inline QString AboutText(int id)
{
    return QString::fromUtf8(platform::LoadString(id));
}
