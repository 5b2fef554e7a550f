#pragma once
// What the sign-recognition tests share: an engraved page with its staff
// table and barline blocks filled from its truth, the staff row set of a
// staff, and the ten work lists at the sizes the sign driver allocates,
// each block followed by guard values that must stay untouched.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/test_page.h"

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The guard written after every work-list block.
inline constexpr std::int16_t kListGuard = 0x5A5A;
inline constexpr int kListGuards = 8;

class CSignWorkLists
{
public:
    // Lists sized for a page of `width` x `height`; list 6 and 7 empty, the
    // list-8 blocks each starting with 4.
    CSignWorkLists(int width, int height);
    CSignWorkLists(const CSignWorkLists&) = delete;
    CSignWorkLists& operator=(const CSignWorkLists&) = delete;

    SignWorkBuffers& Buffers() { return m_Buffers; }
    // Lists 0 to 3 cleared (end index and batch start 4).
    void ClearColumns();
    // Whether every guard still holds.
    bool GuardsHold() const;
    // Points the eleventh pointer at staff `s`'s block of list 8.
    void SelectStaffBlock(int s);

private:
    std::array<std::vector<std::int16_t>, 10> m_Blocks;
    SignWorkBuffers m_Buffers;
};

// An engraved page in recognition, its staff table and barline blocks
// filled from its truth (barlines that cross the staff, in x order; the
// count in each block's header).
class CSignPage
{
public:
    // `edit` may change the page's pixels (knowing its truth) before the
    // page is built.
    using Edit = std::function<void(CTestPage&, const nlohmann::json&)>;
    explicit CSignPage(const std::string& name, const Edit& edit = {});

    const nlohmann::json& Truth() const { return m_truth; }
    CRecognitionPage& Page() { return m_built.Page(); }
    PageStaffTable& Table() { return *m_pTable; }
    const BarlineBlock& Bars(int s) const { return m_bars[static_cast<std::size_t>(s)]; }
    int Staves() const { return m_pTable->Count; }
    // The row set of staff `s`, made the table's current staff.
    StaffRowSet Rows(int s);

private:
    static CTestPage Edited(const std::string& name, const nlohmann::json& truth, const Edit& edit);

    nlohmann::json m_truth;
    CTestPage m_image;
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
    std::vector<BarlineBlock> m_bars;
};
