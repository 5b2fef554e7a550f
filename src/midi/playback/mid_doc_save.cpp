/*
 * Saves the document's sequence as a Standard MIDI File, plain or in a RIFF wrapper. OnFileSave
 * chooses between the document's own path and an empty one, DoSave turns an empty path into a
 * question to the user, and SaveMidiFile writes the result. The file kind travels with the name
 * from the dialog to the writer, and a kind of 0 means that no file was chosen.
 */
#include "midi/playback/mid_doc.h"

#include "app/app_settings.h"
#include "midi/playback/midi_file_names.h"
#include "midi/playback/save_file_dialog.h"
#include "midi/sequence/smf_file.h"
#include "platform/path_parts.h"
#include "platform/string_table.h"

#include <string>

bool CMidDoc::SaveMidiFile(const std::string& path, int kind)
{
    MakeCurrent();
    if (!GetSequence().WriteMidiFile(*this, path, kind))
        return false;
    // Cleared only after a successful write, so a failed save leaves the document marked as
    // changed.
    SetModifiedFlag(false);
    return true;
}

bool CMidDoc::DoSave(const std::string& path, bool replace)
{
    MakeCurrent();
    // Has to precede the prompt, since the title is the source of the proposed file name below.
    SetTitleFromScore();
    // A path passed in is written as format 1; only the prompt can choose another kind.
    int kind = kSmfFormat1;
    std::string name = path;
    if (name.empty()) {
        name = m_strPathName;
        if (replace && name.empty())
            name = ProposedMidiFileName(m_strTitle);
        kind = PromptSaveFileName(name, replace ? kIdsSaveAsTitle : kIdsSaveCopyAsTitle);
        if (kind == 0)
            return false;
    }
    // The file is written whole beside its target and moved over it only
    // when complete, so a failure leaves whatever was there, the user's old
    // file included, and nothing is deleted.
    if (!SaveMidiFile(name, kind))
        return false;
    // A saved copy leaves the document on its old path, and so does saving a bound document.
    if (replace && !IsBound()) {
        SetPathName(name);
        UpdateFrameTitles();
    }
    return true;
}

bool CMidDoc::OnFileSave()
{
    // An empty path makes DoSave ask, so a file that cannot be written leads to the dialog with
    // its old name filled in.
    const bool writable = !m_strPathName.empty() && IsReadWriteFile(m_strPathName);
    return DoSave(writable ? m_strPathName : std::string(), true);
}

int CMidDoc::GetFileKind() const
{
    const CMidiSequence& sequence = GetSequence();
    const bool riff = !sequence.m_ParentChunk.IsEmpty();
    const bool format0 = sequence.GetHeader().m_wFormat == 0;
    // Relies on format 1 following format 0 directly in both pairs of kinds: a RIFF file whose
    // header says format 1 gives kSmfRiffFormat0 + 1.
    return (riff ? kSmfRiffFormat0 : kSmfFormat0) + (format0 ? 0 : 1);
}

int CMidDoc::PromptSaveFileName(std::string& name, int titleId)
{
    if (m_pSaveDialog == nullptr)
        return 0;
    SaveFileRequest request;
    request.strTitle = std::string(platform::LoadString(titleId));
    // The filters are added in the order of the kinds because the dialog's filter index is used as
    // the kind, both in the request and in the answer.
    for (int kind = kSmfFormat0; kind <= kSmfRiffFormat1; ++kind)
        request.aFilters.emplace_back(
            std::string(platform::LoadString(kIdsMidiFilter0 + kind - kSmfFormat0)),
            kind >= kSmfRiffFormat0 ? "*.rmi" : "*.mid");
    request.nFilterIndex = GetFileKind();
    request.strFileName = SaveDialogFileName(name);
    request.strFolder = g_strDirSaveMIDI;
    const std::optional<SaveFileChoice> choice = m_pSaveDialog->Ask(request);
    if (!choice || choice->nFilterIndex < kSmfFormat0 || choice->nFilterIndex > kSmfRiffFormat1)
        return 0;
    g_strDirSaveMIDI = platform::GetDirectoryPart(choice->strPath, true);
    name = WithMidiExtension(choice->strPath, choice->nFilterIndex);
    return choice->nFilterIndex;
}
