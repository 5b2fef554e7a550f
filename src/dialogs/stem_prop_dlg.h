#pragma once
// The "Note Properties" dialog (template 298) as a plain model over one
// stem record: which tabs the stem calls for (staccato, tenuto, fermata,
// accents, and the side of a partial beam), the four performance bytes
// (bits 0-6 an amount, bit 7 "do not use"; tenuto and accents store the
// percentage minus 100), and what OK writes back into the stem, into every
// stem with "apply to all", and into the defaults (bytes 104..107 of the
// "VOVDocument" block) with "for all future files".

#include "store/records/chord_records.h"

#include <array>
#include <cstdint>
#include <vector>

enum StemPropKind { kStemPropStaccato, kStemPropTenuto, kStemPropFermata, kStemPropAccents,
                    kStemPropBeam, kStemPropKinds };
inline constexpr int kStemPropArticulations = 4;

// Tab captions, descriptions and check captions by string id.
inline constexpr int kIdsNoteProperties = 46801;
inline constexpr int kIdsBeamTab = 33211;

struct StemPropTab {
    int nKind = kStemPropStaccato;
    int nValue = 0;
    int nMinimum = 0;
    int nMaximum = 0;
    bool bDontUse = false;
    bool bApplyToAll = false;
    bool bFutureFiles = false;
};

// The texts of a tab: caption, description, "do not" check, apply-to-all
// check (0 for the beam tab's hidden ones).
struct StemPropTexts {
    int nCaptionId;
    int nDescriptionId;
    int nDontUseId;
    int nApplyToAllId;
};
StemPropTexts StemPropTextsOf(int kind);

class CStemPropDlgModel
{
public:
    // Present flags from the stem's marks and beams, its performance bytes,
    // the beam side (right when the count toward the previous stem is the
    // smaller), and one tab per present kind.
    void LoadFromStem(const StemRecord& stem);
    bool AnyPresent() const;
    std::vector<StemPropTab>& Tabs() { return m_aTabs; }
    const std::vector<StemPropTab>& Tabs() const { return m_aTabs; }
    // 0 left beam, 1 right beam.
    int BeamSide() const { return m_nBeamSide; }
    void SetBeamSide(int side) { m_nBeamSide = side; }

    // "Back to default" on a tab: its value and "do not use" from the
    // kind's stored default; the two lower checks stay.
    void BackToDefault(StemPropTab& tab) const;
    // "Reset defaults" on a tab: the kind's built-in default is stored at
    // once.
    static void ResetDefaults(const StemPropTab& tab);
    // OK: each articulation tab's byte is built, stored as the default
    // when asked, and its apply-to-all taken.
    void Accept();

    bool HasApplyToAll() const;
    void StoreToStem(StemRecord& stem) const;
    // Every kind whose apply-to-all was ticked writes its byte into `stem`,
    // whether the stem has that mark or not.
    void ApplyToAllStems(StemRecord& stem) const;
    std::uint8_t PerformanceByte(int kind) const { return m_abPlayback.at(static_cast<std::size_t>(kind)); }

private:
    std::array<bool, kStemPropKinds> m_abPresent{};
    std::array<bool, kStemPropArticulations> m_abApplyToAll{};
    std::array<std::uint8_t, kStemPropArticulations> m_abPlayback{};
    std::uint8_t m_bBeams = 0;
    int m_nBeamSide = 0;
    std::vector<StemPropTab> m_aTabs;
};
