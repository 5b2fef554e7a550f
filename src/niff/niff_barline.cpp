/*
 * Turns the type and ending bytes of a barline into NIFF terms. A table indexed by type tells
 * WriteBarlineChunks which chunks to ask the form for, and it asks from left to right: repeat sign
 * before, lines, repeat sign after. DescribeEnding makes no chunks and only returns a text and a
 * bracket shape to its caller.
 */
#include "niff/niff_barline.h"

#include "niff/niff_form.h"

#include <array>

namespace
{

constexpr int kThin = 1;
constexpr int kThick = 2;
constexpr int kRepeatCode = 10;
constexpr int kRepeatBeforeBarlines = 2;
constexpr int kRepeatAfterBarlines = 1;
constexpr int kFirstType = 0x80;

struct BarlineShape {
    bool bRepeatBefore;
    // Entries a row leaves out are zero, so {kThick} is held as 2, 0, 0; a row of three lines
    // fills the array and has no end mark.
    std::array<int, 3> lines; // 0 ends the list
    bool bRepeatAfter;
};

// By type, from 0x80.
constexpr BarlineShape kShapes[] = {
    {false, {kThin}, false},               // 0x80
    {false, {kThin}, false},               // 0x81
    {false, {kThick}, false},              // 0x82
    {false, {kThin, kThin}, false},        // 0x83
    {false, {kThin, kThick}, false},       // 0x84
    {false, {kThick, kThin}, false},       // 0x85
    {false, {kThin, kThin}, true},         // 0x86
    {true, {kThin, kThin}, false},         // 0x87
    {false, {kThick, kThin}, true},        // 0x88
    {true, {kThin, kThick}, false},        // 0x89
    {true, {kThick}, true},                // 0x8a
    {true, {kThin, kThin}, true},          // 0x8b
    {true, {kThin, kThick, kThin}, true},  // 0x8c
    {false, {}, false},                    // 0x8d
    {false, {kThick, kThick}, false},      // 0x8e
    {false, {kThick, kThick}, true},       // 0x8f
    {true, {kThick, kThick}, false},       // 0x90
    {true, {kThick, kThick}, true},        // 0x91
    {false, {kThin, kThin, kThin}, false}, // 0x92
};

bool repeatSign(CNiffForm& form, int position)
{
    CNiffRepeatSign* sign = form.NewRepeatSign(nullptr);
    if (!sign)
        return false;
    sign->SetRepeatSignCode(kRepeatCode);
    sign->SetSecondCode(position);
    return true;
}

} // namespace

bool WriteBarlineChunks(CNiffForm& form, int type, int extendsTo)
{
    const int row = type - kFirstType;
    // The table has 19 rows, so 0x92 gives row 18, the last. A type outside it adds nothing and
    // still counts as success.
    if (row < 0 || row >= int(std::size(kShapes)))
        return true;
    const BarlineShape& shape = kShapes[row];
    if (shape.bRepeatBefore && !repeatSign(form, kRepeatBeforeBarlines))
        return false;
    for (const int line : shape.lines) {
        if (line == 0)
            break;
        CNiffBarline* barline = form.NewBarline(nullptr);
        // Stops at the first failure; chunks made before it are not taken back here.
        if (!barline)
            return false;
        barline->SetType(line);
        barline->SetExtendsTo(extendsTo);
        barline->SetNumberOfStaves(1);
    }
    return !shape.bRepeatAfter || repeatSign(form, kRepeatAfterBarlines);
}

std::optional<NiffEnding> DescribeEnding(int ending, int count)
{
    const int number = ending & kNiffEndingNumberMask;
    if (number == 0 && ending < kNiffEndingsClose)
        return std::nullopt;
    if (number == 0)
        return NiffEnding{{}, 2};
    std::string text = std::to_string(number);
    text += '.';
    // The first number is already in the text, so a count of 1 or less adds nothing. Ending 0x12
    // with count 3 gives "2. 3. 4." and shape 3.
    for (int pass = 1; pass < count; ++pass) {
        text += ' ';
        text += std::to_string(number + pass);
        text += '.';
    }
    return NiffEnding{text, ending < kNiffEndingsClose ? 1 : 3};
}
