// The accidentals of a chord's heads, in rounds: each head without one is
// searched with the three recognisers; two heads that found the same sign
// leave it to the better find and the other searches further left, as does
// a head whose flat is part of another head's sharp or natural; heads
// near a head searched in vain, or near one with an accidental, start
// their next search no further right than it.

#include "recognition/symbols/accidental_search.h"

#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/accidental_profiles.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// Two finds overlapping by more than 500 per mille are one sign.
constexpr int kSameSignPermille = 500;
// Neighbours: at most 2 places apart in the chord, at most 5 position
// codes apart.
constexpr int kNeighbourPlaces = 2;
constexpr int kNeighbourCodes = 5;
// A second flat or a sharp or natural counts as one sign with a flat when
// it ends no further left of the flat than a quarter of the flat's width.
constexpr int kSecondSignShift = 2;

struct HeadSearch {
    AccidentalHead head;
    AccidentalWork work;
    bool Has() const { return work.chosen.score > 0; }
};

AccidentalFind Find(const SRect& rect, int code, int y, int score)
{
    return AccidentalFind{rect, static_cast<std::int16_t>(code), static_cast<std::int16_t>(y),
                          static_cast<std::int16_t>(score)};
}

SRect United(const SRect& a, const SRect& b)
{
    SRect u = a;
    UnionSRect(u, a, b);
    return u;
}

// A flat found: a second one just left of it makes a double flat; a sharp
// or natural just left of it stays a flat with the mean score. With
// neither, the search start goes back.
void SearchLeftOfFlat(const CRecognitionPage& page, HeadSearch& s, int y, int h, const StaffRecord& staff)
{
    AccidentalFind& flat = s.work.flat;
    const int reach = (flat.rect.right - flat.rect.left) >> kSecondSignShift;
    const int saved = s.head.left;
    s.head.left = flat.rect.left - 1;
    SRect second{};
    int score = RecognizeFlat(page, s.head, y, h, second, staff, true);
    if (score > 0 && flat.rect.left - second.right <= reach) {
        s.work.second = Find(second, kAccFlat, y, score);
        flat = Find(United(flat.rect, second), kAccDoubleFlat, y, std::max<int>(flat.score, score));
        return;
    }
    int code = 0;
    score = RecognizeSharpOrNatural(page, s.head, y, h, second, code, staff);
    if (score > 0 && flat.rect.left - second.right <= reach) {
        s.work.second = Find(second, code, y, score);
        flat = Find(United(flat.rect, second), kAccFlat, y, (flat.score + score) / 2);
        return;
    }
    s.head.left = saved;
}

// Searches one head; true when it chose an accidental.
bool SearchHead(const CRecognitionPage& page, HeadSearch& s, int h, const StaffRecord& staff)
{
    const int y = (s.head.top + s.head.bottom) / 2;
    s.work = AccidentalWork{};
    SRect box{};
    int score = RecognizeDoubleSharp(page, s.head, y, h, box);
    if (score > 0)
        s.work.doubleSharp = Find(box, kAccDoubleSharp, y, score);
    int code = 0;
    score = RecognizeSharpOrNatural(page, s.head, y, h, box, code, staff);
    if (score > 0)
        s.work.chosen = Find(box, code, y, score);
    score = RecognizeFlat(page, s.head, y, h, box, staff);
    if (score > 0) {
        s.work.flat = Find(box, kAccFlat, y, score);
        SearchLeftOfFlat(page, s, y, h, staff);
    }
    PickAccidental(page, s.work);
    return s.Has();
}

int ColumnPeak(const CRecognitionPage& page, const SRect& r)
{
    return ColumnProfile(page, r.left, r.top, r.right, r.bottom).max;
}

// Two heads that found one sign: the better find keeps it.
void SettleShared(const CRecognitionPage& page, std::span<HeadSearch> heads)
{
    const int n = static_cast<int>(heads.size());
    for (int i = 0; i < n; ++i) {
        bool lost = false;
        SRect dropped{};
        for (int j = i + 1; j < n; ++j) {
            HeadSearch& a = heads[static_cast<std::size_t>(i)];
            HeadSearch& b = heads[static_cast<std::size_t>(j)];
            if (!b.Has())
                continue;
            if (lost) {
                if (OverlapPermille(dropped, b.work.chosen.rect) > kSameSignPermille)
                    a.head.left = b.work.chosen.rect.left;
                continue;
            }
            if (!a.Has() || OverlapPermille(a.work.chosen.rect, b.work.chosen.rect) <= kSameSignPermille)
                continue;
            bool bLoses = b.work.chosen.score < a.work.chosen.score;
            if (b.work.chosen.score == a.work.chosen.score)
                bLoses = ColumnPeak(page, b.work.chosen.rect) < ColumnPeak(page, a.work.chosen.rect);
            HeadSearch& loser = bLoses ? b : a;
            const HeadSearch& winner = bLoses ? a : b;
            loser.work.chosen.score = 0;
            loser.head.left = winner.work.chosen.rect.left;
            if (!bLoses) {
                lost = true;
                dropped = a.work.chosen.rect;
            }
        }
    }
}

// A flat one head found whose stem is a stroke of the sharp or natural
// another head of the chord found: the lower part of that sign (a thin
// natural's right stroke and lower bar, beside the rim of the head under
// it), not a sign of its own. The head searches on left of the sign.
void DropFlatsOfOtherSigns(std::span<HeadSearch> heads)
{
    for (HeadSearch& flat : heads) {
        if (!flat.Has() || flat.work.chosen.code != kAccFlat)
            continue;
        const SRect& f = flat.work.chosen.rect;
        for (const HeadSearch& other : heads) {
            const AccidentalFind& sign = other.work.chosen;
            if (&other == &flat || !other.Has() || (sign.code != kAccSharp && sign.code != kAccNatural))
                continue;
            const bool meet = f.top < sign.rect.bottom && sign.rect.top < f.bottom;
            if (meet && f.left >= sign.rect.left && f.left < sign.rect.right) {
                flat.work.chosen.score = 0;
                flat.head.left = sign.rect.left;
                break;
            }
        }
    }
}

bool Neighbours(const HeadSearch& a, const HeadSearch& b, int i, int j)
{
    return i != j && std::abs(i - j) <= kNeighbourPlaces && std::abs(a.head.pos - b.head.pos) <= kNeighbourCodes;
}

// Heads near a head without an accidental start no further right than it;
// heads near one with an accidental start left of that accidental.
void AlignSearchStarts(std::span<HeadSearch> heads)
{
    const int n = static_cast<int>(heads.size());
    for (int i = 0; i < n; ++i) {
        const HeadSearch& a = heads[static_cast<std::size_t>(i)];
        if (a.Has())
            continue;
        for (int j = 0; j < n; ++j) {
            HeadSearch& b = heads[static_cast<std::size_t>(j)];
            if (!b.Has() && Neighbours(a, b, i, j) && b.head.left > a.head.left)
                b.head.left = a.head.left;
        }
    }
    for (int i = 0; i < n; ++i) {
        const HeadSearch& a = heads[static_cast<std::size_t>(i)];
        if (!a.Has())
            continue;
        const int start = a.work.chosen.rect.left - 1;
        for (int j = 0; j < n; ++j) {
            HeadSearch& b = heads[static_cast<std::size_t>(j)];
            if (!b.Has() && Neighbours(a, b, i, j) && b.head.left > start)
                b.head.left = start;
        }
    }
}

} // namespace

int StaffHeightAtStart(const StaffRecord& staff)
{
    return staff.Breaks[0].y[kStaffLineCount - 1] - staff.Breaks[0].y[0];
}

BarlineRows BarlineTestRows(int y, int lineTop, int lineBottom)
{
    if (y >= lineTop && y <= lineBottom)
        return {lineTop, lineBottom + 1};
    const int half = (lineBottom - lineTop) / 2;
    return {y - half, y + half + 1};
}

int FindAccidentalsForHeads(const CRecognitionPage& page, std::span<SRect> rects, std::span<const int> positions,
                            std::span<int> codes, const StaffRecord& staff)
{
    const int n = std::min({static_cast<int>(rects.size()), static_cast<int>(positions.size()),
                            static_cast<int>(codes.size()), kMostAccidentalHeads});
    std::array<HeadSearch, kMostAccidentalHeads> searches{};
    const std::span<HeadSearch> heads(searches.data(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const SRect& r = rects[static_cast<std::size_t>(i)];
        heads[static_cast<std::size_t>(i)].head = AccidentalHead{r.left, r.top, r.bottom, positions[static_cast<std::size_t>(i)]};
    }
    const int h = StaffHeightAtStart(staff);
    for (bool chose = true; chose;) {
        chose = false;
        for (HeadSearch& s : heads)
            if (!s.Has() && SearchHead(page, s, h, staff))
                chose = true;
        SettleShared(page, heads);
        DropFlatsOfOtherSigns(heads);
        AlignSearchStarts(heads);
    }
    int any = 0;
    for (int i = 0; i < n; ++i) {
        const HeadSearch& s = heads[static_cast<std::size_t>(i)];
        codes[static_cast<std::size_t>(i)] = s.Has() ? s.work.chosen.code : 0;
        if (s.Has()) {
            rects[static_cast<std::size_t>(i)] = s.work.chosen.rect;
            any = 1;
        }
    }
    return any;
}
