#include "dialogs/new_doc_dialog.h"

#include "platform/vov_document_block.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/page_layout.h"

namespace
{

// Byte of the "VOVDocument" block that keeps the last system type chosen.
constexpr int kStoredSystemTypeByte = 9;
// The margins of the type's page, in page units.
constexpr std::uint16_t kTemplateSideMargin = 150;
constexpr std::uint16_t kTemplateTopMargin = 400;
constexpr int kFormatTop = 8;
constexpr int kFormatBottom = 9;
constexpr int kFormatLeft = 10;
constexpr int kFormatRight = 11;
constexpr int kFormatPaper = 1;
constexpr int kNewScoreTempo = 120;

// The built-in tables exist for the first two types; the others start
// from "Solo / Part".
int storedSystemType()
{
    const int stored = g_VovDocBlock.Byte(kStoredSystemTypeByte);
    return stored == kSystemTypePiano ? kSystemTypePiano : kSystemTypeSolo;
}

} // namespace

bool INewDocDialog::DoModalNew(NewScoreSettings& /*record*/)
{
    return true;
}

NewScoreSettings StoredNewDocumentRecord()
{
    NewScoreSettings record;
    record.m_nSystemType = storedSystemType();
    SetPageFormatDefaults(record.m_Format);
    record.m_Format.m_awWords[kFormatTop] = kTemplateTopMargin;
    record.m_Format.m_awWords[kFormatBottom] = 0;
    record.m_Format.m_awWords[kFormatLeft] = kTemplateSideMargin;
    record.m_Format.m_awWords[kFormatRight] = kTemplateSideMargin;
    const int paper = record.m_Format.m_awWords[kFormatPaper];
    LoadDefaultStaffTable(record.m_StaffTable, record.m_nSystemType, paper);
    StaffTypeTable types{};
    LoadDefaultStaffTypes(types, record.m_nSystemType, paper);
    record.m_nStavesPerSystem = record.m_StaffTable.m_nCount;
    record.m_nSystems = record.m_StaffTable.m_nDefined;
    record.m_nLineSpacing = types.m_aTypes[0].m_nSize;
    record.m_strTitle = "Untitled";
    record.m_bShowTitle = true;
    record.m_bShowSubtitle = true;
    record.m_bShowPartName = true;
    record.m_bInsertClefs = true;
    record.m_nTempo = kNewScoreTempo;
    return record;
}
