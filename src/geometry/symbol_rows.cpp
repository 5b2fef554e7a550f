/*
 * Searches a key list ended by 0 and copies one column of the value rows; key 0 is never found and
 * so reads column 0.
 */
#include "symbol_rows.h"

int LookupSymbolRow(int key, const short* const* table, int* out)
{
    const int found = FindShortInList(key, table[0]);
    const int column = found < 0 ? 0 : found;
    for (int row = 1; table[row] != nullptr; ++row)
        out[row - 1] = table[row][column];
    return column;
}

int FindShortInList(int key, const short* list)
{
    for (int i = 0; list[i] != 0; ++i)
        if (list[i] == key)
            return i;
    return -1;
}
