#pragma once
// The column tables of the notation tools: a key row and value rows of
// signed 16-bit values, read a column at a time.

// `table` is a null-terminated list of rows; row 0 is the key list, ended by
// 0, and every value row has an entry for each key. Finds `key`'s column
// (column 0 when the key is absent), writes that column of every value row to
// `out` in row order, and returns the column.
int LookupSymbolRow(int key, const short* const* table, int* out);

// The index of `key` in a list ended by 0; -1 when absent.
int FindShortInList(int key, const short* list);
