/*
 * Sets up an engraved page and an empty score so that the recognition steps can run on them
 * without the driver. The constructor gives the analysis and the score the same size and
 * resolution, and Recognise then goes from analysis to systems to barlines, stopping at the first
 * failure. Page size and resolution are also set globally, so objects of this class should not
 * overlap in lifetime.
 */
#include "recognised_page.h"

#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/score_records/barline_records.h"
#include "recognition/pages/score_records/system_objects.h"
#include "recognition/symbols/wavy_stroke.h"
#include "store/page_resolution.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <gtest/gtest.h>

CRecognisedPage::CRecognisedPage(const std::string& name, const Edit& edit)
    : m_previous(g_PageImageSize), m_truth(LoadPageTruth(name)), m_image(LoadEngravedImage(name)),
      m_page(m_image != nullptr ? CTestPage(*ImageListGet(m_image.get(), 0)) : CTestPage(1, 1))
{
    // The edit must precede the descriptor copy below and the analysis.
    if (edit)
        edit(m_page, m_truth);
    if (m_image != nullptr)
        m_job.m_pImage = ImageListGet(m_image.get(), 0);
    m_analysis.SetResolution(m_truth.value("dpi", 300));
    m_analysis.Descriptor() = m_page.Descriptor();
    // The store makes the page's records by the page's resolution and
    // size, which the driver hands it.
    SetPageResolution(m_analysis.RecDpi());
    EXPECT_EQ(SelectScorePart(score.context, 0, 0), SL_SCOREPART);
    EXPECT_EQ(SelectPage(score.context, 0, 0), SL_PAGE);
    // The page takes the image's size, as the driver gives it.
    PageFormat& format = *GetPageFormat(score.context, 0);
    format.SetResolution(m_truth.value("dpi", 300));
    format.SetSize(m_page.Width(), m_page.Height());
    g_PageImageSize = m_analysis.Descriptor();
}

CRecognisedPage::~CRecognisedPage()
{
    // The size returns to its saved value, the resolution to a fixed 300.
    g_PageImageSize = m_previous;
    SetPageResolution(300);
}

int CRecognisedPage::Recognise()
{
    if (AnalysePage(m_analysis, m_page.Bits(), score.context, &IsWavyStrokeRect) != 1)
        return 0;
    // The table is dereferenced only once AnalysePage has succeeded.
    PageStaffTable& table = *m_analysis.StaffTable();
    if (BuildSystemObjects(m_analysis, score.header, score.context, table, m_analysis.BarlineBuffer(),
                           m_analysis.SpaceBarlineBuffer()) != 1)
        return 0;
    return WriteSystemBarlines(m_analysis, score.context, table, *m_analysis.BarlineBuffer(), false);
}
