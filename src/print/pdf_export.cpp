#include "print/pdf_export.h"

#include "platform/text_codepage.h"
#include "print/pdf_device.h"
#include "print/print_run.h"
#include "store/score_tree.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <filesystem>
#include <string_view>

namespace
{

// The file's title: the score's, else the file's name without its
// extension, as a reader lists it rather than as an untitled document.
std::string pdfTitle(CScore& score, const std::string& path)
{
    const ScoreContext* context = score.GetContext();
    if (context != nullptr && context->m_szTitle[0] != '\0')
        return Cp1252ToUtf8(std::string_view(
            context->m_szTitle, strnlen(context->m_szTitle, sizeof context->m_szTitle)));
    return std::filesystem::path(path).stem().string();
}

} // namespace

bool SaveScorePdf(CScore& score, CScoreRenderer& staves, const PrintRange& range,
                  const std::string& path, std::string* error)
{
    CPdfDevice device(path, pdfTitle(score, path));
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
