// The time signatures at the start of a system's staves: each staff read
// on its own, then one decision for the system by the votes of its staves,
// the symbols tested again on every staff, and the result handed to the
// localizer staff by staff.

#include "recognition/localizers/loc_interface.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_signatures.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{

// Vote indices run 1 to 19 (the numbers and the symbol codes).
constexpr int kVoteSlots = 20;
// How far the symbol's re-test widens the union of the slot-8 rects (units).
constexpr int kSymbolWiden = 2;

using Votes = std::array<int, kVoteSlots>;

// The index from 1 to 19 with the most votes, the later winning ties.
int Winner(const Votes& votes)
{
    int best = 1;
    for (int i = 1; i < kVoteSlots; ++i)
        if (votes[static_cast<std::size_t>(i)] >= votes[static_cast<std::size_t>(best)])
            best = i;
    return best;
}

// A number winner of 8 or 9 gives way to 3 with as many votes.
int NumberWinner(const Votes& votes)
{
    const int w = Winner(votes);
    if ((w == 8 || w == 9) && votes[3] == votes[static_cast<std::size_t>(w)])
        return 3;
    return w;
}

// Slot 8 as the zero-width marker at the end of the staff's signatures.
void MarkNoTime(SignatureRects& rects, int keyCount)
{
    SRect& slot = rects.m_Slots[kSignatureTimeSlot];
    const SRect& last = rects.m_Slots[keyCount];
    const int x = keyCount > 0 ? last.right : -rects.m_Slots[kSignatureClefSlot].right;
    SetSRect(slot, x, last.top, x, last.bottom);
}

int KeyCount(int keyCode)
{
    const int k = keyCode & 0xFF;
    return k > 7 ? 0 : k;
}

} // namespace

int DecideSystemTime(std::span<const int> codes)
{
    Votes symbols{};
    Votes numerators{};
    Votes denominators{};
    for (int code : codes) {
        if (code > 255) {
            const int n = code >> 8;
            const int d = code & 0xFF;
            if (n < kVoteSlots)
                ++numerators[static_cast<std::size_t>(n)];
            if (d < kVoteSlots)
                ++denominators[static_cast<std::size_t>(d)];
        } else if (code >= 0 && code < kVoteSlots) {
            ++symbols[static_cast<std::size_t>(code)];
        }
    }
    const int symbol = Winner(symbols);
    const int numerator = NumberWinner(numerators);
    const int denominator = NumberWinner(denominators);
    const int symbolVotes = symbols[static_cast<std::size_t>(symbol)];
    const int numeratorVotes = numerators[static_cast<std::size_t>(numerator)];
    const int denominatorVotes = denominators[static_cast<std::size_t>(denominator)];
    const int n = static_cast<int>(codes.size());
    if (symbolVotes > numeratorVotes || symbolVotes > denominatorVotes)
        return symbolVotes >= 1 && symbolVotes >= (n + 1) / 2 ? symbol : 0;
    if (numeratorVotes > 0 && denominatorVotes > 0) {
        const int sum = numeratorVotes + denominatorVotes;
        const int needed = std::min(std::max(n, 1), 2);
        if (numerator == 8 ? sum > needed : sum >= needed)
            return TimeCode(numerator, denominator);
    }
    return 0;
}

int RecognizeSystemTimeSignatures(CRecognitionPage& page, CLocalizer& localizer,
                                  const SystemSignatures& system, const SignWorkBuffers& lists)
{
    PageStaffTable& table = *page.StaffTable();
    const int n = static_cast<int>(system.rects.size());
    std::vector<int> codes(static_cast<std::size_t>(n));
    const auto staffOf = [&](int t) -> StaffRecord& { return table.Staves[system.firstStaff + t]; };

    // 1. Each staff on its own, from its last key accidental or its clef.
    for (int t = 0; t < n; ++t) {
        SignatureRects& rects = system.rects[static_cast<std::size_t>(t)];
        const int k = KeyCount(system.keyCodes[static_cast<std::size_t>(t)]);
        SetCurrentStaff(table, system.firstStaff + t);
        rects.m_Slots[kSignatureTimeSlot] = rects.m_Slots[k];
        const int code = RecognizeTimeSignature(page, rects.m_Slots[kSignatureTimeSlot],
                                                lists.m_Projection, staffOf(t));
        codes[static_cast<std::size_t>(t)] = code;
        if (code == 0)
            rects.m_Slots[kSignatureTimeSlot] = rects.m_Slots[k];
    }

    // 2, 3. The system's decision.
    const int decided = DecideSystemTime(codes);

    // 4. A symbol is tested again on every staff across the union of its
    // rects.
    if (decided == kCutTime || decided == kCommonTime) {
        int spanLeft = 32767;
        int spanRight = -32768;
        for (int t = 0; t < n; ++t) {
            if (codes[static_cast<std::size_t>(t)] == 0)
                continue;
            const SRect& r = system.rects[static_cast<std::size_t>(t)].m_Slots[kSignatureTimeSlot];
            spanLeft = std::min<int>(spanLeft, r.left);
            spanRight = std::max<int>(spanRight, r.right);
        }
        const int widen = kSymbolWiden * page.RecUnit();
        for (int t = 0; t < n; ++t) {
            // The staff's lines where the symbol stands, as the staff's own
            // scan read them: on a sloped scan the lines at the staff's start
            // lie a space or more off at the symbol, and its white top and
            // bottom spaces would be looked for on the lines.
            SetCurrentStaff(table, system.firstStaff + t);
            StaffBreakpoint b{(spanLeft + spanRight) / 2, {}};
            if (GetCurStaffLinesAt(page, b) == 0)
                b = staffOf(t).Breaks[0];
            SRect test{};
            SetSRect(test, spanLeft - widen, b.y[0] - widen, spanRight + widen, b.y[4] + widen);
            const int(&lines)[5] = b.y;
            const int passes = decided == kCutTime
                                   ? IsCutTimeSymbol(page, test, lines, lists.m_Projection)
                                   : IsCommonTimeSymbol(page, test, lines, lists.m_Projection);
            if (passes == 0)
                codes[static_cast<std::size_t>(t)] = 0;
        }
    }

    // 5. Too few staves show it: none, with the markers.
    const int shown =
        static_cast<int>(std::count_if(codes.begin(), codes.end(), [](int c) { return c != 0; }));
    if (decided == 0 || 4 * shown < n) {
        for (int t = 0; t < n; ++t) {
            MarkNoTime(system.rects[static_cast<std::size_t>(t)],
                       KeyCount(system.keyCodes[static_cast<std::size_t>(t)]));
            system.timeCodes[static_cast<std::size_t>(t)] = 0;
        }
        return 1;
    }
    int firstShown = 0;
    while (codes[static_cast<std::size_t>(firstShown)] == 0)
        ++firstShown;
    const SRect shared =
        system.rects[static_cast<std::size_t>(firstShown)].m_Slots[kSignatureTimeSlot];
    const bool symbol = decided < 256;
    for (int t = 0; t < n; ++t) {
        SRect& slot = system.rects[static_cast<std::size_t>(t)].m_Slots[kSignatureTimeSlot];
        if (codes[static_cast<std::size_t>(t)] == 0)
            slot = shared;
        system.timeCodes[static_cast<std::size_t>(t)] = decided;
        LocAddTimeSignature(localizer, t == 0 ? 1 : 0, system.firstStaff + t, &slot,
                            symbol ? 0 : decided >> 8, symbol ? decided : decided & 0xFF);
    }
    return 1;
}
