/*
 * Handles text objects whose record holds an index into the stave's text table, where the string
 * and its style are kept. Index 0 means no string, and a detached cursor does not use the table,
 * so the getters then return null or 0. SetText and Insert put the string into the table and store
 * its index in the record; DeleteText removes the entry and then the record. Serialize writes the
 * record, a two-byte style and the zero-terminated string, the layout that CopyFrom reads and
 * GetSerializedSize measures.
 */
#include "text_cursor.h"

#include "native_bytes.h"
#include "records/mark_records.h"
#include "score_host.h"
#include "text_table.h"

#include <cstring>

std::uint32_t CTextCursor::GetTag() const
{
    return ObjTag("text");
}

int CTextCursor::GetSize() const
{
    return sizeof(TextRecord);
}

std::unique_ptr<CObjCursor> CTextCursor::CreateNew() const
{
    return std::make_unique<CTextCursor>();
}

std::uint8_t* CTextCursor::textRecord() const
{
    return GetObjectOf(ObjTag("text"), sizeof(TextRecord));
}

int CTextCursor::textIndex() const
{
    const std::uint8_t* record = textRecord();
    return record != nullptr ? reinterpret_cast<const TextRecord*>(record)->m_nText : 0;
}

// ---- The string ---------------------------------------------------------------------------

int CTextCursor::SetText(const char* text)
{
    auto* record = reinterpret_cast<TextRecord*>(textRecord());
    if (record == nullptr || IsDetached())
        return 0;
    CStaveTextTable table(m_pScore, m_nCursor);
    int index = 0;
    if (text == nullptr) {
        // With a null text the index stays 0, so the record no longer refers to the entry removed
        // here.
        if (record->m_nText > 0)
            table.RemoveEntry(record->m_nText);
    } else {
        // The old index goes in and the returned one is stored below, since the entry need not
        // keep its number.
        index = table.PutEntry(record->m_nText, text);
    }
    // Adding may have grown the block: find the record again.
    record = reinterpret_cast<TextRecord*>(textRecord());
    record->m_nText = static_cast<std::int16_t>(index);
    return index;
}

std::uint8_t* CTextCursor::GetTextEntry() const
{
    const int index = textIndex();
    return index > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetEntry(index)
                                      : nullptr;
}

const char* CTextCursor::GetText() const
{
    const int index = textIndex();
    return index > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetString(index)
                                      : nullptr;
}

int CTextCursor::GetTextAttr(bool check) const
{
    const int index = textIndex();
    return index > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetStyle(index, check)
                                      : 0;
}

int CTextCursor::SetTextAttr(int style)
{
    // Without an entry there is nothing to style, and the requested style is handed back as it
    // came.
    if (GetTextEntry() == nullptr)
        return style;
    return CStaveTextTable(m_pScore, m_nCursor).SetStyle(textIndex(), style);
}

TextStyle* CTextCursor::GetTextFont() const
{
    const int index = textIndex();
    return index > 0 && !IsDetached() ? CStaveTextTable(m_pScore, m_nCursor).GetStyleRecord(index)
                                      : nullptr;
}

int CTextCursor::DeleteText()
{
    if (textRecord() == nullptr)
        return 0;
    // The entry has to go first, because its index is known only from the record that Discard
    // gives up.
    if (!IsDetached() && textIndex() > 0)
        CStaveTextTable(m_pScore, m_nCursor).RemoveEntry(textIndex());
    return Discard();
}

int CTextCursor::DeleteTextAt(int x, int y)
{
    // The search works in stave coordinates and, on a hit, leaves this cursor on the text that
    // DeleteText then removes.
    const SPoint point = PageToStave(x, y);
    if (CObjCursor::FindAt(point.x, point.y, GetTag()) < 0)
        return 0;
    return DeleteText();
}

// ---- Insertion -------------------------------------------------------------------------------

int CTextCursor::Insert(const LRect& pageRect, const char* text)
{
    LRect rect = pageRect;
    const int x = PageToStave(rect.left, rect.top).x;
    const int shift = 1 - x;
    // The shift is later stored in the 16-bit anchor field, so a larger one is refused before
    // anything is inserted.
    if (shift > 32767)
        return -1;
    // The record sorts by its anchor, which must lie on the stave.
    if (x < 0)
        rect.Offset(shift, 0);
    if (InsertAt(rect, GetTag(), GetSize()) <= 0)
        return m_nPos;
    const int moved = m_pScore->SortObjectIntoRow(m_nCursor, m_nPos);
    // When the record moves towards the end, the gap it leaves closes and the target slides back
    // by its size. If the size were 40, a move from 100 to 300 would leave the record at 260.
    if (moved > 0)
        m_nPos = m_nPos < moved ? moved - GetSize() : moved;
    const int index = text != nullptr ? CStaveTextTable(m_pScore, m_nCursor).AddEntry(text) : 0;
    auto* record = reinterpret_cast<TextRecord*>(textRecord());
    if (record == nullptr)
        return m_nPos;
    record->m_nText = static_cast<std::int16_t>(index);
    record->m_wFlags = 0;
    // This undoes the shift on the box and records it as the anchor offset. With x = -5 the shift
    // is 6: the record was inserted 6 to the right, the box goes back by 6 and the anchor stays on
    // the stave.
    if (x < 0) {
        OffsetSRect(record->m_Header.m_rcBox, -shift, 0);
        record->m_Header.m_nAnchorDx = static_cast<std::int16_t>(shift);
    }
    return m_nPos;
}

// ---- Copying and serialising ---------------------------------------------------------------

int CTextCursor::CopyFrom(const CObjCursor& source, const std::uint8_t* data)
{
    if (!IsBound() || data == nullptr)
        return GetSize();
    const char* string = reinterpret_cast<const char*>(data + GetSize() + 2);
    // The 3 covers the two style bytes and the terminating zero, so a string of 3 characters adds
    // 6 to the record size. The string must be terminated, as strlen has no limit here.
    const int length = GetSize() + static_cast<int>(std::strlen(string)) + 3;
    auto* record = reinterpret_cast<TextRecord*>(textRecord());
    const auto* from = reinterpret_cast<const TextRecord*>(source.GetObject());
    if (record == nullptr || IsDetached())
        return length;
    LRect fromBox;
    if (from != nullptr) {
        fromBox = ToLRect(from->m_Header.m_rcBox);
        // The source's index names the source's string. Keeping the own index makes SetText
        // replace this record's entry and not the other one's.
        const std::int16_t own = record->m_nText;
        std::memcpy(record, from, sizeof(TextRecord));
        record->m_nText = own;
    }
    SetText(string);
    // The style belongs to the string, so it is set once the string is in.
    SetTextAttr(ReadNative<std::int16_t>(data + GetSize()));
    // SetText may have moved the block, so the source pointer is only tested for null here and its
    // box was saved earlier. If the fit gives -1, the box takes the source's width and height.
    if (from != nullptr && m_pScore->FitTextBox(m_nCursor, m_nPos) == -1) {
        LRect box;
        GetBounds(box);
        SetBounds({box.left, box.top, box.left + fromBox.Width(), box.top + fromBox.Height()}, 0);
    }
    return length;
}

int CTextCursor::Serialize(std::uint8_t* buffer) const
{
    const char* text = GetText();
    const int n = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    const int length = GetSize() + 2 + n + 1;
    // A null buffer only asks for the length, so a caller can size the buffer first.
    if (buffer == nullptr)
        return length;
    CObjCursor::Serialize(buffer);
    const auto style = static_cast<std::uint16_t>(GetTextAttr(false));
    std::memcpy(buffer + GetSize(), &style, 2);
    if (n > 0)
        std::memcpy(buffer + GetSize() + 2, text, n);
    // The zero is written even without a string, so the smallest result is the record size plus 3.
    buffer[GetSize() + 2 + n] = 0;
    return length;
}

int CTextCursor::GetSerializedSize(const std::uint8_t* data, std::size_t available) const
{
    if (data == nullptr)
        return GetSize();
    const std::size_t fixed = static_cast<std::size_t>(GetSize()) + 2;
    // At least one byte must follow the style, since even an empty string has its terminator.
    if (available <= fixed)
        return -1;
    // The search stops at the available bytes, so an unterminated string gives -1. A zero at
    // offset 45 gives a size of 46.
    const void* zero = std::memchr(data + fixed, 0, available - fixed);
    if (zero == nullptr)
        return -1;
    return static_cast<int>(static_cast<const std::uint8_t*>(zero) - data) + 1;
}
