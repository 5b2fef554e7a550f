#include "music_font_map.h"

#include <algorithm>
#include <iterator>

namespace platform
{
namespace
{

// Legacy character -> its glyphs: {name, code point, x, y, scale}. The
// offsets of composed characters come from the glyphs' boxes in the font's
// metadata: parentheses 0.12 spaces clear of their accidental, a trill's
// accidental at 40 % centred a tenth of a space above it, the multi-measure rest's bar
// joined at the glyphs' advances. Glyphs of grace notes and ornaments are the
// font's variants for small staves at half size.
constexpr MusicCharacter kMusicCharacters[] = {
    {33, {{"breathMarkComma", 0xE4CE, 0, 0, 100}}, nullptr}, // glyph 123
    {36, {{"noteheadXBlack", 0xE0A9, 0, 0, 100}}, nullptr}, // glyph 92
    {37, {{"noteheadDiamondBlack", 0xE0DB, 0, 0, 100}}, nullptr}, // glyph 93
    {38, {{"timeSig0Small", 0xF45D, 0, 0, 50}}, nullptr}, // glyph 78
    {39, {{"timeSig1Small", 0xF45E, 0, 0, 50}}, nullptr}, // glyph 79
    {40, {{"timeSig2Small", 0xF45F, 0, 0, 50}}, nullptr}, // glyph 80
    {41, {{"timeSig3Small", 0xF460, 0, 0, 50}}, nullptr}, // glyph 81
    {42, {{"timeSig4Small", 0xF461, 0, 0, 50}}, nullptr}, // glyph 82
    {43, {{"timeSig5Small", 0xF462, 0, 0, 50}}, nullptr}, // glyph 83
    {44, {{"timeSig6Small", 0xF463, 0, 0, 50}}, nullptr}, // glyph 84
    {45, {{"timeSig7Small", 0xF464, 0, 0, 50}}, nullptr}, // glyph 85
    {46, {{"clef8", 0xE07D, 0, 0, 100}}, nullptr}, // glyph 86
    {47, {{"timeSig9Small", 0xF466, 0, 0, 50}}, nullptr}, // glyph 87
    {48, {{"timeSig0", 0xE080, 0, 0, 100}}, nullptr}, // glyph 0
    {49, {{"timeSig1", 0xE081, 0, 0, 100}}, nullptr}, // glyph 1
    {50, {{"timeSig2", 0xE082, 0, 0, 100}}, nullptr}, // glyph 2
    {51, {{"timeSig3", 0xE083, 0, 0, 100}}, nullptr}, // glyph 3
    {52, {{"timeSig4", 0xE084, 0, 0, 100}}, nullptr}, // glyph 4
    {53, {{"timeSig5", 0xE085, 0, 0, 100}}, nullptr}, // glyph 5
    {54, {{"timeSig6", 0xE086, 0, 0, 100}}, nullptr}, // glyph 6
    {55, {{"timeSig7", 0xE087, 0, 0, 100}}, nullptr}, // glyph 7
    {56, {{"timeSig8", 0xE088, 0, 0, 100}}, nullptr}, // glyph 8
    {57, {{"timeSig9", 0xE089, 0, 0, 100}}, nullptr}, // glyph 9
    {58, {{"flag8thUpSmall", 0xF48B, 0, 0, 50}}, nullptr}, // glyph 89
    {59, {{"flag8thDownSmall", 0xF48C, 0, 0, 50}}, nullptr}, // glyph 90
    {62, {{"metNoteQuarterUp", 0xECA5, 0, 0, 100}}, nullptr}, // metronome mark
    {64, {{"metNoteHalfUp", 0xECA3, 0, 0, 100}}, nullptr}, // metronome mark
    {66, {{"augmentationDot", 0xE1E7, 0, 0, 100}}, nullptr}, // glyph 52
    {67, {{"articStaccatissimoAbove", 0xE4A6, 0, 0, 100}}, nullptr}, // glyph 30
    {68, {{"noteheadWhole", 0xE0A2, 0, 0, 100}}, nullptr}, // glyph 11
    {69, {{"noteheadDoubleWhole", 0xE0A0, 0, 0, 100}}, nullptr}, // glyph 10
    {70, {{"flag8thUp", 0xE240, 0, 0, 100}}, nullptr}, // glyph 14
    {71, {{"flag16thUp", 0xE242, 0, 0, 100}}, nullptr}, // glyph 15
    {72, {{"flag32ndUp", 0xE244, 0, 0, 100}}, nullptr}, // glyph 16
    {73, {{"flag64thUp", 0xE246, 0, 0, 100}}, nullptr}, // glyph 17
    {74, {{"flag128thUp", 0xE248, 0, 0, 100}}, nullptr}, // glyph 18
    {75, {{"keyboardPedalPed", 0xE650, 0, 0, 100}}, nullptr}, // glyph 115
    {77, {{"noteheadBlack", 0xE0A4, 0, 0, 100}}, nullptr}, // glyph 13
    {79, {{"noteheadHalf", 0xE0A3, 0, 0, 100}}, nullptr}, // glyph 12
    {80, {{"articTenutoAbove", 0xE4A4, 0, 0, 100}}, nullptr}, // glyph 53
    {81, {{"articMarcatoAbove", 0xE4AC, 0, 0, 100}}, nullptr}, // glyph 54
    {82, {{"articMarcatoBelow", 0xE4AD, 0, 0, 100}}, nullptr}, // glyph 55
    {83, {{"articAccentAbove", 0xE4A0, 0, 0, 100}}, nullptr}, // glyph 56
    {84, {{"flag8thDown", 0xE241, 0, 0, 100}}, nullptr}, // glyph 19
    {85, {{"flag16thDown", 0xE243, 0, 0, 100}}, nullptr}, // glyph 20
    {86, {{"flag32ndDown", 0xE245, 0, 0, 100}}, nullptr}, // glyph 21
    {87, {{"flag64thDown", 0xE247, 0, 0, 100}}, nullptr}, // glyph 22
    {88, {{"flag128thDown", 0xE249, 0, 0, 100}}, nullptr}, // glyph 23
    {89, {{"keyboardPedalUp", 0xE655, 0, 0, 100}}, nullptr}, // glyph 116
    {91, {{"noteheadBlackSmall", 0xF46A, 0, 0, 50}}, nullptr}, // glyph 88
    {94, {{"wiggleTrill", 0xEAA4, 0, 0, 100}}, nullptr}, // glyph 94
    {96, {{"arpeggiato", 0xE63C, 0, 0, 100}}, nullptr}, // glyph 128
    {97, {{"restWhole", 0xE4E3, 0, 0, 100}}, nullptr}, // glyph 44
    {98, {{"restDoubleWhole", 0xE4E2, 0, 0, 100}}, nullptr}, // glyph 43
    {99, {{"restHalf", 0xE4E4, 0, 0, 100}}, nullptr}, // glyph 45
    {100, {{"restQuarter", 0xE4E5, 0, 0, 100}}, nullptr}, // glyph 46
    {101, {{"rest8th", 0xE4E6, 0, 0, 100}}, nullptr}, // glyph 47
    {102, {{"rest16th", 0xE4E7, 0, 0, 100}}, nullptr}, // glyph 48
    {103, {{"rest32nd", 0xE4E8, 0, 0, 100}}, nullptr}, // glyph 49
    {104, {{"rest64th", 0xE4E9, 0, 0, 100}}, nullptr}, // glyph 50
    {105, {{"rest128th", 0xE4EA, 0, 0, 100}}, nullptr}, // glyph 51
    {106, {{"timeSigCommon", 0xE08A, 0, 0, 100}}, nullptr}, // glyph 41
    {107, {{"timeSigCutCommon", 0xE08B, 0, 0, 100}}, nullptr}, // glyph 42
    {108, {{"gClefChange", 0xE07A, 0, 0, 100}}, nullptr}, // glyph 27
    {109, {{"fClefChange", 0xE07C, 0, 0, 100}}, nullptr}, // glyph 28
    {110, {{"cClefChange", 0xE07B, 0, 0, 100}}, nullptr}, // glyph 29
    {111, {{"gClef", 0xE050, 0, 0, 100}}, nullptr}, // glyph 24
    {112, {{"fClef", 0xE062, 0, 0, 100}}, nullptr}, // glyph 25
    {113, {{"cClef", 0xE05C, 0, 0, 100}}, nullptr}, // glyph 26
    {114, {{"accidentalSharp", 0xE262, 0, 0, 100}}, nullptr}, // glyph 31
    {115, {{"accidentalDoubleSharp", 0xE263, 0, 0, 100}}, nullptr}, // glyph 33
    {116, {{"accidentalFlat", 0xE260, 0, 0, 100}}, nullptr}, // glyph 35
    {117, {{"accidentalDoubleFlat", 0xE264, 0, 0, 100}}, nullptr}, // glyph 37
    {118, {{"accidentalNatural", 0xE261, 0, 0, 100}}, nullptr}, // glyph 39
    {119, {{"ornamentShortTrill", 0xE56C, 0, 0, 100}}, nullptr}, // glyph 57
    {120, {{"ornamentMordent", 0xE56D, 0, 0, 100}}, nullptr}, // glyph 58
    {121, {{"ornamentTurn", 0xE567, 0, 0, 100}}, nullptr}, // glyph 120
    {122, {{"fermataBelow", 0xE4C1, 0, 0, 100}}, nullptr}, // glyph 69
    {123, {{"restHBarLeft", 0xE4EF, 0, 0, 100}, {"restHBarMiddle", 0xE4F0, 1508, 0, 100}, {"restHBarMiddle", 0xE4F0, 2820, 0, 100}, {"restHBarRight", 0xE4F1, 4132, 0, 100}}, nullptr}, // glyph 91
    {124, {{"fermataAbove", 0xE4C0, 0, 0, 100}}, nullptr}, // glyph 68
    {125, {{"coda", 0xE048, 0, 0, 60}}, nullptr}, // glyph 117
    {126, {{"segno", 0xE047, 0, 0, 100}}, nullptr}, // glyph 67
    {129, {}, "1"}, // glyph 105: rehearsal mark
    {130, {}, "2"}, // glyph 106: rehearsal mark
    {131, {}, "3"}, // glyph 107: rehearsal mark
    {132, {}, "4"}, // glyph 108: rehearsal mark
    {133, {}, "5"}, // glyph 109: rehearsal mark
    {134, {}, "6"}, // glyph 110: rehearsal mark
    {135, {}, "7"}, // glyph 111: rehearsal mark
    {136, {}, "8"}, // glyph 112: rehearsal mark
    {137, {}, "9"}, // glyph 113: rehearsal mark
    {138, {}, "10"}, // glyph 114: rehearsal mark
    {139, {{"repeat1Bar", 0xE500, 0, 0, 100}}, nullptr}, // glyph 118
    {143, {{"tremolo1", 0xE220, 0, 0, 100}}, nullptr}, // glyph 74
    {144, {{"tremolo2", 0xE221, 0, 0, 100}}, nullptr}, // glyph 75
    {145, {{"tremolo3", 0xE222, 0, 0, 100}}, nullptr}, // glyph 76
    {146, {{"tremolo4", 0xE223, 0, 0, 100}}, nullptr}, // glyph 77
    {147, {{"dynamicPPP", 0xE52A, 0, 0, 100}}, nullptr}, // glyph 59
    {148, {{"dynamicPP", 0xE52B, 0, 0, 100}}, nullptr}, // glyph 60
    {149, {{"dynamicPiano", 0xE520, 0, 0, 100}}, nullptr}, // glyph 61
    {150, {{"dynamicMP", 0xE52C, 0, 0, 100}}, nullptr}, // glyph 62
    {151, {{"dynamicMF", 0xE52D, 0, 0, 100}}, nullptr}, // glyph 63
    {152, {{"dynamicForte", 0xE522, 0, 0, 100}}, nullptr}, // glyph 64
    {153, {{"dynamicFF", 0xE52F, 0, 0, 100}}, nullptr}, // glyph 65
    {154, {{"dynamicFFF", 0xE530, 0, 0, 100}}, nullptr}, // glyph 66
    {155, {{"ornamentTrill", 0xE566, 0, 0, 100}}, nullptr}, // glyph 70
    {156, {{"ornamentTrill", 0xE566, 0, 0, 100}, {"accidentalSharpSmall", 0xF429, 833, 2218, 40}}, nullptr}, // glyph 71
    {157, {{"ornamentTrill", 0xE566, 0, 0, 100}, {"accidentalFlatSmall", 0xF427, 831, 1943, 40}}, nullptr}, // glyph 72
    {158, {{"ornamentTrill", 0xE566, 0, 0, 100}, {"accidentalNaturalSmall", 0xF428, 890, 2194, 40}}, nullptr}, // glyph 73
    {160, {{"accidentalParensLeft", 0xE26A, 0, 0, 100}, {"accidentalSharp", 0xE262, 684, 0, 100}, {"accidentalParensRight", 0xE26B, 1800, 0, 100}}, nullptr}, // glyph 32
    {161, {{"accidentalParensLeft", 0xE26A, 0, 0, 100}, {"accidentalDoubleSharp", 0xE263, 684, 0, 100}, {"accidentalParensRight", 0xE26B, 1792, 0, 100}}, nullptr}, // glyph 34
    {162, {{"accidentalParensLeft", 0xE26A, 0, 0, 100}, {"accidentalFlat", 0xE260, 684, 0, 100}, {"accidentalParensRight", 0xE26B, 1708, 0, 100}}, nullptr}, // glyph 36
    {163, {{"accidentalParensLeft", 0xE26A, 0, 0, 100}, {"accidentalDoubleFlat", 0xE264, 684, 0, 100}, {"accidentalParensRight", 0xE26B, 2448, 0, 100}}, nullptr}, // glyph 38
    {164, {{"accidentalParensLeft", 0xE26A, 0, 0, 100}, {"accidentalNatural", 0xE261, 684, 0, 100}, {"accidentalParensRight", 0xE26B, 1476, 0, 100}}, nullptr}, // glyph 40
    {165, {{"accidentalSharpSmall", 0xF429, 0, 0, 50}}, nullptr}, // glyph 95
    {166, {{"accidentalDoubleSharp", 0xE263, 0, 0, 50}}, nullptr}, // glyph 96
    {167, {{"accidentalFlatSmall", 0xF427, 0, 0, 50}}, nullptr}, // glyph 97
    {168, {{"accidentalFlatSmall", 0xF427, 0, 0, 50}, {"accidentalFlatSmall", 0xF427, 370, 0, 50}}, nullptr}, // glyph 98
    {169, {{"accidentalNaturalSmall", 0xF428, 0, 0, 50}}, nullptr}, // glyph 99
    {170, {{"accidentalParensLeft", 0xE26A, 0, 0, 50}, {"accidentalSharpSmall", 0xF429, 342, 0, 50}, {"accidentalParensRight", 0xE26B, 924, 0, 50}}, nullptr}, // glyph 100
    {171, {{"accidentalParensLeft", 0xE26A, 0, 0, 50}, {"accidentalDoubleSharp", 0xE263, 342, 0, 50}, {"accidentalParensRight", 0xE26B, 896, 0, 50}}, nullptr}, // glyph 101
    {172, {{"accidentalParensLeft", 0xE26A, 0, 0, 50}, {"accidentalFlatSmall", 0xF427, 340, 0, 50}, {"accidentalParensRight", 0xE26B, 926, 0, 50}}, nullptr}, // glyph 102
    {173, {{"accidentalParensLeft", 0xE26A, 0, 0, 50}, {"accidentalFlatSmall", 0xF427, 340, 0, 50}, {"accidentalFlatSmall", 0xF427, 710, 0, 50}, {"accidentalParensRight", 0xE26B, 1296, 0, 50}}, nullptr}, // glyph 103
    {174, {{"accidentalParensLeft", 0xE26A, 0, 0, 50}, {"accidentalNaturalSmall", 0xF428, 342, 0, 50}, {"accidentalParensRight", 0xE26B, 782, 0, 50}}, nullptr}, // glyph 104
    {177, {{"stringsDownBow", 0xE610, 0, 0, 100}}, nullptr}, // glyph 121
    {178, {{"stringsUpBow", 0xE612, 0, 0, 100}}, nullptr}, // glyph 122
    {179, {{"unpitchedPercussionClef1", 0xE069, 0, 0, 100}}, nullptr}, // glyph 119
    {180, {{"flag16thUpSmall", 0xF48D, 0, 0, 50}}, nullptr}, // glyph 124
    {181, {{"flag16thDownSmall", 0xF48E, 0, 0, 50}}, nullptr}, // glyph 125
    {182, {{"flag32ndUpSmall", 0xF48F, 0, 0, 50}}, nullptr}, // glyph 126
    {183, {{"flag32ndDownSmall", 0xF490, 0, 0, 50}}, nullptr}, // glyph 127
    {186, {}, "A"}, // glyph 129: rehearsal mark
    {187, {}, "B"}, // glyph 130: rehearsal mark
    {188, {}, "C"}, // glyph 131: rehearsal mark
    {189, {}, "D"}, // glyph 132: rehearsal mark
    {190, {}, "E"}, // glyph 133: rehearsal mark
    {191, {}, "F"}, // glyph 134: rehearsal mark
    {192, {}, "G"}, // glyph 135: rehearsal mark
    {193, {}, "H"}, // glyph 136: rehearsal mark
    {194, {}, "I"}, // glyph 137: rehearsal mark
    {195, {}, "J"}, // glyph 138: rehearsal mark
    {196, {{"brace", 0xE000, 0, 0, 100}}, nullptr}, // the brace of a system, stretched
};

constexpr int kCharacterCount = static_cast<int>(std::size(kMusicCharacters));

constexpr bool sortedByCharacter()
{
    for (int i = 1; i < kCharacterCount; ++i)
        if (kMusicCharacters[i - 1].character >= kMusicCharacters[i].character)
            return false;
    return true;
}
static_assert(sortedByCharacter(), "FindMusicCharacter searches the table by halves");

} // namespace

int MusicCharacter::PartCount() const
{
    return static_cast<int>(std::count_if(std::begin(parts), std::end(parts),
                                          [](const MusicGlyphPart& part) { return part.name != nullptr; }));
}

const MusicCharacter* FindMusicCharacter(unsigned char character)
{
    const auto* end = std::end(kMusicCharacters);
    const auto* found =
        std::lower_bound(std::begin(kMusicCharacters), end, character,
                         [](const MusicCharacter& entry, unsigned char c) { return entry.character < c; });
    return found != end && found->character == character ? found : nullptr;
}

std::span<const MusicCharacter> MusicCharacters()
{
    return kMusicCharacters;
}

std::optional<char32_t> MusicFontCodePoint(unsigned char character)
{
    const MusicCharacter* entry = FindMusicCharacter(character);
    if (entry == nullptr || entry->boxedText != nullptr || entry->PartCount() != 1)
        return std::nullopt;
    const MusicGlyphPart& part = entry->parts[0];
    if (part.x != 0 || part.y != 0 || part.scale != 100)
        return std::nullopt;
    return part.codePoint;
}

std::string MappedMusicFontCharacters()
{
    std::string characters;
    for (const MusicCharacter& entry : kMusicCharacters)
        characters += static_cast<char>(entry.character);
    return characters;
}

} // namespace platform
