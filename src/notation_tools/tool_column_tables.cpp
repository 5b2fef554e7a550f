// The column tables of the clef, key, time-signature and barline tools.

#include "editing/editor_state.h"
#include "geometry/symbol_rows.h"
#include "notation_tools/tool_dispatch.h"

namespace
{

// The columns run in parallel: entry n of each belongs to the same tool. Only the tool column ends
// in 0, so a new tool needs an entry at the same place in every column.
constexpr short kClefTools[] = {16447, 16448, 16454, 16455, 16450, 16449, 16451, 16452, 16453, 16553, 0};
constexpr short kClefGlyphs[] = {24, 25, 25, 25, 26, 26, 26, 24, 24, 119};
constexpr short kClefCodes[] = {1, 2, 8, 9, 4, 3, 5, 6, 7, 10};
// The null ends the list of columns. Two value columns follow the tools, hence the two-element
// array in LookupClefTool.
constexpr const short* kClefToolTable[] = {kClefTools, kClefGlyphs, kClefCodes, nullptr};

constexpr short kKeyTools[] = {16482, 16483, 16484, 16485, 16486, 16487, 16488, 16489, 16490,
                               16491, 16492, 16493, 16494, 16495, 16496, 0};
constexpr short kKeyKinds[] = {16, 16, 16, 16, 16, 16, 16, 16, 1, 1, 1, 1, 1, 1, 1};
// Tool 16490 is entry 8, so it reads kind 1 and count 1, while 16483, entry 1, reads kind 16 and
// count 1.
constexpr short kKeyCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7};
constexpr const short* kKeySignatureToolTable[] = {kKeyTools, kKeyKinds, kKeyCounts, nullptr};

constexpr short kTimeTools[] = {16474, 16475, 16476, 16477, 16478, 16479, 16480, 16481, 0};
constexpr short kTimeNumerators[] = {0, 0, 2, 2, 3, 4, 3, 6};
constexpr short kTimeDenominators[] = {4, 2, 2, 4, 4, 4, 8, 8};
constexpr const short* kTimeSignatureToolTable[] = {kTimeTools, kTimeNumerators,
                                                    kTimeDenominators, nullptr};

// The Barline tool also stands for the types that only lookups by type use.
constexpr short kBarlineTools[] = {16456, 16457, 16458, 16459, 16460, 16461, 16456, 16456, 16456,
                                   16456, 16456, 16456, 16456, 16456, 16456, 16456, 16456, 0};
// Type 130 is entry 6, where the tool column repeats 16456, so BarlineToolOfType answers 16456 for
// it.
constexpr short kBarlineTypes[] = {129, 131, 132, 136, 137, 140, 130, 133, 134,
                                   135, 138, 139, 142, 143, 144, 145, 146};
constexpr const short* kBarlineToolTable[] = {kBarlineTools, kBarlineTypes, nullptr};

// The tool of the first entry whose values are `first` (and `second`, when
// a second column is given); 0 when none.
int toolOfValues(const short* tools, const short* column, int first, const short* second = nullptr,
                 int secondValue = 0)
{
    // The walk stops at the 0 of the tool column; the value columns have no end mark of their own.
    for (int n = 0; tools[n] != 0; ++n) {
        if (column[n] == first && (second == nullptr || second[n] == secondValue))
            return tools[n];
    }
    return 0;
}

} // namespace

int ClefToolOfCode(int code)
{
    const int tool = toolOfValues(kClefTools, kClefCodes, code);
    // An unknown code falls back to the first clef tool, 16447, so the caller gets a usable tool
    // in every case.
    return tool != 0 ? tool : kClefTools[0];
}

int BarlineToolOfType(int type)
{
    const int tool = toolOfValues(kBarlineTools, kBarlineTypes, type);
    return tool != 0 ? tool : kBarlineTools[0];
}

int TimeSignatureToolOf(int numerator, int denominator)
{
    // Both values must match in the same entry: 6 and 8 meet at entry 7 and give 16481. Unlike the
    // clef and barline lookups there is no fallback, so 5 and 4 give 0.
    return toolOfValues(kTimeTools, kTimeNumerators, numerator, kTimeDenominators, denominator);
}

ClefToolValues LookupClefTool(int tool)
{
    int values[2] = {};
    LookupSymbolRow(tool, kClefToolTable, values);
    return {values[0], values[1]};
}

KeyToolValues LookupKeySignatureTool(int tool)
{
    int values[2] = {};
    LookupSymbolRow(tool, kKeySignatureToolTable, values);
    return {values[0], values[1]};
}

TimeToolValues LookupTimeSignatureTool(int tool)
{
    // The free time signature has no fixed row; its values are those currently held in the
    // editor's parameters.
    if (tool == tool_id::kFreeTimeSignature) {
        const ToolParameters& custom = TheEditorState().Parameters();
        return {custom.nTimeNumerator, custom.nTimeDenominator};
    }
    int values[2] = {};
    LookupSymbolRow(tool, kTimeSignatureToolTable, values);
    return {values[0], values[1]};
}

int LookupBarlineTool(int tool)
{
    // Starts at 0, which is the answer if the lookup writes nothing.
    int value = 0;
    LookupSymbolRow(tool, kBarlineToolTable, &value);
    return value;
}
