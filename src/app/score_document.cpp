#include "app/score_document.h"

#include "app/app_mode_flags.h"
#include "app/app_seams.h"

CScoreDocument::CScoreDocument(CDocTemplate& docTemplate, const ScoreDocumentContext& context)
    : CDocument(docTemplate), m_Context(context), m_FileHost(*this, context.pModeFlags, context.pDialogs)
{
    registerDocumentCommands();
    m_Model.m_pFileHost = &m_FileHost;
    m_Model.m_pAutoSaveHost = &m_FileHost;
    m_Model.m_pPageImageDialogs = &m_PageImageDialogs;
}

bool CScoreDocument::OnNewDocument()
{
    const std::uint32_t modes = m_Context.pModeFlags != nullptr ? *m_Context.pModeFlags : 0;
    const bool made = runNewDocumentStep(modes);
    if (m_Context.pModeFlags != nullptr)
        *m_Context.pModeFlags &= ~kModeNewDocumentBits;
    // A score made from another file is named after it.
    if (made && !m_Model.m_strTitle.empty())
        SetTitle(m_Model.m_strTitle);
    return made;
}

bool CScoreDocument::runNewDocumentStep(std::uint32_t modes)
{
    INewScoreModes& modesSeam = NewScoreModes();
    if ((modes & kModeConvertMidi) != 0)
        return modesSeam.ConvertMidi(m_Model);
    if ((modes & kModeRecognizeScan) != 0)
        return modesSeam.Recognize(m_Model,
                                   m_Context.pScanFile != nullptr ? *m_Context.pScanFile : "");
    if ((modes & kModeFromVisibleStaves) != 0)
        return modesSeam.BuildFromVisibleStaves(m_Model);
    if ((modes & kModeRefuseNew) != 0)
        return false;
    if ((modes & kModeImportNiff) != 0)
        return modesSeam.ImportNiff(m_Model,
                                    m_Context.pNiffPath != nullptr ? *m_Context.pNiffPath : "");
    return modesSeam.RunNewDocumentDialog(m_Model);
}

bool CScoreDocument::OnOpenDocument(const std::string& path)
{
    return m_Model.OnOpenDocument(path);
}

bool CScoreDocument::SaveForClose()
{
    return m_Model.DoSave(GetPathName(), true);
}
