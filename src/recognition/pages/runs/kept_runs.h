#pragma once
// The run sets of the last page images encoded, kept so that encoding an
// image again that is bit for bit one of them copies its sets back instead.
// The sign recognition exchanges the masked page and its unmasked copy, and
// encodes each again at every exchange (five or six encodings a page, of
// only two images); a copy is a fraction of an encoding.
//
// An image is known again by its pixels drawn from the kept row set, which
// encodes every bit of every padded row: no copy of the image is kept (two
// images of 1.1 MB at 300 dpi, 4.4 MB at 600, for the whole page).
//
// The copies live in the memory resource given (by default each block a
// mapping of its own): they last the page's whole sign recognition, and
// from the heap their freed blocks left holes that kept the heap resident
// from page to page.

#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/runs/run_set.h"

#include <cstdint>
#include <memory_resource>
#include <vector>

class CRecognitionPage;

class CKeptPageRuns
{
public:
    explicit CKeptPageRuns(std::pmr::memory_resource& memory);
    CKeptPageRuns();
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
    // Forgets the kept images and gives their memory back.
    void Clear();

private:
    // Two images: the masked page and its unmasked copy.
    static constexpr std::size_t kKeptImages = 2;

    // A run set as its build left it: the words used, the buffer's size and
    // the records it indexed.
    struct SKeptSet {
        explicit SKeptSet(std::pmr::memory_resource& memory) : words(&memory) {}
        std::pmr::vector<std::int16_t> words;
        std::size_t capacity = 0;
        int lines = 0;
    };
    struct SKept {
        explicit SKept(std::pmr::memory_resource& memory) : rows(memory), columns(memory) {}
        bool held = false; // false: nothing kept
        PageDescriptor descriptor{};
        SKeptSet rows;
        SKeptSet columns;
        std::uint64_t lastUse = 0;
    };

    // Whether `kept` is the encoding of `bits` as `page` lays them out.
    static bool Holds(const SKept& kept, const CRecognitionPage& page, const std::uint8_t* bits);
    // `set` as it is, into `kept`; throws std::bad_alloc when memory runs out.
    static void KeepSet(SKeptSet& kept, const CRunSet& set);
    // `kept` into `set`, which then reads as the set kept did; false when
    // memory runs out.
    static bool RestoreSet(CRunSet& set, const SKeptSet& kept);
    // Frees what `kept` holds.
    static void Forget(SKept& kept);

    std::vector<SKept> m_Kept;
    std::uint64_t m_nUses = 0;
};
