#pragma once
// A memory resource whose every block is a mapping of its own from the
// system, unmapped when the block is freed. For blocks that live a while
// among the heap's own (the run sets a page's recognition keeps): freed
// from the heap, blocks under the C library's mapping threshold left holes
// that stayed resident, and blocks above it were placed in such holes; a
// mapping goes back to the system whole.

#include <cstddef>
#include <memory_resource>

namespace platform
{

class CWholeMappings final : public std::pmr::memory_resource
{
private:
    // A private anonymous mapping of `bytes` (at least one page), aligned to
    // the page; throws std::bad_alloc when the system gives none or
    // `alignment` is above a page.
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;
};

// The resource; it holds no state, so one serves every user.
std::pmr::memory_resource& WholeMappings();

} // namespace platform
