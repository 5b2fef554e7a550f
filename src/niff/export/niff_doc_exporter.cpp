/*
 * Fetches the document's score and runs an exporter made for that one call; a document without a
 * score yields kNiffExportNotBuilt and no exporter is made.
 */
#include "niff/export/niff_doc_exporter.h"

#include "niff/export/niff_export.h"
#include "niff/niff_export_files.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

int CNiffDocExporter::ExportFile(CEMFDoc& doc, const std::string& path)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return kNiffExportNotBuilt;
    CNiffExport exporter(*score);
    return exporter.ExportFile(path);
}

int CNiffDocExporter::ExportParts(CEMFDoc& doc, const std::string& path, const NiffVariantFlags& flags)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return kNiffExportNotBuilt;
    CNiffExport exporter(*score);
    // The flags go by position: long offsets, split parts, full staff set, lyric ids.
    return exporter.ExportParts(path, flags.m_bFirst, flags.m_bSecond, flags.m_bThird, flags.m_bFourth);
}
