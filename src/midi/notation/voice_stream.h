#pragma once
// CVoiceStream: a singly linked stream of conversion items with a cursor and
// the item before the cursor ("previous"). The stream owns the items it
// links: they come in as unique_ptrs, go out through Unlink, and the rest
// are deleted with the stream.
//
// The cursor rules are exact, since the steps of the conversion lean on
// them: Append leaves the cursor on the new item with previous on the former
// tail; Next steps over (and drops) notes of length 0 that have a successor;
// walking off the end leaves previous on the last item and no cursor, so
// that InsertBeforeCursor then appends.

#include "midi/notation/conv_items.h"

#include <memory>

class CVoiceStream
{
public:
    explicit CVoiceStream(int voiceIndex = 0) : voiceIndex(voiceIndex) {}
    ~CVoiceStream() { DeleteAll(); }
    CVoiceStream(const CVoiceStream&) = delete;
    CVoiceStream& operator=(const CVoiceStream&) = delete;

    // Adds the item at the end: cursor = item, previous = the former tail
    // (the item itself in an empty stream).
    void Append(std::unique_ptr<CConvItem> item);
    // Links the item before the cursor when previous is the item before it
    // or the cursor is the head (else the item is deleted and the result is
    // false); without a cursor it appends. The cursor moves to the item.
    bool InsertBeforeCursor(std::unique_ptr<CConvItem> item);
    // Whether InsertBeforeCursor would link an item now.
    bool CanInsertBeforeCursor() const
    {
        return m_pCursor == m_pHead || (m_pPrevious != nullptr && m_pPrevious->next == m_pCursor);
    }
    // Links the item after `at` (at the head for null) without touching the
    // cursor.
    void InsertAfter(CConvItem* at, std::unique_ptr<CConvItem> item);
    // Takes out the item after `at` (the head for null); null when none. A
    // cursor on it moves to its successor.
    std::unique_ptr<CConvItem> TakeAfter(CConvItem* at);
    bool HasNext() const { return m_pCursor != nullptr && m_pCursor->next != nullptr; }
    bool AtEnd() const { return m_pCursor == nullptr; }
    // Takes the cursor item out: at the head the cursor moves to the next
    // item, at the tail back to previous (previous then cleared), elsewhere
    // to the next item. Null without a cursor.
    std::unique_ptr<CConvItem> Unlink();
    // cursor = previous = head; whether the stream holds items.
    bool Rewind();
    CConvItem* Current() const { return m_pCursor; }
    CConvItem* Previous() const { return m_pPrevious; }
    CConvItem* Head() const { return m_pHead; }
    CConvItem* Tail() const { return m_pTail; }
    void SetCurrent(CConvItem* item) { m_pCursor = item; }
    void SetPrevious(CConvItem* item) { m_pPrevious = item; }
    // Unlinks the cursor item and deletes it: whether items remain when it
    // was the head, else true.
    bool DeleteAtCursor();
    // Steps the cursor on (see the header comment); false when it left the
    // stream.
    bool Next();
    // Deletes every item; the number deleted. Cursor and previous cleared.
    int DeleteAll();
    bool IsEmpty() const { return m_pHead == nullptr; }

    // Start of the last chord group given to the voice, end of the last note
    // given to it (twice), and the key range of what it took.
    int busyFrom = 0;
    int busyUntil = 0;
    int lastEnd = 0;
    int highestKey = 0;
    int lowestKey = 0;
    int voiceIndex = 0;

private:
    CConvItem* m_pCursor = nullptr;
    CConvItem* m_pHead = nullptr;
    CConvItem* m_pTail = nullptr;
    CConvItem* m_pPrevious = nullptr;
};
