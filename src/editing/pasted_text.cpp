#include "pasted_text.h"

std::string TextForPasting(std::string_view clipboardText)
{
    std::string kept;
    kept.reserve(clipboardText.size());
    for (std::size_t i = 0; i < clipboardText.size(); ++i) {
        const auto c = static_cast<unsigned char>(clipboardText[i]);
        if (c == '\r' || c == '\n') {
            kept += ' ';
            if (c == '\r' && i + 1 < clipboardText.size() && clipboardText[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c >= 32)
            kept += static_cast<char>(c);
    }
    return kept;
}
