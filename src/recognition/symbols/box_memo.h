#pragma once
// CBoxMemo: what one recogniser worked out for a box, kept under the box
// and two numbers its work also depends on, so that the same box asked
// again gets it without the work. The whole-note recogniser cuts the
// candidates of a pass into slices, tries the neighbours of each head and
// candidates joined in pairs, and fits and measures the same boxes many
// times over (half of its fits and measures on a dense page). What is kept
// must be a function of the box and the two numbers while the page's runs
// stay as they are: the recogniser's own lifetime, one pass over a page's
// candidates.

#include "platform/rect.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

template <class Value> class CBoxMemo
{
public:
    // What was kept for `box` with `a` and `b`; null for none.
    const Value* Find(const LRect& box, int a, int b) const
    {
        const auto found = m_Kept.find(SKey{box.left, box.top, box.right, box.bottom, a, b});
        return found != m_Kept.end() ? &found->second : nullptr;
    }
    void Keep(const LRect& box, int a, int b, const Value& value)
    {
        m_Kept.emplace(SKey{box.left, box.top, box.right, box.bottom, a, b}, value);
    }

private:
    struct SKey {
        int left;
        int top;
        int right;
        int bottom;
        int a;
        int b;
        bool operator==(const SKey&) const = default;
    };
    struct SKeyHash {
        std::size_t operator()(const SKey& k) const
        {
            // FNV-1a over the six numbers.
            std::uint64_t h = 0xCBF29CE484222325ULL;
            for (const int v : {k.left, k.top, k.right, k.bottom, k.a, k.b})
                h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ULL;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };
    std::unordered_map<SKey, Value, SKeyHash> m_Kept;
};
