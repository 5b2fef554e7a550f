#pragma once
// The localizer's thirteen dynamics lists, one per printed dynamics mark of
// the dynamics kind table but the two hairpin words (pppp, ppp, pp, p, mp,
// fp, mf, f, ff, fff, ffff, sf, sfz). Nine carry prototypes of the six
// shape features (ff and sfz more than one) with a radius, size limits
// relative to the line spacing and letter checks; pppp, ppp, fff and ffff
// have none and never take an item. A list writes its marks as "dyns"
// records of its kind.

#include "platform/vov_document_tables.h"
#include "recognition/localizers/recognizer_list.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The nine marks that are recognised, in the order the recogniser tries them.
enum class DynamicsClass {
    Pianissimo,
    Piano,
    Mezzopiano,
    Fortepiano,
    Mezzoforte,
    Forte,
    Fortissimo,
    Sforzato,
    Sforzando,
    None, // a list without a prototype
};

inline constexpr int kDynamicsLists = 13;
inline constexpr int kRecognisedDynamics = 9;
// The list FindSignOrDynamics passes over (fp, list 6 counted from 1).
inline constexpr int kDynamicsListNotSearched = 5;

class CLocDynamicsList : public CLocRecognizerList
{
public:
    CLocDynamicsList(int symbolId, DynamicsClass cls);

    // Size limits, then the distance to the prototype within the radius,
    // then the class's checks; the distance, or -1.
    int Localize(const LRect& rect, int staff, const ShapeFeatures& features) const override;
    // Sorts the marks, then inserts one 18-byte "dyns" record per mark at
    // its rectangle with the list's kind in byte 16 and the kind's
    // velocity (from `velocities`) in byte 17, selecting each mark's stave
    // once per run of equal staves. A record that cannot be inserted is
    // skipped; without a score object nothing is written.
    void WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score) override;

    int SymbolId() const { return m_nSymbolId; }
    DynamicsClass Class() const { return m_Class; }
    // The "dyns" kind the list writes (its row of the dynamics kind table).
    int Kind() const;
    // The smallest distance of `features` to the class's prototypes
    // (Euclidean, 32-bit squares, truncated); -1 without a prototype.
    int Distance(const ShapeFeatures& features) const;

    // The velocities by kind that WriteToSystem writes; set from the run's
    // settings before the output.
    void SetVelocities(const std::array<std::uint8_t, kDynamicsKinds>* velocities) { m_pVelocities = velocities; }

private:
    bool FitsSize(const LRect& rect, int staff, const ShapeFeatures& features) const;
    bool PassesChecks(const LRect& rect, int staff) const;

    std::int16_t m_nSymbolId;
    DynamicsClass m_Class;
    std::vector<std::array<std::int32_t, 6>> m_Prototypes;
    const std::array<std::uint8_t, kDynamicsKinds>* m_pVelocities = nullptr;
};

// The thirteen lists in the kind table's order.
class CLocDynamicsLists
{
public:
    CLocDynamicsLists();
    CLocDynamicsList& List(int i) { return *m_Lists[static_cast<std::size_t>(i)]; }
    const CLocDynamicsList& List(int i) const { return *m_Lists[static_cast<std::size_t>(i)]; }
    // The list of a recognised class.
    CLocDynamicsList& Of(DynamicsClass cls);
    void RemoveAll();

private:
    std::array<std::unique_ptr<CLocDynamicsList>, kDynamicsLists> m_Lists;
};
