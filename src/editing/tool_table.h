#pragma once
// The tool table: one state byte for each of the 173 notation tools, the
// command ids 16400..16572 of the palettes' buttons. Qt-free.
//
//   bits  meaning
//   0..4  the palette (0..10) whose button shows the tool
//   0x20  checked
//   0x40  enabled
//   0x80  selectable: the tool can be the current tool; a byte without it
//         is a modifier, checked beside the current tool
//
// The ten letter rehearsal marks 16562..16571 are the letter forms of
// 16536..16545; the current tool is always reported by the number form.

#include <array>
#include <cstdint>

inline constexpr int kFirstTool = 16400;
inline constexpr int kLastTool = 16572;
inline constexpr int kToolCount = kLastTool - kFirstTool + 1;
static_assert(kToolCount == 173);

inline constexpr std::uint8_t kToolPaletteMask = 0x1f;
inline constexpr std::uint8_t kToolChecked = 0x20;
inline constexpr std::uint8_t kToolEnabled = 0x40;
inline constexpr std::uint8_t kToolSelectable = 0x80;

// Tool ids the editor state treats apart.
namespace tool_id
{
inline constexpr int kNoteDouble = 16400;
inline constexpr int kNoteWhole = 16401;
inline constexpr int kNoteHalf = 16402;
inline constexpr int kNoteQuarter = 16403;
inline constexpr int kNoteEighth = 16404;
inline constexpr int kNote32nd = 16406;
inline constexpr int kNote128th = 16408;
inline constexpr int kCluster = 16409;
inline constexpr int kRightBeam = 16410;
inline constexpr int kMiddleBeam = 16411;
inline constexpr int kLeftBeam = 16412;
inline constexpr int kGraceNote = 16413;
inline constexpr int kTie = 16414;
inline constexpr int kMultipleTie = 16415;
inline constexpr int kParenthesis = 16421;
inline constexpr int kRestDouble = 16422;
inline constexpr int kRestWhole = 16423;
inline constexpr int kRest128th = 16430;
inline constexpr int kMultiMeasureRest = 16431;
inline constexpr int kDot = 16432;
inline constexpr int kDoubleDot = 16433;
inline constexpr int kFreeTimeSignature = 16497;
inline constexpr int kCustomRhythmicGroup = 16503;
inline constexpr int kCrescendoHairpin = 16504;
inline constexpr int kDecrescendoHairpin = 16505;
// Lento; the tempo words run to Prestissimo, 16525.
inline constexpr int kFirstTempoWord = 16518;
inline constexpr int kLyric = 16530;
inline constexpr int kPedalWithReleases = 16534;
inline constexpr int kPedal = 16535;
inline constexpr int kRehearsal1 = 16536;
inline constexpr int kRehearsal10 = 16545;
inline constexpr int kRehearsalA = 16562;
inline constexpr int kRehearsalJ = 16571;
inline constexpr int kReserved = 16572;
// The distance from a number rehearsal mark to its letter form.
inline constexpr int kLetterOffset = 26;
} // namespace tool_id

inline constexpr bool IsToolId(int id)
{
    return id >= kFirstTool && id <= kLastTool;
}

inline constexpr bool InToolRange(int id, int first, int last)
{
    return id >= first && id <= last;
}

class CToolTable
{
public:
    // Every tool enabled and selectable on its palette, except the beams and
    // Grace Note (disabled modifiers), Parenthesis (an enabled modifier) and
    // the reserved tool (selectable, disabled); nothing checked.
    CToolTable();

    // The byte of tool `id`; the caller guarantees IsToolId(id).
    std::uint8_t Byte(int id) const;
    void SetByte(int id, std::uint8_t value);

    int PaletteOf(int id) const { return Byte(id) & kToolPaletteMask; }
    bool IsChecked(int id) const { return (Byte(id) & kToolChecked) != 0; }
    bool IsEnabled(int id) const { return (Byte(id) & kToolEnabled) != 0; }
    bool IsSelectable(int id) const { return (Byte(id) & kToolSelectable) != 0; }
    void SetChecked(int id, bool on) { setBit(id, kToolChecked, on); }
    void SetEnabled(int id, bool on) { setBit(id, kToolEnabled, on); }

    // The lowest checked id in [first, last], selectable or not; 0 when none
    // or when last < first. Ids outside the table are not looked at.
    int FindCheckedInRange(int first, int last) const;
    // The lowest id that is selectable and checked, a letter rehearsal mark
    // reported by its number form; 0 when none.
    int GetCurrentTool() const;
    // Clears the checked bit of every selectable tool, or of every tool.
    void ClearChecks(bool all);

private:
    void setBit(int id, std::uint8_t bit, bool on);

    std::array<std::uint8_t, kToolCount> m_abTools{};
};
