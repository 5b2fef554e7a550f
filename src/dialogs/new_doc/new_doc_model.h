#pragma once
// What the New Document dialog decides, without its window: the system
// types, the five number fields with their ranges, the templates a type
// brings, the staff table the editable type builds, the check that the
// systems fit the page, and the stored settings ("VOVDocument" bytes 9..35)
// a new score leaves for the next.

#include "vovdoc/new_score_settings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The system types offered, in order; a type that describes one part is
// the only kind a part may take.
struct SystemType {
    bool m_bOnePart;
    int m_nStaves;
    std::string m_strLabel;
};
inline constexpr int kNewDocSystemTypes = 16;
const std::array<SystemType, kNewDocSystemTypes>& SystemTypes();
// The type whose settings are typed rather than taken from a template.
inline constexpr int kEditableSystemType = 1;

// The five number fields, in the dialog's order, and their ranges.
enum NewDocField : int {
    kFieldStavesPerSystem,
    kFieldSystems,
    kFieldStaffSpacing,
    kFieldSystemSpacing,
    kFieldLineSpacing,
};
inline constexpr int kNewDocFields = 5;
struct FieldRange {
    int m_nMin;
    int m_nMax;
};
FieldRange RangeOf(int field);

// Why OK was refused.
struct NewDocRefusal {
    // The field out of range, with its range; -1 for the page check.
    int m_nField = -1;
    FieldRange m_Range{};
};

class CNewDocModel
{
public:
    // Starts from the stored settings: a new score (`partMode` false) or
    // the settings of a part, with `record`'s texts and tempo.
    CNewDocModel(const NewScoreSettings& record, bool partMode);

    bool PartMode() const { return m_bPartMode; }
    // The types offered: all of them, or in part mode the first two that
    // describe one part; indices into SystemTypes().
    const std::vector<int>& OfferedTypes() const { return m_anOffered; }
    // The offered row chosen.
    int TypeRow() const { return m_nTypeRow; }
    int SystemTypeIndex() const { return m_anOffered[static_cast<std::size_t>(m_nTypeRow)]; }
    // Another type chosen (the fields typed so far already set).
    void ChooseTypeRow(int row);
    // The fields are typed for the editable type only.
    bool FieldsEditable() const { return SystemTypeIndex() == kEditableSystemType; }

    int Field(int field) const { return m_anFields[static_cast<std::size_t>(field)]; }
    void SetField(int field, int value) { m_anFields[static_cast<std::size_t>(field)] = value; }

    // Page Setup's answer: the paper, page words and margins, and the
    // indent choice; a type with a template takes it again for the paper.
    void TakePageSetup(const PageFormat& format, int indentChoice);
    const PageFormat& Format() const { return m_Record.m_Format; }

    // The record as far as the fields, type and page go.
    NewScoreSettings& Record() { return m_Record; }
    const NewScoreSettings& Record() const { return m_Record; }

    // OK: every field in range, the staff table built for the editable
    // type, the systems within the page; nothing when it may close. The
    // stored settings are written for a new score.
    std::optional<NewDocRefusal> Accept();

private:
    void applyType();
    void loadMargins();
    void buildStaffTable();
    bool pageFits() const;
    void store() const;

    NewScoreSettings m_Record;
    bool m_bPartMode;
    std::vector<int> m_anOffered;
    int m_nTypeRow = 0;
    std::array<int, kNewDocFields> m_anFields{};
};
