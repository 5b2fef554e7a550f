#pragma once
// The memory of one chunk tree: objects are placed one after another in
// blocks that grow from 512 bytes to 64 KiB, and all are freed together with
// the arena. A tree of hundreds of thousands of small chunks and tags thus
// costs no allocator header per object, and building it calls the allocator
// a few hundred times. Objects that own memory of their own (the string
// table, text chunks) have their destructors run, newest first, when the
// arena goes.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

class CNiffArena
{
public:
    CNiffArena() = default;
    ~CNiffArena();
    CNiffArena(const CNiffArena&) = delete;
    CNiffArena& operator=(const CNiffArena&) = delete;

    // Constructs a T in the arena; throws std::bad_alloc when no block can
    // be had (the arena is then as it was, but for unused room).
    template <class T, class... Args> T* Make(Args&&... args)
    {
        if constexpr (std::is_trivially_destructible_v<T>) {
            return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        } else {
            auto* cleanup = static_cast<Cleanup*>(allocate(sizeof(Cleanup), alignof(Cleanup)));
            T* object = new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
            cleanup->pPrevious = m_pCleanups;
            cleanup->pObject = object;
            cleanup->destroy = [](void* p) { static_cast<T*>(p)->~T(); };
            m_pCleanups = cleanup;
            return object;
        }
    }

private:
    struct Block {
        Block* pPrevious;
    };
    struct Cleanup {
        Cleanup* pPrevious;
        void* pObject;
        void (*destroy)(void*);
    };

    void* allocate(std::size_t bytes, std::size_t align);

    Block* m_pBlocks = nullptr;
    std::byte* m_pNext = nullptr;
    std::byte* m_pEnd = nullptr;
    std::size_t m_nNextBlock = 0;
    Cleanup* m_pCleanups = nullptr;
};
