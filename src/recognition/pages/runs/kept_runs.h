#pragma once
// The run sets of the last page images encoded, kept with a copy of each
// image, so that encoding an image again that is bit for bit one of them
// copies its sets back instead. The sign recognition exchanges the masked
// page and its unmasked copy, and encodes each again at every exchange
// (five or six encodings a page, of only two images); a copy is a fraction
// of an encoding.

#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/runs/run_set.h"

#include <array>
#include <cstdint>
#include <vector>

class CRecognitionPage;

class CKeptPageRuns
{
public:
    CKeptPageRuns() = default;
    CKeptPageRuns(const CKeptPageRuns&) = delete;
    CKeptPageRuns& operator=(const CKeptPageRuns&) = delete;

    // The run sets of `page` encoded from `bits` (as `page`'s descriptor
    // reads them), as RebuildPageRuns encodes them: copied from a kept
    // image equal to `bits`, else encoded and kept (in place of the image
    // used longest ago). 1 when done, 0 when the encoding failed.
    int Rebuild(CRecognitionPage& page, const std::uint8_t* bits);
    // Keeps `page`'s sets as they are as the encoding of `bits`: the caller
    // knows they were encoded from an image bit for bit `bits`.
    void Keep(const CRecognitionPage& page, const std::uint8_t* bits);
    // Forgets the kept images and frees their memory.
    void Clear();

private:
    // Two images: the masked page and its unmasked copy.
    static constexpr std::size_t kKeptImages = 2;

    struct SKept {
        PageDescriptor descriptor{};
        std::vector<std::uint8_t> bits; // empty: nothing kept
        CRunSet rows;
        CRunSet columns;
        std::uint64_t lastUse = 0;
    };

    static bool Holds(const SKept& kept, const PageDescriptor& descriptor, const std::uint8_t* bits);

    std::array<SKept, kKeptImages> m_Kept;
    std::uint64_t m_nUses = 0;
};
