/*
 * Holds the editable state of one stem's playback settings and beam side between loading and OK.
 * LoadFromStem copies the stem's bytes and builds the tabs, which the caller then edits. Accept
 * turns the tabs back into bytes, and has to run before StoreToStem or ApplyToAllStems, which
 * write those bytes and don't read the tabs. Defaults go straight into the shared g_VovDocBlock.
 */
#include "dialogs/stem_prop_dlg.h"

#include "platform/vov_document_block.h"

#include <algorithm>

namespace
{

// The staccato, tenuto and accent masks share out the eight bits of m_bArticulations; the fermata
// mask belongs to m_bFermataBowing.
constexpr std::uint8_t kStaccatoBits = 0xC0;
constexpr std::uint8_t kTenutoBits = 0x30;
constexpr std::uint8_t kAccentBits = 0x0F;
constexpr std::uint8_t kFermataBits = 0x03;
constexpr std::uint8_t kDontUseBit = 0x80;
constexpr std::uint8_t kAmountMask = 0x7F;
// Tenuto and accents store their percentage less this.
constexpr int kPercentBase = 100;
// The defaults' first byte in the "VOVDocument" block, staccato first.
constexpr std::size_t kFirstDefaultByte = 104;

// The limits are in the units shown to the user, while bFactory is in stored form: tenuto's 25
// stands for 125 percent, within 105 to 150.
struct KindRange {
    int nMinimum;
    int nMaximum;
    // Built-in default byte.
    std::uint8_t bFactory;
    bool bOverHundred;
};

// Indexed by StemPropKind, so the rows have to keep that order. The beam row supplies nothing but
// its tab's limits.
constexpr std::array<KindRange, kStemPropKinds> kRanges = {{
    {25, 90, 72, false},
    {105, 150, 25, true},
    {25, 90, 50, false},
    {110, 200, 25, true},
    {0, 10, 0, false},
}};

const KindRange& rangeOf(int kind)
{
    return kRanges.at(static_cast<std::size_t>(kind));
}

// Tenuto byte 0x99 has bit 7 set and amount 25, so it shows 125. An amount outside the range is
// clamped: tenuto byte 0 shows 105, and Accept then stores 5 even if the user changed nothing.
int shownValue(int kind, std::uint8_t setting)
{
    const int amount = setting & kAmountMask;
    const KindRange& range = rangeOf(kind);
    return std::clamp(range.bOverHundred ? amount + kPercentBase : amount, range.nMinimum,
                      range.nMaximum);
}

// The reverse of shownValue: tenuto 125 with "do not use" gives 25 | 0x80 = 0x99. The largest
// accent value, 200, is stored as 100 and so fits in seven bits.
std::uint8_t storedByte(const StemPropTab& tab)
{
    const int amount = rangeOf(tab.nKind).bOverHundred ? tab.nValue - kPercentBase : tab.nValue;
    auto setting = static_cast<std::uint8_t>(amount & kAmountMask);
    if (tab.bDontUse)
        setting |= kDontUseBit;
    return setting;
}

// Takes articulation kinds only; the beam has no default byte, so callers return before reaching
// this.
std::uint8_t defaultByte(int kind)
{
    return g_VovDocBlock.Byte(kFirstDefaultByte + static_cast<std::size_t>(kind));
}

} // namespace

StemPropTexts StemPropTextsOf(int kind)
{
    switch (kind) {
    case kStemPropStaccato:
        return {63010, 63014, 63015, 63016};
    case kStemPropTenuto:
        return {63011, 63017, 63018, 63019};
    case kStemPropFermata:
        return {63012, 63020, 63021, 63022};
    case kStemPropAccents:
        return {63013, 63023, 63024, 63025};
    default:
        return {kIdsBeamTab, 0, 0, 0};
    }
}

void CStemPropDlgModel::LoadFromStem(const StemRecord& stem)
{
    const int high = stem.m_bBeams >> 4;
    const int low = stem.m_bBeams & 0x0F;
    // The order follows StemPropKind. A beam tab needs two different counts, neither of them zero:
    // 0x12 has one, 0x22 and 0x20 don't.
    m_abPresent = {(stem.m_bArticulations & kStaccatoBits) != 0,
                   (stem.m_bArticulations & kTenutoBits) != 0,
                   (stem.m_bFermataBowing & kFermataBits) != 0,
                   (stem.m_bArticulations & kAccentBits) != 0,
                   high != 0 && low != 0 && high != low};
    // Bytes of absent marks are copied too, so that StoreToStem can write all four back without
    // changing those that had no tab.
    for (std::size_t n = 0; n < m_abPlayback.size(); ++n)
        m_abPlayback[n] = stem.m_abPlayback[n];
    m_bBeams = stem.m_bBeams;
    m_nBeamSide = high < low ? 1 : 0;
    m_abApplyToAll = {};
    m_aTabs.clear();
    for (int kind = 0; kind < kStemPropKinds; ++kind) {
        if (!m_abPresent.at(static_cast<std::size_t>(kind)))
            continue;
        StemPropTab tab;
        tab.nKind = kind;
        tab.nMinimum = rangeOf(kind).nMinimum;
        tab.nMaximum = rangeOf(kind).nMaximum;
        if (kind != kStemPropBeam) {
            const std::uint8_t setting = m_abPlayback.at(static_cast<std::size_t>(kind));
            tab.nValue = shownValue(kind, setting);
            tab.bDontUse = (setting & kDontUseBit) != 0;
        }
        m_aTabs.push_back(tab);
    }
}

bool CStemPropDlgModel::AnyPresent() const
{
    return std::ranges::any_of(m_abPresent, [](bool present) { return present; });
}

// Changes the tab alone; the stem's byte follows at Accept.
void CStemPropDlgModel::BackToDefault(StemPropTab& tab) const
{
    if (tab.nKind == kStemPropBeam)
        return;
    const std::uint8_t setting = defaultByte(tab.nKind);
    tab.nValue = shownValue(tab.nKind, setting);
    tab.bDontUse = (setting & kDontUseBit) != 0;
}

// The tab keeps showing its old value until BackToDefault reads the new default. The built-in
// bytes have bit 7 clear, so a stored "do not use" goes as well.
void CStemPropDlgModel::ResetDefaults(const StemPropTab& tab)
{
    if (tab.nKind == kStemPropBeam)
        return;
    g_VovDocBlock.SetByte(kFirstDefaultByte + static_cast<std::size_t>(tab.nKind),
                          rangeOf(tab.nKind).bFactory);
}

// Kinds without a tab keep the byte they were loaded with, and their apply-to-all stays false.
void CStemPropDlgModel::Accept()
{
    for (const StemPropTab& tab : m_aTabs) {
        if (tab.nKind == kStemPropBeam)
            continue;
        const auto kind = static_cast<std::size_t>(tab.nKind);
        m_abPlayback.at(kind) = storedByte(tab);
        if (tab.bFutureFiles)
            g_VovDocBlock.SetByte(kFirstDefaultByte + kind, m_abPlayback.at(kind));
        m_abApplyToAll.at(kind) = tab.bApplyToAll;
    }
}

// The flags are taken over from the tabs in Accept, so this is false until then.
bool CStemPropDlgModel::HasApplyToAll() const
{
    return std::ranges::any_of(m_abApplyToAll, [](bool all) { return all; });
}

void CStemPropDlgModel::StoreToStem(StemRecord& stem) const
{
    for (std::size_t n = 0; n < m_abPlayback.size(); ++n)
        stem.m_abPlayback[n] = m_abPlayback[n];
    if (!m_abPresent.at(kStemPropBeam))
        return;
    const int high = m_bBeams >> 4;
    const int low = m_bBeams & 0x0F;
    // Sorting the two counts first makes the result depend on the chosen side and not on the
    // loaded order: 0x12 with side 0 becomes 0x21, with side 1 it stays 0x12.
    const int larger = std::max(high, low);
    const int smaller = std::min(high, low);
    stem.m_bBeams = static_cast<std::uint8_t>(m_nBeamSide == 0 ? (larger << 4 | smaller)
                                                                : (smaller << 4 | larger));
}

// The beam side isn't spread to other stems; it depends on each stem's own counts.
void CStemPropDlgModel::ApplyToAllStems(StemRecord& stem) const
{
    for (std::size_t n = 0; n < m_abPlayback.size(); ++n)
        if (m_abApplyToAll[n])
            stem.m_abPlayback[n] = m_abPlayback[n];
}
