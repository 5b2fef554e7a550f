#pragma once
// A text of the string table for a widget.

#include "platform/string_table.h"

#include <QString>

inline QString UiText(int id)
{
    return QString::fromUtf8(platform::LoadString(id));
}
