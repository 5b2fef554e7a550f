// The tempo buffer of a score, and the entry functions through which the
// store and the score-to-MIDI conversion reach the buffer of a score version.

#include "ct_buffer.h"

#include "midi/playback/tempo_score.h"

#include <algorithm>
#include <vector>

namespace
{

// Every live tempo buffer, so that a score version finds its own.
std::vector<CGrCtTempoBuffer*>& liveBuffers()
{
    static std::vector<CGrCtTempoBuffer*> buffers;
    return buffers;
}

CGrCtBuffer* enabledBuffer(ScoreContext* context)
{
    CGrCtBuffer* buffer = FindTempoBuffer(context);
    return buffer != nullptr && buffer->m_bEnabled != 0 ? buffer : nullptr;
}

} // namespace

CGrCtTempoBuffer::CGrCtTempoBuffer(ITempoScore* score) : CGrCtBuffer(nullptr)
{
    liveBuffers().push_back(this);
    if (score != nullptr)
        AttachDocument(score, true);
}

CGrCtTempoBuffer::~CGrCtTempoBuffer()
{
    std::erase(liveBuffers(), this);
}

bool CGrCtTempoBuffer::ResizeBlock(std::uint32_t bytes)
{
    ScoreContext* context = m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
    if (context == nullptr)
        return bytes == m_dwSize;
    // The context owns the block: when it was freed or replaced behind the
    // buffer's back (Reset Tempo, another version), its block is the one.
    if (context->m_hControllerData != m_hBuffer) {
        m_hBuffer = context->m_hControllerData;
        m_pBuffer = context->m_pControllerData;
        m_dwSize = context->m_nControllerLength;
    }
    if (bytes == m_dwSize)
        return true;
    const bool resized = CGrCtBuffer::ResizeBlock(bytes);
    // Handle and pointer may have moved even when growing failed.
    context->m_hControllerData = m_hBuffer;
    context->m_pControllerData = m_pBuffer;
    context->m_nControllerLength = static_cast<std::uint16_t>(m_dwSize);
    return resized;
}

bool CGrCtTempoBuffer::HasStoredPoints() const
{
    const ScoreContext* context = m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
    return CGrCtBuffer::HasStoredPoints() ||
           (context != nullptr && context->m_hControllerData != 0);
}

bool CGrCtTempoBuffer::HoldsCurrentPoints() const
{
    const ScoreContext* context = m_pScore != nullptr ? m_pScore->GetContext() : nullptr;
    return context == nullptr ||
           (context == m_pContext && context->m_hControllerData == m_hBuffer &&
            context->m_nControllerLength == m_dwSize);
}

CGrCtBuffer* FindTempoBuffer(ScoreContext* context)
{
    if (context == nullptr)
        return nullptr;
    for (CGrCtTempoBuffer* buffer : liveBuffers())
        if (buffer->m_pScore != nullptr && buffer->m_pScore->GetContext() == context)
            return buffer;
    return nullptr;
}

int GrCtIsEnabled(ScoreContext* context)
{
    return enabledBuffer(context) != nullptr ? 1 : 0;
}

int GrCtNextTempoPoint(ScoreContext* context, int part, int first, int end, int* index,
                       std::uint32_t* dX, int* value, int* atStart)
{
    CGrCtBuffer* buffer = enabledBuffer(context);
    if (buffer == nullptr || index == nullptr || dX == nullptr || value == nullptr ||
        atStart == nullptr)
        return 0;
    return buffer->NextPoint(part, first, end, *index, *dX, *value, *atStart);
}

int GrCtRebuildStave(ScoreContext* context, std::uint8_t* stave, int part, int cursor, int first,
                     int end, int filterBit)
{
    CGrCtBuffer* buffer = enabledBuffer(context);
    if (buffer == nullptr)
        return 0;
    buffer->RebuildStaveRange(stave, part, cursor, first, end, filterBit != 0);
    return 1;
}

int GrCtRenumberMeasures(ScoreContext* context, int scorePart, int record)
{
    CGrCtBuffer* buffer = enabledBuffer(context);
    if (buffer == nullptr)
        return 0;
    buffer->RenumberMeasures(scorePart, record != 0);
    return 1;
}

int GrCtReloadUserPoints(ScoreContext* context)
{
    CGrCtBuffer* buffer = enabledBuffer(context);
    if (buffer == nullptr)
        return 0;
    buffer->ClearPoints();
    buffer->AttachDocument(buffer->m_pScore, false);
    return 1;
}
