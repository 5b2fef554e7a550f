/*
 * Collects a page's barlines in a localizer created on first use, runs the recognition with it and
 * then drops it, so the next page starts with a fresh one.
 */
#include "recognition/signs/sign_recognizer.h"

#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/signs/recognize_signs.h"

CSignRecognizer::CSignRecognizer() = default;
// Defined here because destroying the unique_ptr needs the complete CLocalizer, which the header
// only declares.
CSignRecognizer::~CSignRecognizer() = default;

CLocalizer& CSignRecognizer::PageLocalizer()
{
    if (m_pLocalizer == nullptr)
        m_pLocalizer = std::make_unique<CLocalizer>();
    return *m_pLocalizer;
}

void CSignRecognizer::AddBarline(int staff, const SRect& rect, int spaceRow)
{
    LocAddBarline(PageLocalizer(), staff, &rect, spaceRow);
}

int CSignRecognizer::RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                                    PageBarlines& barlines, RecognitionJob& job)
{
    const int result = ::RecognizeSigns(page, PageLocalizer(), context, table, barlines, job);
    // Nothing of the page outlives it.
    m_pLocalizer.reset();
    return result;
}
