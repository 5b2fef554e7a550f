#pragma once
// The clipboard as the text editor uses it: plain text, in the single-byte
// Windows-1252 of the score's texts.

#include <optional>
#include <string>
#include <string_view>

class ITextClipboard
{
public:
    virtual ~ITextClipboard() = default;
    // Replaces the clipboard's contents by the text; false when the clipboard
    // cannot take it.
    virtual bool SetText(std::string_view text) = 0;
    // The clipboard's text; characters Windows-1252 lacks are '?'. Nothing
    // when the clipboard holds no text.
    virtual std::optional<std::string> GetText() const = 0;
};
