/*
 * Holds the state of the tools in an array of bytes indexed by id minus 16400. The constructor
 * fills it from the palette ranges and then overwrites the exceptions; both searches scan upwards,
 * so the lowest id wins. Checking one tool leaves the others checked, so a caller wanting a single
 * current tool clears the old check first.
 */
#include "editing/tool_table.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

namespace
{

// The palette of each tool, as ranges of ids.
struct ToolRange {
    int nFirst;
    int nLast;
    int nPalette;
};

// The ranges together cover 16400 to 16572 without a gap; an id left out would keep a zero byte, a
// disabled modifier on palette 0.
constexpr ToolRange kToolPalettes[] = {
    {16400, 16421, 0}, {16422, 16433, 1}, {16434, 16446, 2}, {16447, 16455, 3},
    {16456, 16473, 4}, {16474, 16497, 5}, {16498, 16503, 6}, {16504, 16517, 7},
    {16518, 16528, 8}, {16529, 16545, 9}, {16546, 16547, 3}, {16548, 16548, 2},
    {16549, 16551, 9}, {16552, 16552, 8}, {16553, 16553, 3}, {16554, 16555, 7},
    {16556, 16557, 2}, {16558, 16558, 7}, {16559, 16560, 4}, {16561, 16561, 6},
    {16562, 16571, 9}, {16572, 16572, 10},
};

int index(int id)
{
    assert(IsToolId(id));
    return id - kFirstTool;
}

} // namespace

CToolTable::CToolTable()
{
    for (const ToolRange& range : kToolPalettes) {
        for (int id = range.nFirst; id <= range.nLast; ++id)
            m_abTools[index(id)] =
                static_cast<std::uint8_t>(range.nPalette | kToolEnabled | kToolSelectable);
    }
    // These overwrites must follow the loop, which made the same tools selectable. Zero palette
    // bits still suit them, as their range belongs to palette 0.
    for (int id : {tool_id::kRightBeam, tool_id::kMiddleBeam, tool_id::kLeftBeam,
                   tool_id::kGraceNote})
        m_abTools[index(id)] = 0x00;
    m_abTools[index(tool_id::kParenthesis)] = kToolEnabled;
    // 0x8a is kToolSelectable plus palette 10, without kToolEnabled.
    m_abTools[index(tool_id::kReserved)] = 0x8a;
}

std::uint8_t CToolTable::Byte(int id) const
{
    return m_abTools[index(id)];
}

void CToolTable::SetByte(int id, std::uint8_t value)
{
    m_abTools[index(id)] = value;
}

void CToolTable::setBit(int id, std::uint8_t bit, bool on)
{
    std::uint8_t& byte = m_abTools[index(id)];
    byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

int CToolTable::FindCheckedInRange(int first, int last) const
{
    // Clamping lets a range reach past the table: 0 to 16401 looks at 16400 and 16401 only.
    for (int id = std::max(first, kFirstTool); id <= std::min(last, kLastTool); ++id) {
        if (IsChecked(id))
            return id;
    }
    return 0;
}

int CToolTable::GetCurrentTool() const
{
    for (int id = kFirstTool; id <= kLastTool; ++id) {
        if (!IsSelectable(id) || !IsChecked(id))
            continue;
        // A checked 16562 is reported as 16562 - 26 = 16536.
        if (id >= tool_id::kRehearsalA && id <= tool_id::kRehearsalJ)
            return id - tool_id::kLetterOffset;
        return id;
    }
    return 0;
}

void CToolTable::ClearChecks(bool all)
{
    for (std::uint8_t& byte : m_abTools) {
        // Without `all`, checked modifiers keep their check while the current tool is dropped.
        if (all || (byte & kToolSelectable) != 0)
            byte = static_cast<std::uint8_t>(byte & ~kToolChecked);
    }
}
