/*
 * Edits a singly linked list through a cursor, keeping head, tail, cursor and previous in step.
 * Items have no back link, so edits at the cursor depend on previous, while InsertAfter and
 * TakeAfter work from an item the caller names. An item is released from its unique_ptr on entry,
 * and on removal its next is cleared before it is wrapped again.
 */
#include "midi/notation/voice_stream.h"

void CVoiceStream::Append(std::unique_ptr<CConvItem> owned)
{
    CConvItem* item = owned.release();
    item->next = nullptr;
    m_pCursor = item;
    if (m_pTail != nullptr) {
        m_pPrevious = m_pTail;
        m_pTail->next = item;
    } else {
        m_pPrevious = item;
        m_pHead = item;
    }
    m_pTail = item;
}

bool CVoiceStream::InsertBeforeCursor(std::unique_ptr<CConvItem> owned)
{
    if (!CanInsertBeforeCursor())
        return false;
    if (m_pCursor == nullptr) {
        Append(std::move(owned));
        return true;
    }
    CConvItem* item = owned.release();
    item->next = m_pCursor;
    // Here previous is known to be linked to the cursor, because the check above passed and the
    // cursor is not the head.
    if (m_pCursor == m_pHead)
        m_pHead = item;
    else
        m_pPrevious->next = item;
    m_pCursor = item;
    return true;
}

void CVoiceStream::InsertAfter(CConvItem* at, std::unique_ptr<CConvItem> owned)
{
    CConvItem* item = owned.release();
    if (at == nullptr) {
        item->next = m_pHead;
        m_pHead = item;
    } else {
        item->next = at->next;
        at->next = item;
    }
    // Covers an insert behind the old tail as well as one into an empty stream.
    if (item->next == nullptr)
        m_pTail = item;
}

std::unique_ptr<CConvItem> CVoiceStream::TakeAfter(CConvItem* at)
{
    CConvItem* item = at == nullptr ? m_pHead : at->next;
    if (item == nullptr)
        return nullptr;
    if (at == nullptr)
        m_pHead = item->next;
    else
        at->next = item->next;
    // When the only item is taken from the head, `at` is null, so the tail becomes null as well.
    if (m_pTail == item)
        m_pTail = at;
    if (m_pPrevious == item)
        m_pPrevious = at;
    if (m_pCursor == item)
        m_pCursor = item->next;
    item->next = nullptr;
    return std::unique_ptr<CConvItem>(item);
}

std::unique_ptr<CConvItem> CVoiceStream::Unlink()
{
    CConvItem* item = m_pCursor;
    if (item == nullptr)
        return nullptr;
    if (item == m_pHead) {
        m_pHead = m_pCursor = item->next;
        if (m_pTail == item)
            m_pTail = nullptr;
        m_pPrevious = nullptr;
    } else if (item == m_pTail) {
        // With A, B, C and the cursor on C, this leaves B as tail and cursor with previous
        // cleared, so InsertBeforeCursor then refuses until previous is set up again.
        m_pTail = m_pCursor = m_pPrevious;
        if (m_pPrevious != nullptr)
            m_pPrevious->next = nullptr;
        m_pPrevious = nullptr;
    } else {
        if (m_pPrevious != nullptr)
            m_pPrevious->next = item->next;
        m_pCursor = item->next;
    }
    item->next = nullptr;
    return std::unique_ptr<CConvItem>(item);
}

bool CVoiceStream::Rewind()
{
    m_pCursor = m_pPrevious = m_pHead;
    return m_pHead != nullptr;
}

bool CVoiceStream::DeleteAtCursor()
{
    // Read before Unlink, which moves both cursor and head.
    const bool atHead = m_pCursor == m_pHead;
    Unlink();
    return atHead ? m_pHead != nullptr : true;
}

bool CVoiceStream::Next()
{
    if (m_pCursor != nullptr && m_pCursor->next != nullptr) {
        if (m_pCursor->IsNote() && m_pCursor->GetLength() == 0) {
            // The returned pointer is dropped at once, which deletes the note. Since a successor
            // exists, Unlink puts the cursor on it and does not step back.
            Unlink();
            return m_pCursor != nullptr;
        }
        m_pPrevious = m_pCursor;
        m_pCursor = m_pCursor->next;
        return true;
    }
    m_pPrevious = m_pCursor;
    m_pCursor = nullptr;
    return false;
}

int CVoiceStream::DeleteAll()
{
    int count = 0;
    CConvItem* item = m_pHead;
    while (item != nullptr) {
        CConvItem* next = item->next;
        delete item;
        item = next;
        ++count;
    }
    m_pHead = m_pTail = m_pCursor = m_pPrevious = nullptr;
    return count;
}
