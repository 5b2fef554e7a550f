#pragma once
// The transfer buffers a stave's recognisers work in, owned by a test:
// Buffers() is what a stave's parameters point to (m_pTrBuf).

#include "recognition/symbols/loc_stave_params.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CTransferStorage
{
public:
    CTransferStorage() : m_storage(kTransferBufferCount, std::vector<std::int16_t>(kWords))
    {
        for (int k = 0; k < kTransferBufferCount; ++k)
            m_buffers[k] = m_storage[static_cast<std::size_t>(k)].data();
    }
    // The buffers point into this object's storage: a copy would point into
    // the original's, a move keeps the blocks they point to.
    CTransferStorage(const CTransferStorage&) = delete;
    CTransferStorage& operator=(const CTransferStorage&) = delete;
    CTransferStorage(CTransferStorage&&) = default;
    CTransferStorage& operator=(CTransferStorage&&) = default;

    TransferBuffers* Buffers() { return &m_buffers; }

private:
    // Words in each buffer: more than any drawn test page's stave asks.
    static constexpr std::size_t kWords = 2048;
    std::vector<std::vector<std::int16_t>> m_storage;
    TransferBuffers m_buffers{};
};
