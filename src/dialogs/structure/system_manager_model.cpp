/*
 * Keeps working copies of a score part's master block, the current system's staff table, the staff
 * types and the instrument templates, and turns cell edits on them into changes to the score. Load
 * fills the copies and builds the rows; the Commit methods change the copies and set the option
 * flags that say what to write; Apply then writes them in a transaction, lays the staves out again
 * and reloads. A part is found in a system by its part number, never by its position. Cursor 0
 * marks the user's place, and range walks start from it and move it, so Apply has to put it back
 * between steps.
 */
#include "dialogs/structure/system_manager_model.h"

#include "dialogs/staff_groups.h"
#include "editops/record_deletion.h"
#include "editops/selection_marks.h"
#include "editops/signature_unify.h"
#include "editops/system_barlines.h"
#include "layout/barline_relayout.h"
#include "layout/glissando_links.h"
#include "store/arpeggios.h"
#include "store/midi_channels.h"
#include "store/midi_link.h"
#include "store/part_midi.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_order.h"
#include "store/tree_free.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/commands/leading_signatures.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/program_names.h"
#include "vovdoc/score_object.h"
#include "vovdoc/staff_tables.h"
#include "vovdoc/system_walk.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int kCursor = 0;
// The cursor the rows of other score parts are read through.
constexpr int kReadCursor = 3;
// These levels have the same values as kScopeSystem (128) and kScopeScorePart (32), which is what
// lets removeSwitchedOffVoices pass a scope on as a level.
constexpr int kSystemLevel = 128;
constexpr int kScorePartLevel = 32;
// MIDI channel 10, counted from 0: the voice plays drum keys.
constexpr int kDrumChannel = 9;
// The name sets the rows name programs and drum keys with.
constexpr int kRowProgramNames = 0;
constexpr int kRowDrumNames = 7;
// A name longer than this gets an abbreviation made of its start and ".".
constexpr std::size_t kAbbreviationLength = 15;
// A part's own abbreviation when it takes a name not in the chooser.
constexpr std::size_t kShortAbbreviation = 3;

// Strips spaces and tabs at both ends and keeps inner ones. For " Alto " first is 1 and last is 4,
// so 4 characters from position 1 are kept. Blank text gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Compares byte by byte, ignoring case. The sizes are compared first because this form of
// std::equal would read past the end of a shorter b, and the casts keep negative char values out
// of tolower, where they are undefined.
bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Takes a copy of the part's tables, so that edits to the block leave the score alone. The MIDI
// table is copied row by row because its rows are arrays, which can't be assigned.
PartTableBlock blockOf(const ScorePart& part)
{
    PartTableBlock block{};
    block.m_Master = part.m_Master;
    std::copy(std::begin(part.m_aParts), std::end(part.m_aParts), std::begin(block.m_aParts));
    for (int p = 0; p < kMaxParts; ++p)
        std::copy(std::begin(part.m_aMidi[p]), std::end(part.m_aMidi[p]),
                  std::begin(block.m_aMidi[p]));
    return block;
}

// Gives null when the cursor is missing or stands above score part level, so callers must test the
// result before they use it.
ScorePart* scorePartAt(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c != nullptr && c->m_nLevel >= SL_SCOREPART ? c->m_pScorePart : nullptr;
}

// Makes each slot equal to the entry's index again, as needed after an entry was put in the
// middle.
void renumberSlots(SystemStaffTable& table)
{
    for (int n = 0; n < table.m_nCount; ++n)
        table.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
}

// The systems of a scope, walked in cursor 0 of a score: from the current
// one on, or all of the score part. The walk leaves cursor 0 on the last.
template <class Visit> void forEachSystem(CScoreCore& score, bool fromCurrent, Visit visit)
{
    // An index below 0 means nothing is selected and counts as 0. From page 2, system 1, the walk
    // visits page 2 from system 1 on, then page 3 from system 0, because the start system holds
    // for the first page alone.
    const int firstPage = fromCurrent ? std::max(score.GetPageIndex(kCursor), 0) : 0;
    const int firstSystem = fromCurrent ? std::max(score.GetSystemIndex(kCursor), 0) : 0;
    for (int page = firstPage; score.SelectPage(kCursor, page) != 0; ++page) {
        for (int system = page == firstPage ? firstSystem : 0;
             score.SelectSystem(kCursor, system) != 0; ++system)
            visit();
    }
}

} // namespace

// In Super mode visibility and the voice boxes are locked, since the master table has no hidden
// parts. In Active mode names need a scope of at least the score part: they are stored once per
// score part, so a scope of one system (128) leaves them locked.
ModeSwitches SwitchesOf(ControlMode mode, int scope)
{
    if (mode == ControlMode::Super)
        return {false, false, true, true, true, {false, true, true, true}};
    const bool wide = scope == kScopeSuperSystem || scope == kScopeAll || scope == kScopeScorePart;
    return {true, true, wide, true, true, {true, wide, true, true}};
}

CSystemManagerModel::CSystemManagerModel(CEMFDoc& doc) : m_Doc(doc) {}

// A null argument asks readMaster for the whole block. The voice checks are set here and not in
// Reload, so they outlast an apply.
void CSystemManagerModel::Load()
{
    readMaster(nullptr);
    for (auto& voices : m_abVoiceChecked)
        voices.fill(true);
}

void CSystemManagerModel::Reload(const ApplyOptions& applied)
{
    readMaster(&applied);
}

// With `applied` set, just the applied groups of the master block are taken from the score, so
// edits whose option was off stay in the working copy. The system table, types and templates are
// read afresh in both cases. Without a score part at the cursor the master block stays as it was.
void CSystemManagerModel::readMaster(const ApplyOptions* applied)
{
    CScore& score = *m_Doc.GetScore();
    ScoreContext* context = score.GetContext();
    m_nScorePart = std::max(score.GetScorePartIndex(kCursor), 0);
    if (const ScorePart* part = scorePartAt(context, kCursor)) {
        const PartTableBlock read = blockOf(*part);
        if (applied == nullptr) {
            m_Master = read;
        } else {
            if (applied->m_bPartNames)
                std::copy(std::begin(read.m_aParts), std::end(read.m_aParts),
                          std::begin(m_Master.m_aParts));
            // Goes over all kMaxStaves entries, not just those in use, because the count is not
            // updated until after the loop.
            for (int n = 0; n < kMaxStaves; ++n) {
                StaffEntry& entry = m_Master.m_Master.m_aEntries[n];
                const StaffEntry& from = read.m_Master.m_aEntries[n];
                if (applied->m_bVoices)
                    std::copy(std::begin(from.m_abVoiceTemplates), std::end(from.m_abVoiceTemplates),
                              std::begin(entry.m_abVoiceTemplates));
                if (applied->m_bSpacing) {
                    entry.m_bStaffType = from.m_bStaffType;
                    entry.m_nGapBelow = from.m_nGapBelow;
                }
            }
            // Parts that came or went change the table's length.
            m_Master.m_Master.m_nCount = read.m_Master.m_nCount;
        }
    }
    m_Templates = *score.GetInstrumentTemplates();
    m_Types = *score.GetStaffTypes();
    m_bHasSystem = score.GetSystemIndex(kCursor) >= 0;
    const SystemStaffTable* system = m_bHasSystem ? score.GetStaffTable(kCursor) : nullptr;
    m_System = system != nullptr ? *system : SystemStaffTable{};
    // A selected system whose table can't be had counts as no system, so m_bHasSystem is true only
    // when m_System holds real data.
    m_bHasSystem = system != nullptr;
    m_bPending = false;
    m_bVisibilityChanged = false;
    // Comes last because the rows are built from the master count and score part number read
    // above.
    buildRows();
}

// The current score part's rows come from the working master block, the others from blocks read
// through cursor 3, so that cursor 0 keeps its place. With parts counted 4 and 3 and score part 1
// current, m_nFirstRow is 4 and the current rows are 4 to 6.
void CSystemManagerModel::buildRows()
{
    CScore& score = *m_Doc.GetScore();
    ScoreContext* context = score.GetContext();
    m_aRows.clear();
    // Indexed by score part number. The current one's slot stays empty and is not read, and a
    // score part that can't be selected keeps an empty block and so gets no rows.
    m_aOtherBlocks.assign(static_cast<std::size_t>(score.GetScorePartCount()), PartTableBlock{});
    for (int sp = 0; sp < score.GetScorePartCount(); ++sp) {
        if (sp == m_nScorePart)
            m_nFirstRow = RowCount();
        else {
            ResetCursor(context, kReadCursor);
            if (SelectScorePart(context, kReadCursor, sp) != 0)
                if (const ScorePart* part = scorePartAt(context, kReadCursor))
                    m_aOtherBlocks[static_cast<std::size_t>(sp)] = blockOf(*part);
        }
        const PartTableBlock& block =
            sp == m_nScorePart ? m_Master : m_aOtherBlocks[static_cast<std::size_t>(sp)];
        const int count = std::clamp<int>(block.m_Master.m_nCount, 0, kMaxStaves);
        for (int part = 0; part < count; ++part)
            m_aRows.push_back({sp, part});
    }
    ResetCursor(context, kReadCursor);
}

// Clamped so that loops over the master entries stay inside the array whatever count was read.
int CSystemManagerModel::masterCount() const
{
    return std::clamp<int>(m_Master.m_Master.m_nCount, 0, kMaxStaves);
}

// The range test comes first because RowAt does no checking of its own.
bool CSystemManagerModel::IsCurrentRow(int row) const
{
    return row >= 0 && row < RowCount() && RowAt(row).m_nScorePart == m_nScorePart;
}

// The row must exist: a row out of range counts as not current and would then be used as an index.
const PartTableBlock& CSystemManagerModel::blockOfRow(int row) const
{
    return IsCurrentRow(row) ? m_Master
                             : m_aOtherBlocks[static_cast<std::size_t>(RowAt(row).m_nScorePart)];
}

// Searches by part number, since hidden parts make an entry's position differ from its part. The
// result -1 stands both for a part without a staff and for no system at all.
int CSystemManagerModel::systemEntryOf(int part) const
{
    if (!m_bHasSystem)
        return -1;
    for (int n = 0; n < std::clamp<int>(m_System.m_nCount, 0, kMaxStaves); ++n)
        if (m_System.m_aEntries[n].m_bPart == part)
            return n;
    return -1;
}

// The system's own entry wins over the master one, because a system may differ from the master in
// voices and spacing. Hidden parts and rows of other score parts fall back to their master entry.
StaffEntry CSystemManagerModel::displayEntry(int row) const
{
    const int part = RowAt(row).m_nPart;
    if (IsCurrentRow(row)) {
        const int n = systemEntryOf(part);
        if (n >= 0)
            return m_System.m_aEntries[n];
    }
    return blockOfRow(row).m_Master.m_aEntries[part];
}

std::string CSystemManagerModel::PartName(int row) const
{
    return GetInstrumentName(blockOfRow(row).m_aParts, RowAt(row).m_nPart, &m_Templates);
}

std::string CSystemManagerModel::PartAbbreviation(int row) const
{
    return GetInstrumentShortName(blockOfRow(row).m_aParts, RowAt(row).m_nPart, &m_Templates);
}

// The entry holds an index into the staff types, and the height is read from there. An index past
// the table gives 0.
int CSystemManagerModel::LineSpacing(int row) const
{
    const int type = displayEntry(row).m_bStaffType;
    return type < kMaxStaffTypes ? m_Types.m_aTypes[type].m_nSize : 0;
}

int CSystemManagerModel::StaffSpacing(int row) const
{
    return displayEntry(row).m_nGapBelow;
}

// False for rows of other score parts, which keeps their voice cells empty. It also guards
// IsDrumVoice and VoiceProgram, which read the working master block without checking the row.
bool CSystemManagerModel::VoiceInUse(int row, int voice) const
{
    return IsCurrentRow(row) && voice >= 0 && voice < kVoicesPerPart &&
           m_Master.m_aMidi[RowAt(row).m_nPart][voice].m_bInUse != 0;
}

bool CSystemManagerModel::IsDrumVoice(int row, int voice) const
{
    return m_Master.m_aMidi[RowAt(row).m_nPart][voice].m_bChannel == kDrumChannel;
}

// A voice that follows its template takes the template's program, provided the template exists;
// otherwise its own program counts. The mask keeps the result within 0 to 127.
int CSystemManagerModel::VoiceProgram(int row, int voice) const
{
    const VoiceMidi& midi = m_Master.m_aMidi[RowAt(row).m_nPart][voice];
    const int tmpl = displayEntry(row).m_abVoiceTemplates[voice];
    if (midi.m_bProgramFromTemplate != 0 && tmpl < GetTemplateCount(m_Templates))
        return m_Templates.m_aEntries[tmpl].m_nProgram & 0x7F;
    return midi.m_bProgram & 0x7F;
}

std::string CSystemManagerModel::RowText(int row) const
{
    std::string text = "\t" + PartName(row) + "\t" + PartAbbreviation(row);
    for (int voice = 0; voice < kVoicesPerPart; ++voice) {
        // The tab is added for unused voices too, so that the spacing columns don't shift left.
        text += '\t';
        if (VoiceInUse(row, voice))
            text += IsDrumVoice(row, voice) ? FormatDrumName(VoiceProgram(row, voice), kRowDrumNames)
                                            : FormatProgramName(VoiceProgram(row, voice),
                                                                kRowProgramNames);
    }
    // Two tabs, two numbers of at most 11 characters and the end mark take 25 bytes, so 32 are
    // enough.
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "\t%d\t%d", LineSpacing(row), StaffSpacing(row));
    return text + numbers;
}

bool CSystemManagerModel::IsPercussionRow(int row) const
{
    return displayEntry(row).m_bTemplate != 0;
}

// In Super mode a part in the master table counts as visible even if the current system has no
// staff for it.
bool CSystemManagerModel::IsVisible(int row) const
{
    if (!IsCurrentRow(row))
        return false;
    if (m_eMode == ControlMode::Super)
        return RowAt(row).m_nPart < masterCount();
    return systemEntryOf(RowAt(row).m_nPart) >= 0;
}

// Rows of other score parts don't count, as IsVisible is false for them. Apply uses this to refuse
// a system left without staves.
bool CSystemManagerModel::AnyCurrentVisible() const
{
    for (int row = 0; row < RowCount(); ++row)
        if (IsVisible(row))
            return true;
    return false;
}

// Asking for the state the part already has changes nothing and still returns true. False also
// comes back when the table takes no further entry.
bool CSystemManagerModel::SetVisible(int row, bool visible)
{
    if (!IsCurrentRow(row) || !m_bHasSystem)
        return false;
    const int part = RowAt(row).m_nPart;
    const int n = systemEntryOf(part);
    if (!visible && n >= 0) {
        StaffTable::RemoveEntry(m_System, n);
        m_bVisibilityChanged = true;
    } else if (visible && n < 0) {
        // Finds the first entry with a higher part number. With parts 0, 2 and 3 shown, part 1
        // goes in at position 1.
        int where = 0;
        while (where < m_System.m_nCount && m_System.m_aEntries[where].m_bPart < part)
            ++where;
        const int added = StaffTable::InsertEntry(m_System, where, m_Master.m_Master, part);
        if (added < 0)
            return false;
        // Later lookups go by m_bPart, so the new entry must carry its part number before
        // systemEntryOf can find it.
        m_System.m_aEntries[added].m_bPart = static_cast<std::uint8_t>(part);
        renumberSlots(m_System);
    }
    return true;
}

bool CSystemManagerModel::VoiceChecked(int row, int voice) const
{
    return m_abVoiceChecked[static_cast<std::size_t>(RowAt(row).m_nPart)]
                           [static_cast<std::size_t>(voice)];
}

// The flags are kept by part number. Unchecking marks the visibility as changed, and checking the
// voice again does not take that mark back.
void CSystemManagerModel::SetVoiceChecked(int row, int voice, bool checked)
{
    m_abVoiceChecked[static_cast<std::size_t>(RowAt(row).m_nPart)]
                    [static_cast<std::size_t>(voice)] = checked;
    if (!checked)
        m_bVisibilityChanged = true;
}

// Two parts named "Violin" with the same voice bytes give one item, and with different bytes they
// give two. Templates are added without this test, so a name may appear both as a part's and as a
// template's.
std::vector<std::string> CSystemManagerModel::NameChoices() const
{
    std::vector<std::string> names;
    for (int part = 0; part < masterCount(); ++part) {
        const std::string name = GetInstrumentName(m_Master.m_aParts, part, &m_Templates);
        bool seen = false;
        for (int earlier = 0; earlier < part && !seen; ++earlier)
            seen = sameName(GetInstrumentName(m_Master.m_aParts, earlier, &m_Templates), name) &&
                   std::memcmp(m_Master.m_Master.m_aEntries[earlier].m_abVoiceTemplates,
                               m_Master.m_Master.m_aEntries[part].m_abVoiceTemplates,
                               kVoicesPerPart) == 0;
        if (!seen)
            names.push_back(name);
    }
    for (int t = 0; t < GetTemplateCount(m_Templates); ++t)
        names.emplace_back(m_Templates.m_aEntries[t].m_szName,
                           strnlen(m_Templates.m_aEntries[t].m_szName,
                                   sizeof m_Templates.m_aEntries[t].m_szName));
    return names;
}

// Tries the text as the name of a part first, then of a template, and otherwise takes it as a new
// name. The options are set even if the part keeps its own name, so the next Apply writes names
// and voices.
void CSystemManagerModel::CommitName(int row, const std::string& typed)
{
    if (!IsCurrentRow(row))
        return;
    const int part = RowAt(row).m_nPart;
    const std::string text = trimmed(typed);
    // "Contrabass Clarinet" has 19 characters, so its first 14 and a point give "Contrabass Cla.",
    // which is 15 long. A name of exactly 15 is kept whole.
    const std::string candidate =
        text.size() > kAbbreviationLength ? text.substr(0, kAbbreviationLength - 1) + "." : text;
    const std::vector<std::string> choices = NameChoices();
    const bool listed = std::any_of(choices.begin(), choices.end(),
                                    [&](const std::string& c) { return sameName(c, text); });
    StaffEntry& entry = m_Master.m_Master.m_aEntries[part];
    int other = -1;
    for (int p = 0; listed && p < masterCount() && other < 0; ++p)
        if (sameName(GetInstrumentName(m_Master.m_aParts, p, &m_Templates), text))
            other = p;
    int tmpl = -1;
    for (int t = 0; listed && other < 0 && t < GetTemplateCount(m_Templates) && tmpl < 0; ++t)
        if (sameName(m_Templates.m_aEntries[t].m_szName, text))
            tmpl = t;
    if (other >= 0) {
        // Taking over another part's name brings its voice templates and MIDI rows along, so the
        // part plays as that one does. If the match is the part itself there is nothing to copy.
        if (other != part) {
            m_Master.m_aParts[part] = m_Master.m_aParts[other];
            std::memcpy(entry.m_abVoiceTemplates,
                        m_Master.m_Master.m_aEntries[other].m_abVoiceTemplates, kVoicesPerPart);
            std::copy(std::begin(m_Master.m_aMidi[other]), std::end(m_Master.m_aMidi[other]),
                      std::begin(m_Master.m_aMidi[part]));
        }
    } else if (tmpl >= 0) {
        m_Master.m_aParts[part].m_nTemplate = static_cast<std::int16_t>(tmpl);
        std::fill(std::begin(entry.m_abVoiceTemplates), std::end(entry.m_abVoiceTemplates),
                  static_cast<std::uint8_t>(tmpl));
        ResetVoicesToTemplate(part, 255, &m_Master);
    } else {
        SetInstrumentNames(m_Master.m_aParts, part, text,
                           listed ? text.substr(0, kShortAbbreviation) : candidate, &m_Templates);
    }
    // The system entry holds voice bytes of its own, and displayEntry prefers them. Without this
    // copy the row would go on showing the old instruments.
    const int n = systemEntryOf(part);
    if (n >= 0)
        std::memcpy(m_System.m_aEntries[n].m_abVoiceTemplates, entry.m_abVoiceTemplates,
                    kVoicesPerPart);
    m_Options.m_bPartNames = true;
    m_Options.m_bVoices = true;
    m_bPending = true;
}

// SetInstrumentNames takes both names at once, so the present name is passed along with the new
// abbreviation.
void CSystemManagerModel::CommitAbbreviation(int row, const std::string& typed)
{
    if (!IsCurrentRow(row))
        return;
    const int part = RowAt(row).m_nPart;
    SetInstrumentNames(m_Master.m_aParts, part, PartName(row), trimmed(typed), &m_Templates);
    m_Options.m_bPartNames = true;
    m_bPending = true;
}

// Picks the same entry as displayEntry, so the cell shows the new value at once. The reference
// points into the working tables and must not be kept across a change of visibility.
StaffEntry& CSystemManagerModel::editedEntry(int row)
{
    const int part = RowAt(row).m_nPart;
    const int n = systemEntryOf(part);
    return n >= 0 ? m_System.m_aEntries[n] : m_Master.m_Master.m_aEntries[part];
}

// A height belongs to a staff type that other staves may share, so the type is never altered.
// Instead one with the same lines and extra value but the new height is looked up, or added at the
// end. If the table is full and nothing matches, the staff keeps its type.
void CSystemManagerModel::CommitLineSpacing(int row, int height)
{
    if (!IsCurrentRow(row))
        return;
    StaffEntry& entry = editedEntry(row);
    const StaffType now = m_Types.m_aTypes[std::min<int>(entry.m_bStaffType, kMaxStaffTypes - 1)];
    int found = -1;
    for (int t = 0; t < m_Types.m_nCount && found < 0; ++t) {
        const StaffType& type = m_Types.m_aTypes[t];
        if (type.m_nLineCount == now.m_nLineCount && type.m_nExtra == now.m_nExtra &&
            type.m_nSize == height)
            found = t;
    }
    if (found < 0 && m_Types.m_nCount < kMaxStaffTypes) {
        // With one type of size 6 in the table and 8 asked for, the new type gets index 1 and the
        // count becomes 2.
        found = m_Types.m_nCount;
        m_Types.m_aTypes[found] = {now.m_nLineCount, static_cast<std::int16_t>(height), now.m_nExtra};
        m_Types.m_nCount = static_cast<std::int16_t>(found + 1);
    }
    if (found >= 0)
        entry.m_bStaffType = static_cast<std::uint8_t>(found);
    m_Options.m_bSpacing = true;
    m_bPending = true;
}

// The value is narrowed to 16 bits, so the caller must pass a spacing that fits.
void CSystemManagerModel::CommitStaffSpacing(int row, int spacing)
{
    if (!IsCurrentRow(row))
        return;
    editedEntry(row).m_nGapBelow = static_cast<std::int16_t>(spacing);
    m_Options.m_bSpacing = true;
    m_bPending = true;
}

void CSystemManagerModel::CommitVoiceProgram(int row, int voice, int program)
{
    if (!IsCurrentRow(row) || voice < 0 || voice >= kVoicesPerPart)
        return;
    // Choosing the program already shown leaves the link to the template alone. A different one
    // cuts the link, since VoiceProgram would otherwise go on returning the template's program.
    if (program != VoiceProgram(row, voice)) {
        VoiceMidi& midi = m_Master.m_aMidi[RowAt(row).m_nPart][voice];
        midi.m_bProgram = static_cast<std::uint8_t>(program);
        midi.m_bProgramFromTemplate = 0;
    }
    m_Options.m_bVoices = true;
    m_bPending = true;
}

// Copies voices and spacing between the two working tables, as far as their options are on. Active
// mode with a scope of all or the super system goes from system to master; Super mode with another
// scope goes from master to system. Parts without a staff in the system are left out.
void CSystemManagerModel::syncTables()
{
    if (!m_bHasSystem)
        return;
    const bool toMaster = m_eMode == ControlMode::Active &&
                          (m_nScope == kScopeAll || m_nScope == kScopeSuperSystem);
    const bool toSystem = m_eMode == ControlMode::Super && m_nScope != kScopeSuperSystem;
    if (!toMaster && !toSystem)
        return;
    for (int n = 0; n < m_System.m_nCount; ++n) {
        StaffEntry& system = m_System.m_aEntries[n];
        if (system.m_bPart >= masterCount())
            continue;
        StaffEntry& master = m_Master.m_Master.m_aEntries[system.m_bPart];
        StaffEntry& to = toMaster ? master : system;
        const StaffEntry& from = toMaster ? system : master;
        if (m_Options.m_bVoices)
            std::memcpy(to.m_abVoiceTemplates, from.m_abVoiceTemplates, kVoicesPerPart);
        if (m_Options.m_bSpacing) {
            to.m_bStaffType = from.m_bStaffType;
            to.m_nGapBelow = from.m_nGapBelow;
        }
    }
}

// Spacing reaches the master table just for the two scopes that include it; for the others it
// belongs to the systems. Voices and names are written whatever the scope, because the score part
// holds them once.
void CSystemManagerModel::writeMaster(ScorePart& target) const
{
    const bool spacing =
        m_Options.m_bSpacing && (m_nScope == kScopeSuperSystem || m_nScope == kScopeAll);
    target.m_Master.m_nCount = m_Master.m_Master.m_nCount;
    for (int n = 0; n < kMaxStaves; ++n) {
        StaffEntry& entry = target.m_Master.m_aEntries[n];
        const StaffEntry& edited = m_Master.m_Master.m_aEntries[n];
        if (m_Options.m_bVoices)
            std::memcpy(entry.m_abVoiceTemplates, edited.m_abVoiceTemplates, kVoicesPerPart);
        if (spacing) {
            entry.m_bStaffType = edited.m_bStaffType;
            entry.m_nGapBelow = edited.m_nGapBelow;
        }
    }
    if (m_Options.m_bPartNames)
        std::copy(std::begin(m_Master.m_aParts), std::end(m_Master.m_aParts),
                  std::begin(target.m_aParts));
    if (m_Options.m_bVoices)
        for (int p = 0; p < kMaxParts; ++p)
            std::copy(std::begin(m_Master.m_aMidi[p]), std::end(m_Master.m_aMidi[p]),
                      std::begin(target.m_aMidi[p]));
}

// A visibility change replaces the system's whole table, so it ends there; voices and spacing are
// copied again in settleStaves. ApplyStaffTable takes a writable pointer, hence the local copy.
void CSystemManagerModel::applyToSystem(CScoreCore& working) const
{
    if (m_Options.m_bVisibility) {
        SystemStaffTable table = m_System;
        working.ApplyStaffTable(&table, kSystemLevel);
        return;
    }
    copyEntries(working, m_Options.m_bVoices, m_Options.m_bSpacing);
}

// Entries are matched by part because systems in the range may show different staves. If m_System
// has parts 0 and 2 and the target 0, 1 and 2, part 1 keeps its values.
void CSystemManagerModel::copyEntries(CScoreCore& working, bool voices, bool spacing) const
{
    SystemStaffTable* table = working.GetStaffTable(kCursor);
    if (table == nullptr)
        return;
    for (int n = 0; n < table->m_nCount; ++n) {
        StaffEntry& entry = table->m_aEntries[n];
        const int from = systemEntryOf(entry.m_bPart);
        if (from < 0)
            continue;
        const StaffEntry& edited = m_System.m_aEntries[from];
        if (voices)
            std::memcpy(entry.m_abVoiceTemplates, edited.m_abVoiceTemplates, kVoicesPerPart);
        if (spacing) {
            entry.m_bStaffType = edited.m_bStaffType;
            entry.m_nGapBelow = edited.m_nGapBelow;
        }
    }
}

// One system is visited where the cursor stands. The wider scopes leave cursor 0 on the last
// system, and kScopeSystemOn starts from wherever the cursor is, so the caller must return to the
// user's system before a further walk.
void CSystemManagerModel::forEachRangeSystem(CScoreCore& score, const std::function<void()>& visit) const
{
    if (m_nScope == kScopeSystem)
        visit();
    else
        forEachSystem(score, m_nScope == kScopeSystemOn, visit);
}

void CSystemManagerModel::settleStaves(CScore& score)
{
    // The values are copied before sorting, and arpeggios are linked after it, when the staves
    // have their final order.
    forEachRangeSystem(score, [&] {
        copyEntries(score, true, true);
        SortStavesByPosition(score.GetContext(), kCursor);
        RelinkStaveArpeggios(&score, kCursor);
    });
    // Parts are removed after the walk, once all systems have been settled by the old part
    // numbers.
    if (m_nScope == kScopeAll)
        removePartsWithoutStaff(score);
}

void CSystemManagerModel::removePartsWithoutStaff(CScoreCore& working)
{
    ScoreContext* context = working.GetContext();
    ScorePart* part = scorePartAt(context, kCursor);
    const int scorePart = working.GetScorePartIndex(kCursor);
    if (part == nullptr || !m_bHasSystem)
        return;
    bool removed = false;
    // Runs from the highest part down, so removing one leaves the numbers still to be tested
    // unchanged and they keep matching m_System. If part 1 of 0 to 3 has no staff, parts 2 and 3
    // become 1 and 2.
    for (int p = std::clamp<int>(part->m_Master.m_nCount, 0, kMaxStaves) - 1; p >= 0; --p) {
        if (systemEntryOf(p) >= 0)
            continue;
        StaffTable::RemoveMasterEntry(PartTableOf(*part), p);
        // The systems are walked through cursor 3, so cursor 0 does not move.
        ResetCursor(context, kReadCursor);
        if (SelectScorePart(context, kReadCursor, scorePart) != 0)
            ForEachSystemTable(context, kReadCursor, [p](SystemStaffTable& table, int /*number*/) {
                StaffTable::RenumberParts(table, p, false);
            });
        // The voices switched off follow their parts to the new numbers.
        std::move(m_abVoiceChecked.begin() + p + 1, m_abVoiceChecked.end(),
                  m_abVoiceChecked.begin() + p);
        // The last place has no follower to take flags from, so it starts with its voices switched
        // on.
        m_abVoiceChecked.back().fill(true);
        removed = true;
    }
    ResetCursor(context, kReadCursor);
    if (!removed)
        return;
    SystemStaffTable& master = part->m_Master;
    // A master entry's part number equals its index, and the removals have left gaps in that
    // numbering.
    for (int n = 0; n < std::clamp<int>(master.m_nCount, 0, kMaxStaves); ++n)
        master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
    // Fewer parts: every used voice is given a free channel again.
    AssignMidiChannels(context);
}

void CSystemManagerModel::applyTemplateClefs(CScore& score)
{
    // Staves the apply created start without a clef: they take the leading
    // signatures of the staff above (or below) them.
    forEachRangeSystem(score, [&] {
        TemplateClefParts parts;
        parts.m_abChanged.fill(true);
        parts.m_abDone.fill(true);
        ApplyTemplateClefs(score, parts);
    });
}

// Writes the copies in a transaction, then works on the score itself for layout, signatures,
// glissandos, groups and MIDI. The order matters: staves must exist before they get clefs, and be
// laid out before they are sorted.
ApplyOutcome CSystemManagerModel::Apply()
{
    // Tested before anything is touched, so a refusal leaves both the score and the working copies
    // as they were.
    if (m_Options.m_bVisibility && !AnyCurrentVisible())
        return ApplyOutcome::NoVisiblePart;
    CScore& score = *m_Doc.GetScore();
    syncTables();
    // False when names alone change or when the scope is the super system: then the master block
    // is written and no system is visited.
    const bool rangeWork = (m_Options.m_bVisibility || m_Options.m_bVoices || m_Options.m_bSpacing) &&
                           m_nScope != kScopeSuperSystem && m_bHasSystem;
    // The number is kept because the walks and the rebuilt score move the cursor. It is below 0
    // when no system is selected, and then there is nothing to return to.
    const int systemNumber = GetSystemNumber(score.GetContext());
    const int level = m_nScope == kScopeSystem ? kSystemLevel : kScorePartLevel;
    const auto backToSystem = [&] {
        if (systemNumber >= 0)
            GoToSystemNumber(score.GetContext(), systemNumber);
    };
    bool changed = false;
    {
        // Lives until the end of this block, so it covers the layout steps after the transaction
        // as well.
        const CMidiSyncPause syncOff;
        {
            // A range's systems lose their staves one by one: whether another
            // version still holds each comes from one count of them all.
            const CSharedStaveUsers sharedUsers(*m_Doc.GetHeader());
            CScoreCore working(m_Doc.GetHeader(), nullptr);
            if (m_Doc.BeginScoreTransaction(working) != 0) {
                *working.GetStaffTypes() = m_Types;
                *working.GetInstrumentTemplates() = m_Templates;
                // The types and templates are set before this, because the entries written here
                // refer to them by index.
                if (ScorePart* part = scorePartAt(working.GetContext(), kCursor))
                    writeMaster(*part);
                if (rangeWork)
                    forEachRangeSystem(working, [&] { applyToSystem(working); });
                changed = m_Doc.EndScoreTransaction(working, true, nullptr) != 0;
            }
        }
        // Returns without a reload, so the user's edits stay in the working copies.
        if (!changed)
            return ApplyOutcome::Failed;
        // Needed before the next walk: with kScopeSystemOn it would otherwise start at the last
        // system visited.
        backToSystem();
        ScoreContext* context = score.GetContext();
        if (rangeWork && (m_Options.m_bVisibility || m_Options.m_bSpacing)) {
            applyTemplateClefs(score);
            backToSystem();
            MergeCloseBarlinesIn(context, level, false);
            RelayoutBarlines(score, level);
            if (m_nScope == kScopeSystem)
                UnifyKeySignatures(context, 1);
            UnifyTimeSignatures(context, 1);
            backToSystem();
        }
        if (rangeWork && m_Options.m_bVisibility) {
            // Once laid out, the staves settle into their places: sorted top
            // to bottom, their arpeggios paired again, and under "All" the
            // parts left without a staff gone. This belongs to the same
            // undo step, so that one Undo gives back the whole apply.
            backToSystem();
            // Staves may change place here, so the barlines are merged and laid out a second time
            // below.
            settleStaves(score);
            backToSystem();
            MergeCloseBarlinesIn(context, level, false);
            RelayoutBarlines(score, level);
            backToSystem();
        }
        ApplyToScoreLevel(score, kGlissandoLevelScore);
        backToSystem();
    }
    // Only an apply that took place removes the notes of the voices it
    // switched off.
    if (m_nScope != kScopeSuperSystem)
        removeSwitchedOffVoices();
    // Runs after parts may have been removed, so the groups are fitted to the final master table.
    if (SystemStaffTable* master = score.GetMasterStaffTable(kCursor)) {
        NormalizeStaffGroups(*master);
        ApplyStaffGroups(score, kCursor);
    }
    RebuildScoreMidi(score.GetContext(), kCursor);
    // Takes back just the groups that were applied; edits in the other groups of the master block
    // stay.
    Reload(m_Options);
    return ApplyOutcome::Applied;
}

// Has an undo step of its own, apart from the one for the apply. It does nothing unless the
// visibility option is on, even with voices unchecked.
void CSystemManagerModel::removeSwitchedOffVoices()
{
    if (!m_Options.m_bVisibility)
        return;
    std::array<VoiceFilter, kMaxParts> filters{};
    bool any = false;
    for (int part = 0; part < kMaxParts; ++part)
        for (int voice = 0; voice < kVoicesPerPart; ++voice)
            if (!m_abVoiceChecked[static_cast<std::size_t>(part)][static_cast<std::size_t>(voice)]) {
                filters[static_cast<std::size_t>(part)][static_cast<std::size_t>(voice)] = 1;
                any = true;
            }
    // Leaves before the edit is opened, so an apply with all voices checked adds no second undo
    // step.
    if (!any)
        return;
    CScore& score = *m_Doc.GetScore();
    // The scope codes serve as levels here, except for "All", which is narrowed to the score part.
    const int level = m_nScope == kScopeAll ? kScorePartLevel : m_nScope;
    bool wholeRest = false;
    CUndoableEdit edit(score, kScorePartLevel);
    // The edit is told whether notes were in fact removed.
    edit.End(RemoveVoices(&score, level, filters, wholeRest) > 0);
}

// Hands over copies and leaves the score alone. The tables are synchronised first, so that both
// carry the values of the controlling mode.
void CSystemManagerModel::FillApplyToNew(SystemManagerChoice& choice)
{
    syncTables();
    choice = SystemManagerChoice{};
    for (int n = 0; n < std::clamp<int>(m_System.m_nCount, 0, kMaxStaves); ++n) {
        // These are positions in the system table, not part numbers. With parts 0 and 2 shown, the
        // staves are 0 and 1, while the voice flags come from parts 0 and 2.
        choice.m_anStaves.push_back(n);
        choice.m_abVoicesShown.push_back(
            m_abVoiceChecked[std::min<std::size_t>(m_System.m_aEntries[n].m_bPart, kMaxParts - 1)]);
    }
    choice.m_bVisibility = m_Options.m_bVisibility;
    // Names go along whatever the option says, unlike the other three groups.
    choice.m_bPartNames = true;
    choice.m_bVoices = m_Options.m_bVoices;
    choice.m_bSpacing = m_Options.m_bSpacing;
    choice.m_bMaster = m_nScope == kScopeAll;
    choice.m_StaffTable = m_System;
    choice.m_StaffData = m_Master;
    choice.m_StaffTypes = m_Types;
    choice.m_Templates = m_Templates;
}
