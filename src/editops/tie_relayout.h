#pragma once
// The ties met by a walk over cursor 0's stave that respaces it: each tie
// start remembers its note's anchor, and the end of a remembered tie asks the
// score's host to lay the tie out again between the two anchors.

#include "store/score_tree.h"
#include "store/srect.h"

#include <array>
#include <cstdint>

// At most this many starts are remembered; once full, the last slot takes
// each new one.
inline constexpr int kRememberedStarts = 50;

template <class Start> class BoundedStartList
{
public:
    void Add(const Start& start)
    {
        if (m_nCount < kRememberedStarts)
            ++m_nCount;
        m_aStarts[static_cast<std::size_t>(m_nCount - 1)] = start;
    }
    // The first start with the id; null when none.
    const Start* Find(int id) const
    {
        for (int i = 0; i < m_nCount; ++i)
            if (m_aStarts[static_cast<std::size_t>(i)].id == id)
                return &m_aStarts[static_cast<std::size_t>(i)];
        return nullptr;
    }

private:
    std::array<Start, kRememberedStarts> m_aStarts{};
    int m_nCount = 0;
};

class CTieRelayout
{
public:
    explicit CTieRelayout(ScoreContext* context) : m_pContext(context) {}

    // A "tieb" at the offset, after the stem and note it leaves from.
    void Start(int offset, const std::uint8_t* record, int stem, int note);
    // A "tie-" at the offset, after the stem and note it arrives at: true
    // when its start was remembered and the tie was handed to the host.
    bool End(int offset, const std::uint8_t* record, int stem, int note);

private:
    struct TieStart {
        int id = 0;
        int offset = 0;
        SPoint point{0, 0};
    };
    ScoreContext* m_pContext;
    BoundedStartList<TieStart> m_Starts;
};
