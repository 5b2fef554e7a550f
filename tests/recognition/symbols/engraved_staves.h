#pragma once
// A page engraved by LilyPond made ready for the stem operations: its
// staff table filled from the truth, transfer buffers as large as the
// page, and one stave's parameters set as the sign driver sets them.

#include "recognition/barline_truth.h"
#include "recognition/engraved_pages.h"
#include "recognition/symbol_truth.h"

#include "recognition/symbols/loc_stave.h"

#include <memory>
#include <vector>

// The pages of the chords source (data/chords.ily) at its three staff
// sizes and two resolutions.
inline constexpr const char* kChordPages[] = {
    "chords_16-1",     "chords_20-1",     "chords_20-2",     "chords_26-1",     "chords_26-2",
    "chords_16_600-1", "chords_20_600-1", "chords_20_600-2", "chords_26_600-1", "chords_26_600-2",
};

class CEngravedStaves
{
public:
    explicit CEngravedStaves(const char* name);

    CRecognitionPage& Page() { return m_built.Page(); }
    const nlohmann::json& Truth() const { return m_truth; }
    const TransferBuffers& Buffers() const { return m_buffers; }
    int StaffCount() const { return m_pTable->Count; }
    const PageStaffTable& Table() const { return *m_pTable; }
    const StaffRecord& Staff(int s) const { return m_pTable->Staves[s]; }
    // A new stave for staff `s`, its parameters set from the staff with
    // the driver's two sizes and the buffers lent.
    std::unique_ptr<CLocStave> MakeStave(int s);
    // The parameters of staff `s` set as the driver sets them, the buffers lent.
    void SetParams(int s, CLocStaveParams& params);
    // The truth's box of a symbol, rounded outward.
    static LRect Box(const nlohmann::json& symbol);
    // A truth stem as the page's stem collector finds it: LilyPond's stem
    // box ends where the stem is attached to its head or beam, a few rows
    // inside a hollow head or a beam, while the collector follows the
    // stem's middle column through the ink at both ends.
    static LRect StemThroughInk(const CRecognitionPage& page, LRect stem);

private:
    CTestPage m_page;
    nlohmann::json m_truth;
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
    std::vector<std::vector<std::int16_t>> m_storage;
    TransferBuffers m_buffers{};
};
