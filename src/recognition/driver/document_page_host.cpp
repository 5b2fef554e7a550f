/*
 * Serves the recognition driver from a score document. Each page-list entry is laid out into
 * m_Record, then copied into the driver's job, with the image passed as a bare pointer that the
 * job does not own. Rests and the stave value go straight on to note entry and the document.
 */
#include "recognition/driver/document_page_host.h"

#include "editops/note_insertion.h"
#include "editops/signature_unify.h"
#include "vovdoc/emf_doc.h"

#include <cstring>

int CDocumentPageHost::ApplyPageLayout(RecognitionJob& job, int index, int mode)
{
    // Later calls keep whatever job fields are not assigned below.
    if (mode == 0 && index == kFirstPage)
        job = {};
    const int result = m_Doc.ApplyPageLayout(m_Record, index, mode);
    if (result == kPageLayoutNone)
        return kPageListEnd;
    static_assert(sizeof job.m_szPath == sizeof m_Record.m_szPath);
    std::memcpy(job.m_szPath, m_Record.m_szPath, sizeof job.m_szPath);
    job.m_nPageNumber = m_Record.m_nPageNumber;
    job.m_pImage = m_Record.m_pImage.get();
    // A file group returns before the paper fields, which therefore keep their earlier values.
    if (result == kPageLayoutFileGroup) {
        job.m_pImage = nullptr;
        return kPageListMarker;
    }
    job.m_nStaffSizeClass = static_cast<std::uint16_t>(m_Record.m_nPaperType);
    job.m_nStaffSizeFlag = static_cast<std::uint16_t>(m_Record.m_nOrientation);
    job.m_dMinWidth = m_Record.m_dPaperWidth;
    job.m_dMinHeight = m_Record.m_dPaperHeight;
    job.m_nEndingOption = m_Record.m_nEndingFlag;
    return kPageListImage;
}

void CDocumentPageHost::InsertEmptyRests(ScoreContext* context)
{
    // Note value 2 is the whole note; no head makes it a rest.
    static constexpr NoteEntry kWholeRest{.m_bValue = 2, .m_bNote = false};
    ::InsertEmptyRests(context, 1, [](ScoreContext* c, SPoint page) {
        return InsertNoteAt(c, page, kWholeRest);
    });
}

void CDocumentPageHost::SetStaveValue(int value)
{
    m_Doc.m_nStaffSpace = value;
}
