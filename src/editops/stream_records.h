#pragma once
// Stepping through the records of one stave block by their size bytes,
// without ever reading past the stream's used bytes. Shared by the
// selection, clipboard and deletion code of this folder.

#include "store/records/record_view.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

#include <cstdint>

// The record at `offset` when its header and its whole size lie within the
// used bytes and its size byte is at least a header's; null otherwise.
inline std::uint8_t* StreamRecordAt(std::uint8_t* staveBlock, int offset)
{
    const StaveHeader* header = StaveHeaderOf(staveBlock);
    if (offset < 0 || offset + 8 > header->m_nUsed)
        return nullptr;
    std::uint8_t* record = StaveStreamOf(staveBlock) + offset;
    const int size = RecordSizeOf(record);
    return size >= 8 && offset + size <= header->m_nUsed ? record : nullptr;
}

inline const std::uint8_t* StreamRecordAt(const std::uint8_t* staveBlock, int offset)
{
    return StreamRecordAt(const_cast<std::uint8_t*>(staveBlock), offset);
}

// Calls visit(offset, record) for every whole record from `from` up to and
// including the stave-end offset; stops early when visit returns false or a
// record is cut off.
template <typename Visit>
void ForEachStreamRecord(std::uint8_t* staveBlock, int from, Visit visit)
{
    const int last = StaveHeaderOf(staveBlock)->m_nLastObject;
    for (int offset = from; offset <= last;) {
        std::uint8_t* record = StreamRecordAt(staveBlock, offset);
        if (record == nullptr || !visit(offset, record))
            return;
        offset += RecordSizeOf(record);
    }
}

// The same over a block only read: visit(offset, record) gets const records.
template <typename Visit>
void ForEachStreamRecord(const std::uint8_t* staveBlock, int from, Visit visit)
{
    ForEachStreamRecord(const_cast<std::uint8_t*>(staveBlock), from,
                        [&](int offset, const std::uint8_t* record) { return visit(offset, record); });
}

inline bool IsRecordMarked(const std::uint8_t* record)
{
    return (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}
