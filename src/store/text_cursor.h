#pragma once
// CTextCursor: the object cursor of free texts ("text", 20 bytes). The string
// lives in the stave's text table; the record holds its index at byte 16.
// Serialised form: the record, the string's 16-bit style index, the string
// and a zero byte.

#include "store/obj_cursor.h"

struct TextStyle;

class CTextCursor : public CObjCursor
{
public:
    using CObjCursor::CObjCursor;

    std::uint32_t GetTag() const override;
    int GetSize() const override;
    std::unique_ptr<CObjCursor> CreateNew() const override;
    // Pastes: the source's record with this record's own string index, then
    // the serialised string and its style; when the view cannot fit the box,
    // the box keeps its left and top and takes the source's size.
    int CopyFrom(const CObjCursor& source, const std::uint8_t* data) override;
    int Serialize(std::uint8_t* buffer) const override;
    int GetSerializedSize(const std::uint8_t* data, std::size_t available) const override;

    // Inserts a text with the string at the page rectangle; its offset or -1.
    // A text that starts left of the stave keeps its box there while its
    // anchor stays at stave x 1.
    int Insert(const LRect& pageRect, const char* text);
    // Adds, replaces or (null) removes the string; the new index, 0 after a
    // removal or a failure, and for a record that is no text or detached.
    int SetText(const char* text);
    std::uint8_t* GetTextEntry() const;
    const char* GetText() const;
    // The string's style index (with `check`: 0 when it is no style of the
    // score); 0 without a string.
    int GetTextAttr(bool check) const;
    // Stores a style of the score and returns it, else 0; without a string
    // returns `style` unchanged.
    int SetTextAttr(int style);
    TextStyle* GetTextFont() const;
    // Removes the string, then the record; Discard's result, 0 for a record
    // that is no text.
    int DeleteText();
    // Deletes the text at the page point; 0 when there is none.
    int DeleteTextAt(int x, int y);

private:
    // The current record as a 20-byte "text"; null otherwise.
    std::uint8_t* textRecord() const;
    int textIndex() const;
};
