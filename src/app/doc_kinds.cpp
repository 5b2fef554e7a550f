#include "app/doc_kinds.h"

#include <array>

namespace
{

struct ExtensionKind {
    std::string_view extension;
    int kind;
};

// Searched in this order.
constexpr std::array<ExtensionKind, 3> kExtensionKinds = {{
    {"vov", kDocKindScore},
    {"rmi", kDocKindMidi},
    {"mid", kDocKindMidi},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

} // namespace

std::string ExtensionOfPath(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string{path.substr(dot + 1)};
}

int DocKindOfPath(std::string_view path)
{
    const std::string extension = ExtensionOfPath(path);
    for (const ExtensionKind& row : kExtensionKinds) {
        if (equalsIgnoringCase(extension, row.extension))
            return row.kind;
    }
    return kDocKindImage;
}
