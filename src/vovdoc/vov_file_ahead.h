#pragma once
// A score file's bytes ahead of its position, taken record after record
// while the file stays where it was; the file moves past everything taken
// at once, when Settle is called. Looking ahead a few kilobytes at a time
// spares a stave's records a look-ahead and two moves of the file each.
//
// Nothing may read the file while bytes are taken and not settled: the
// file's position (which its errors give) is still that of the first
// record taken, and reading would make the bytes seen invalid.

#include "vovdoc/vov_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

class CFileAhead
{
public:
    // Bytes looked at ahead of the file's position at a time: many records,
    // while the window's refill has few bytes to move to its front.
    static constexpr std::size_t kViewBytes = std::size_t{16} << 10;

    explicit CFileAhead(CVovFile& file) : m_file(file) {}

    // The bytes from where the records taken end: at least `least` of them,
    // fewer only where the file ends. Valid until the next Settle.
    std::span<const std::uint8_t> Bytes(std::size_t least)
    {
        if (m_view.size() - m_nTaken < least && !m_bToEnd)
            lookAgain(least);
        return m_view.subspan(m_nTaken);
    }
    // Marks `count` more of Bytes() as read.
    void Take(std::size_t count) { m_nTaken += count; }
    // Moves the file past the bytes taken; what was seen of it goes.
    void Settle()
    {
        if (m_nTaken > 0)
            m_file.Skip(m_nTaken, "record");
        m_view = {};
        m_nTaken = 0;
        m_bToEnd = false;
    }

private:
    void lookAgain(std::size_t least)
    {
        Settle();
        const std::size_t wanted = std::max(least, kViewBytes);
        m_view = m_file.Peek(wanted);
        m_bToEnd = m_view.size() < wanted;
    }

    CVovFile& m_file;
    std::span<const std::uint8_t> m_view;
    std::size_t m_nTaken = 0;
    // Whether the view reaches the file's end.
    bool m_bToEnd = false;
};
