#include "print/pdf_export.h"

#include "print/pdf_device.h"
#include "print/print_run.h"

bool SaveScorePdf(CScore& score, CScoreRenderer& staves, const PrintRange& range,
                  const std::string& path, std::string* error)
{
    CPdfDevice device(path);
    const PrintRunResult run =
        PrintScorePages(score, staves, range, range.m_nMinPage, range.m_nMaxPage, device,
                        kPdfResolution);
    if (run.m_bStarted && run.m_nPages < range.m_nMaxPage - range.m_nMinPage + 1) {
        // A page that did not begin spoils the file: the old one stays.
        if (error != nullptr)
            *error = device.Error();
        return false;
    }
    return device.End(error);
}
