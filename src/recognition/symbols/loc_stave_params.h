#pragma once
// CLocStaveParams: the measured parameters of one stave while its page is
// recognised: its staff record and the page, the staff height, running means
// of the two kinds of note-head width and of the beam thickness, the
// transfer buffers the page driver lends, and the staff's slope.

#include "recognition/pages/page/page_descriptor.h"
#include "store/srect.h"
#include "platform/rect.h"

#include <array>
#include <cstdint>

struct StaffRecord;

inline constexpr int kTransferBufferCount = 11;
// The page driver's work arrays of 16-bit values, lent to a stave.
using TransferBuffers = std::array<std::int16_t*, kTransferBufferCount>;

// Heavy beams make the expected beam 13 / 10 as thick.
inline constexpr int kHeavyBeamNumerator = 13;
inline constexpr int kHeavyBeamDenominator = 10;
// A weighted beam thickness counts with weight 4 - its level (level 0 the outer line).
inline constexpr int kBeamWeightLevels = 4;

class CLocStaveParams
{
public:
    // Fills every field from `staff` and `page` (see the .cpp), the head
    // means starting at `size1` and `size2`. Throws CLocExc_BadStaveParamsCut,
    // after every field is set, when the staff has fewer than 2 breakpoints.
    // `heavyBeams` is the recognition option of that name.
    void Set(const StaffRecord* staff, const PageDescriptor* page, int size1, int size2, bool heavyBeams);
    // Back to the state of a new stave: nothing set.
    void Clear() { *this = CLocStaveParams{}; }

    // (XStart, top-line y of the first breakpoint) and (XEnd, top-line y of
    // the last); throw CLocExc_BadStaveParamsCut without a staff or with
    // fewer than 2 breakpoints.
    SPoint GetStartPoint() const;
    SPoint GetEndPoint() const;
    // Buffer i of 0..10. Throws CLocExc_BadStaveParamsTrBuf without a table,
    // CLocExc_BadStaveParamsTrBufNum(i) for another index.
    std::int16_t* GetTrBuf(int i) const;
    // Left and right into 0..width-1, top and bottom into 0..height-1.
    void ClampToPage(LRect& rect) const;
    // `rect` moved from page to stave coordinates: x minus the origin's x,
    // y plus (y - the origin's y). Without an origin the staff's start point
    // serves. An all-zero rectangle is returned as it is.
    SRect ToStaveCoordinates(const SRect& rect, const SPoint* origin, int y) const;
    void AddHeadWidthA(int width);
    void AddHeadWidthB(int width);
    void ResetBeamThickness(int thickness);
    // Weight 4 - level; nothing changes when that is 0 or less.
    void AddBeamThickness(int thickness, int level);

    std::int32_t m_bSet = 0;
    const StaffRecord* m_pStaff = nullptr;
    const PageDescriptor* m_pPage = nullptr;
    std::int32_t m_nStaffHeight = 0; // top to bottom line at the middle breakpoint
    std::int32_t m_nT1 = 0;          // the driver's first size: a line spacing and an eighth
    std::int32_t m_nT2 = 0;          // its second size
    std::int32_t m_nHeadWidthA = 0;
    std::int32_t m_nHeadCountA = 0;
    std::int32_t m_nHeadSumA = 0;
    std::int32_t m_nHeadWidthB = 0;
    std::int32_t m_nHeadCountB = 0;
    std::int32_t m_nHeadSumB = 0;
    std::int32_t m_nBeamThickness = 0;
    std::int32_t m_nBeamWeight = 0;
    std::int32_t m_nBeamSum = 0;
    const TransferBuffers* m_pTrBuf = nullptr;
    double m_dSlope = 0.0; // dy/dx of the top line from the first to the last breakpoint
};
