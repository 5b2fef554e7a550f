#pragma once
// What the System Manager edits and applies, without its window: working
// copies of the current system's staff table, the score part's master block
// (master table, part names, MIDI rows), the staff types and the
// instrument templates; one row per part of every score part; the parts'
// visibility in the current system; and applying the copies to a range of
// systems inside one undoable score transaction, or handing them to a new
// document.

#include "dialogs/structure_dialogs.h"
#include "store/part_table_block.h"
#include "store/score_tree.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CEMFDoc;
class CScore;
class CScoreCore;

// The scopes of "A&pply To", by their codes, in the list's order.
inline constexpr int kScopeSystem = 128;
inline constexpr int kScopeSystemOn = 4;
inline constexpr int kScopeScorePart = 32;
inline constexpr int kScopeSuperSystem = 8;
inline constexpr int kScopeAll = 16;
inline constexpr std::array<int, 5> kApplyScopes{kScopeSystem, kScopeSystemOn, kScopeScorePart,
                                                 kScopeSuperSystem, kScopeAll};

// "Controlling &System": the current system, or the score part's master
// table.
enum class ControlMode { Active = 0, Super = 1 };

// The four apply options.
struct ApplyOptions {
    bool m_bVisibility = false;
    bool m_bPartNames = false;
    bool m_bVoices = false;
    bool m_bSpacing = false;
    bool Any() const { return m_bVisibility || m_bPartNames || m_bVoices || m_bSpacing; }
};

// The result of Apply.
enum class ApplyOutcome {
    Applied,
    // Visibility asked for with no part of the score part visible: string
    // 167, nothing applied.
    NoVisiblePart,
    // The score transaction could not be made or was undone.
    Failed,
};
inline constexpr int kNoVisiblePartText = 167;

// The editing switches of a mode, by the mode table's positions.
struct ModeSwitches {
    bool m_bVisibilityEditable;
    bool m_bVoiceBoxes;
    bool m_bNamesEditable;
    bool m_bVoicesEditable;
    bool m_bSpacingEditable;
    std::array<bool, 4> m_abOptions; // "Visibility", "Part names", "Voices", "Spacing"
};
ModeSwitches SwitchesOf(ControlMode mode, int scope);

class CSystemManagerModel
{
public:
    // A row: part `m_nPart` of score part `m_nScorePart`.
    struct Row {
        int m_nScorePart;
        int m_nPart;
    };

    explicit CSystemManagerModel(CEMFDoc& doc);

    // Reads the working copies from cursor 0's position: everything, or
    // (after an apply) only what `applied` names. Clears the pending and
    // visibility-changed flags and rebuilds the rows.
    void Load();
    void Reload(const ApplyOptions& applied);

    // ---- Rows ------------------------------------------------------------------
    int RowCount() const { return static_cast<int>(m_aRows.size()); }
    const Row& RowAt(int row) const { return m_aRows[static_cast<std::size_t>(row)]; }
    int FirstCurrentRow() const { return m_nFirstRow; }
    bool IsCurrentRow(int row) const;
    // "\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%d": name, abbreviation, the instrument
    // of voices 1..4, line spacing, staff spacing.
    std::string RowText(int row) const;
    // The part's staff is a percussion staff (drawn red).
    bool IsPercussionRow(int row) const;
    // The row's part has a staff in the working system table.
    bool IsVisible(int row) const;
    // Gives the row's part a staff in the working system table, copied from
    // its master entry at the place that keeps master order, or takes its
    // staff out (the visibility changed then). False for rows of other
    // score parts and without a system.
    bool SetVisible(int row, bool visible);
    bool AnyCurrentVisible() const;

    // Voice check flags of the row's part, and whether a voice is in use
    // (it then shows an instrument and opens a chooser).
    bool VoiceChecked(int row, int voice) const;
    void SetVoiceChecked(int row, int voice, bool checked);
    bool VoiceInUse(int row, int voice) const;
    int VoiceProgram(int row, int voice) const;
    bool IsDrumVoice(int row, int voice) const;

    // ---- Committing a cell -----------------------------------------------------
    std::string PartName(int row) const;
    std::string PartAbbreviation(int row) const;
    int LineSpacing(int row) const;
    int StaffSpacing(int row) const;
    // The part-name chooser's items after "Add New Part...": each name of
    // the score part once (a later part with the same name, any case, and
    // the same voice bytes is left out), then every template's name.
    std::vector<std::string> NameChoices() const;
    void CommitName(int row, const std::string& typed);
    void CommitAbbreviation(int row, const std::string& typed);
    void CommitLineSpacing(int row, int height);
    void CommitStaffSpacing(int row, int spacing);
    void CommitVoiceProgram(int row, int voice, int program);

    // ---- Applying --------------------------------------------------------------
    // Applies the working copies for the scope and options in one undoable
    // step (a second for the notes of switched-off voices), then reloads.
    ApplyOutcome Apply();
    // Apply to New: the hand-over for a new document from the visible parts.
    void FillApplyToNew(SystemManagerChoice& choice);

    // ---- State the dialog sets and reads -------------------------------------
    ControlMode m_eMode = ControlMode::Active;
    int m_nScope = kScopeAll;
    ApplyOptions m_Options;
    bool m_bPending = false;
    bool m_bVisibilityChanged = false;
    bool m_bSuperSystemOpened = false;
    bool HasSystem() const { return m_bHasSystem; }

    // The working copies.
    SystemStaffTable m_System{};
    PartTableBlock m_Master{};
    StaffTypeTable m_Types{};
    InstrumentTemplateTable m_Templates{};

private:
    void readMaster(const ApplyOptions* applied);
    void buildRows();
    int masterCount() const;
    int systemEntryOf(int part) const;
    // The entry a row shows: its part's in the working system table, else
    // its master entry.
    StaffEntry displayEntry(int row) const;
    // The entry a spacing edit changes: the same, writable.
    StaffEntry& editedEntry(int row);
    const PartTableBlock& blockOfRow(int row) const;
    void syncTables();
    // The working master block into a score part, the score's values kept
    // where an option is off.
    void writeMaster(ScorePart& target) const;
    void applyToSystem(CScoreCore& working) const;
    // Per part of the working system table, the voice bytes and the staff
    // type and spacing into cursor 0's system of `working`.
    void copyEntries(CScoreCore& working, bool voices, bool spacing) const;
    // Visits the systems of the scope in cursor 0 of `score`.
    void forEachRangeSystem(CScoreCore& score, const std::function<void()>& visit) const;
    // After a visibility apply, in the range's systems: the entries'
    // voices and spacing again, the staves in their order on the page, the
    // arpeggios paired; under "All" the parts without a staff removed.
    void settleStaves(CScore& score);
    void removePartsWithoutStaff(CScoreCore& working);
    void applyTemplateClefs(CScore& score);
    void removeSwitchedOffVoices();

    CEMFDoc& m_Doc;
    bool m_bHasSystem = false;
    int m_nScorePart = 0;
    int m_nFirstRow = 0;
    std::vector<Row> m_aRows;
    // The master blocks of the other score parts, as the score holds them.
    std::vector<PartTableBlock> m_aOtherBlocks;
    std::array<std::array<bool, kVoicesPerPart>, kMaxParts> m_abVoiceChecked{};
};
