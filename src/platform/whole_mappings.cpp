/*
 * Serves each allocation with an anonymous mapping of its own, which the matching deallocation
 * unmaps using the same length.
 */
#include "platform/whole_mappings.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace platform
{

namespace
{

std::size_t PageBytes()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
}

} // namespace

void* CWholeMappings::do_allocate(std::size_t bytes, std::size_t alignment)
{
    // mmap promises page alignment and no more, so a stricter request has to fail.
    if (alignment > PageBytes())
        throw std::bad_alloc();
    // mmap refuses a length of zero, so an empty request maps one byte, which the system rounds up
    // to a page; do_deallocate substitutes the same length.
    void* block = ::mmap(nullptr, bytes == 0 ? 1 : bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void CWholeMappings::do_deallocate(void* block, std::size_t bytes, std::size_t)
{
    ::munmap(block, bytes == 0 ? 1 : bytes);
}

bool CWholeMappings::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    // Any instance unmaps what any other mapped.
    return dynamic_cast<const CWholeMappings*>(&other) != nullptr;
}

std::pmr::memory_resource& WholeMappings()
{
    static CWholeMappings resource;
    return resource;
}

} // namespace platform
