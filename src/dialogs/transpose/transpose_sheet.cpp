/*
 * Keeps the Transpose sheet's choices consistent while type, part and range change. SetType saves
 * the part and the key or clef of the type being left and restores those of the type entered,
 * while SetPart looks both key and clef up afresh. These two, SetRange and the constructor end in
 * ApplyVoiceRule, which asks Enabling whether a voice may be chosen. The key name functions use
 * none of this state.
 */
#include "dialogs/transpose/transpose_sheet.h"

#include "platform/string_table.h"

#include <algorithm>
#include <array>

namespace
{

constexpr int kIdsMajor = 24693;
constexpr int kIdsMinor = 24692;

constexpr std::array<const char*, 2 * kMostKey + 1> kMajorNames = {
    "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#"};
constexpr std::array<const char*, 2 * kMostKey + 1> kMinorNames = {
    "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#", "G#", "D#", "A#"};

std::string keyName(const std::array<const char*, 2 * kMostKey + 1>& names, int key, int suffix)
{
    if (key < -kMostKey || key > kMostKey)
        return {};
    // The shift turns keys into table positions: -7 is entry 0, 0 is entry 7 ("C" or "A") and 7 is
    // entry 14.
    return std::string(names[static_cast<std::size_t>(key + kMostKey)]) +
           std::string(platform::LoadString(suffix));
}

int clefPosition(int clef)
{
    // Bit 7 is masked off before the clamp: 0x83 gives 3, 0 gives 1 and 12 gives 9.
    return std::clamp(clef & 0x7F, kFirstClefPosition, kLastClefPosition);
}

} // namespace

std::string MajorKeyName(int key)
{
    return keyName(kMajorNames, key, kIdsMajor);
}

std::string MinorKeyName(int key)
{
    return keyName(kMinorNames, key, kIdsMinor);
}

CTransposeSheet::CTransposeSheet(const TransposeSheetChoice& choice, int cursorPart, Lookup keyAt,
                                 Lookup clefAt)
    : m_Choice(choice), m_nCursorPart(cursorPart), m_keyAt(std::move(keyAt)),
      m_clefAt(std::move(clefAt)), m_nRememberedKey(choice.m_nKey),
      m_nRememberedClef(clefPosition(choice.m_nClef)), m_nClefPart(cursorPart)
{
    m_Choice.m_nClef = m_nRememberedClef;
    // The part passed in is replaced: a clef change opens on the cursor's part, the other types on
    // all parts.
    m_Choice.m_nPart = m_Choice.m_Settings.m_nType == kTransposeClef ? m_nCursorPart : 0;
    ApplyVoiceRule();
}

TransposeEnabling CTransposeSheet::Enabling() const
{
    const CTransposeSettings& settings = m_Choice.m_Settings;
    TransposeEnabling enabling;
    enabling.m_bKeyNames = settings.m_nType != kTransposePitch;
    enabling.m_bOctaves = settings.m_nType == kTransposeClef;
    enabling.m_bMoveNotes = settings.m_nType == kTransposeKey;
    enabling.m_bDirections = settings.m_nType == kTransposeKey && settings.m_nDirection != kStay;
    enabling.m_bHalfSteps = settings.m_nType == kTransposePitch;
    enabling.m_bAskNewChordSymbol = settings.m_bTransposeSymbols;
    enabling.m_bVoice = m_Choice.m_nPart != 0 && settings.m_nType == kTransposePitch;
    return enabling;
}

void CTransposeSheet::SetType(int type)
{
    CTransposeSettings& settings = m_Choice.m_Settings;
    // Without this return, choosing the present type again would overwrite a key or clef by a
    // lookup, or put the part back to 0 under kTransposePitch.
    if (type == settings.m_nType)
        return;
    if (settings.m_nType == kTransposeClef) {
        m_nRememberedClef = m_Choice.m_nClef;
        m_nClefPart = m_Choice.m_nPart;
    } else if (settings.m_nType == kTransposeKey) {
        m_nRememberedKey = m_Choice.m_nKey;
        m_nKeyPart = m_Choice.m_nPart;
    }
    settings.m_nType = type;
    if (type == kTransposeClef) {
        m_Choice.m_nPart = m_nClefPart;
        // The part is set first because the lookup needs it. Only the clef was remembered for this
        // type, so the key shown is the one in force at the from-measure; the branch below does
        // the reverse.
        m_Choice.m_nKey = keyAtFrom(m_Choice.m_nPart);
        m_Choice.m_nClef = m_nRememberedClef;
    } else if (type == kTransposeKey) {
        m_Choice.m_nPart = m_nKeyPart;
        m_Choice.m_nClef = clefAtFrom(m_Choice.m_nPart);
        m_Choice.m_nKey = m_nRememberedKey;
    } else {
        m_Choice.m_nPart = 0;
    }
    ApplyVoiceRule();
}

void CTransposeSheet::SetPart(int part)
{
    // Entry 0 stands before the names, so the last valid part equals their count: with three
    // names, 5 becomes 3.
    m_Choice.m_nPart = std::clamp(part, 0, static_cast<int>(m_Choice.m_aPartNames.size()));
    m_Choice.m_nKey = keyAtFrom(m_Choice.m_nPart);
    m_Choice.m_nClef = clefAtFrom(m_Choice.m_nPart);
    ApplyVoiceRule();
}

void CTransposeSheet::SetRange(int range)
{
    m_Choice.m_nRange = std::clamp(range, int{kRangeEntireScore}, int{kRangeMeasures});
    ApplyVoiceRule();
}

void CTransposeSheet::ApplyVoiceRule()
{
    // The earlier voice is not remembered, so returning to a single part starts from 0 again.
    if (!Enabling().m_bVoice)
        m_Choice.m_nVoice = 0;
}

bool CTransposeSheet::RangeValid() const
{
    // Both ends are inclusive. With measures 5 to 20, the range 5 to 5 passes, while 4 to 10 and
    // 12 to 11 fail. m_nRange is not consulted.
    return m_Choice.m_nFrom >= m_Choice.m_nFirstMeasure &&
           m_Choice.m_nFrom <= m_Choice.m_nLastMeasure &&
           m_Choice.m_nThrough >= m_Choice.m_nFrom &&
           m_Choice.m_nThrough <= m_Choice.m_nLastMeasure;
}

int CTransposeSheet::keyAtFrom(int part) const
{
    // Calling an empty std::function throws, so a missing lookup gives key 0 instead.
    return m_keyAt ? std::clamp(m_keyAt(m_Choice.m_nFrom, part), -kMostKey, kMostKey) : 0;
}

int CTransposeSheet::clefAtFrom(int part) const
{
    return m_clefAt ? clefPosition(m_clefAt(m_Choice.m_nFrom, part)) : kFirstClefPosition;
}
