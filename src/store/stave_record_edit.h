#pragma once
// CStaveRecordEdit: a change of a few records of one stave that is undone
// unless it is committed. It removes records keeping their bytes, inserts
// new ones and follows their offsets as later insertions move them; when the
// scope ends without Commit, the records it inserted go and the records it
// removed come back to their places, so a failure half-way leaves the stave
// as it was. The symbol groups rebuild their records through it.

#include "platform/rect.h"

#include <cstdint>
#include <vector>

class CObjCursor;
class IScoreHost;

class CStaveRecordEdit
{
public:
    CStaveRecordEdit(IScoreHost* score, int cursor);
    ~CStaveRecordEdit();
    CStaveRecordEdit(const CStaveRecordEdit&) = delete;
    CStaveRecordEdit& operator=(const CStaveRecordEdit&) = delete;

    // Removes the records at the offsets of the stave, keeping their bytes.
    // False, and nothing removed, when one of them is no whole record of the
    // stream or an offset is given twice; call it before any Insert.
    bool Remove(std::vector<int> offsets);
    // Inserts a record through `inserter` (CObjCursor::InsertAt, which leaves
    // the inserter on it) and follows it. Its offset, -1 on failure.
    int Insert(CObjCursor& inserter, const LRect& pageRect, std::uint32_t tag, int size);
    // The offset now of the n-th record inserted (0 first).
    int InsertedOffset(int n) const;
    // Keeps the change.
    void Commit() { m_bCommitted = true; }

private:
    struct Removed {
        int m_nOffset;
        std::vector<std::uint8_t> m_abBytes;
    };
    struct Inserted {
        int m_nOffset;
        int m_nSize;
    };
    void rollback();

    IScoreHost* m_pScore;
    int m_nCursor;
    bool m_bCommitted = false;
    // In ascending offset order.
    std::vector<Removed> m_aRemoved;
    std::vector<Inserted> m_aInserted;
};
