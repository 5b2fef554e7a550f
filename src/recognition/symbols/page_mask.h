#pragma once
// CLocPageMask: blanks recognised objects on the recognition job's page
// image so that later scans no longer see them, spares or restores the staff
// lines, and rebuilds the page's run sets from the changed image.
//
// "Marking" a pixel makes it white and "clearing" a strip makes it black,
// in the page's own bit sense: the page descriptor's m_nWhiteIsOne says
// whether a set bit is white (1) or black (0); the image library's pages,
// and so the recognition job's, keep a set bit black.
//
// Staff-line strips: every staff line, between two neighbouring
// breakpoints, is cut into 2^levels pieces; each piece is a strip reaching
// strokeBase / 10 above and below its ends. Marking spares the strips
// unless SetNoClip(true).

#include "images/image_record.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/runs/kept_runs.h"
#include "platform/rect.h"

#include <cstdint>
#include <vector>

class CRecognitionPage;
struct PageStaffTable;
struct RecognitionJob;

// The mask's chunk width before Init: wider than any page.
inline constexpr int kMaskUnboundedStep = 65535;
// Marked chunks are kept 2 pixels narrower than the narrowest strip, so that
// a chunk never straddles a whole strip.
inline constexpr int kMaskStepMargin = 2;
// A narrowest strip below 3 pixels marks pixel by pixel.
inline constexpr int kMaskNarrowStrip = 3;

class CLocPageMask
{
public:
    CLocPageMask() = default;
    CLocPageMask(const CLocPageMask&) = delete;
    CLocPageMask& operator=(const CLocPageMask&) = delete;

    // Builds the mask for the job's page image, as `page` (whose run sets
    // RebuildRle rewrites) describes it, with the strips of `table`'s
    // staves cut `levels` times. The caller guarantees that the job has a
    // 1-bit image of the page's size.
    void Init(CRecognitionPage& page, RecognitionJob& job, const PageStaffTable& table, int levels);
    // Releases the strips; the mask is not built.
    void Free();
    bool IsBuilt() const { return m_bBuilt != 0; }
    // The page the mask is built for; null when it is not built.
    const CRecognitionPage* Page() const { return m_bBuilt != 0 ? m_pPage : nullptr; }

    // A copy of the job's page image (header, palette and stride x height
    // bytes of rows; the header's image size is not trusted, a legal
    // uncompressed bitmap may hold 0 there); null when memory runs out.
    ImageRecordPtr CopyPage() const;
    // Makes `image` the job's page image and returns the one that was there.
    ImageRecordPtr SwapPage(ImageRecordPtr image);
    void SetNoClip(bool noClip) { m_bNoClip = noClip ? 1 : 0; }

    // Marks the rows top..bottom-1 from left to right (exclusive); nothing
    // when right <= left.
    void MarkRect(const LRect& rect);
    // Marks [x0, x1) of row y, clipped to the page, chunk by chunk, each
    // chunk cut by the strips unless marking is unclipped.
    void MarkSpan(int y, int x0, int x1);
    // Cuts [x0, x1) of row y at every strip covering the row that holds
    // either end; `index` is the last strip that cut, else 0.
    void ClipToStrips(int y, int& x0, int& x1, int& index) const;
    // Whitens (SetBits) or blackens (ClearBits) [x0, x1) of row y.
    void SetBits(int y, int x0, int x1);
    void ClearBits(int y, int x0, int x1);
    // Blackens every strip, rows top..bottom inclusive.
    void ClearStaffStrips();
    // The page's run sets encoded again from the image (copied back when
    // the image is one encoded before, bit for bit); 1, else 0.
    int RebuildRle();
    // Keeps the page's run sets as the encoding of the image as it is now,
    // for RebuildRle: the caller knows they were encoded from it.
    void KeepRuns() { m_KeptRuns.Keep(*m_pPage, m_pBits); }
    // Frees the run sets kept for RebuildRle: the page is done.
    void ReleaseKeptRuns() { m_KeptRuns.Clear(); }
    // Marks, row by row, the band between the top edge (xL, tL)-(xR, tR)
    // and the bottom edge (xL, bL)-(xR, bR).
    void MarkQuad(int xLeft, int topLeft, int bottomLeft, int xRight, int topRight, int bottomRight);

    const std::vector<LRect>& Strips() const { return m_pStrips; }
    int Step() const { return m_nStep; }

private:
    void WriteBits(int y, int x0, int x1, bool setBits);
    std::uint8_t* Row(int y) const;
    // Indexes the strips by the page rows they cover.
    void IndexStrips();

    std::uint8_t m_bBuilt = 0;
    RecognitionJob* m_pJob = nullptr;
    std::uint8_t* m_pBits = nullptr;
    std::int32_t m_nStride = 0;
    std::int32_t m_nHeight = 0;
    std::vector<LRect> m_pStrips;
    std::int32_t m_nStep = kMaskUnboundedStep;
    std::uint8_t m_bNoClip = 0;
    PageDescriptor m_Page{};
    CRecognitionPage* m_pPage = nullptr;
    // The strips covering each row of the page, in strip order: those of
    // row y are m_RowStrips[m_RowStart[y] .. m_RowStart[y + 1]).
    std::vector<int> m_RowStart;
    std::vector<int> m_RowStrips;
    // The run sets of the images RebuildRle encoded last.
    CKeptPageRuns m_KeptRuns;
};
