/*
 * Connects the framework's document commands and overrides to the song model, which does the
 * actual work. The constructor binds the commands by id, and OnCmdMsg makes this document's model
 * current before passing an id on to the base class.
 */
#include "midi/app/midi_document.h"

#include "app/app.h"
#include "app/doc_template.h"
#include "midi/playback/midi_controls.h"
#include "midi/playback/midi_devices_dialog.h"

CMidiDocument::CMidiDocument(CDocTemplate& docTemplate, const MidDocServices& services,
                             QWidget* dialogParent)
    : CDocument(docTemplate), m_Model(services), m_pDialogParent(dialogParent)
{
    OnCommand(kCmdFileSave, [this] { m_Model.OnFileSave(); });
    OnCommand(kCmdFileSaveAs, [this] { m_Model.DoSave({}, true); });
    OnCommand(kCmdMidiDevices, [this] { OnMidiDevices(); },
              [this](CCmdUI& ui) { ui.Enable(!m_Model.GetPlayer().IsPlaying()); });
    OnCommand(kCmdPlayPause, [this] { m_Model.OnPlayPauseCommand(); });
    OnCommand(kCmdConsole, [this] { m_Model.ToggleConsole(false); },
              [this](CCmdUI& ui) { ui.SetCheck(m_Model.IsControlVisible(kMidiConsole) ? 1 : 0); });
    OnCommand(kCmdRefreshMidi, [this] { m_Model.OnRefreshMidi(); },
              [this](CCmdUI& ui) { ui.Enable(m_Model.IsBound()); });
}

bool CMidiDocument::OnNewDocument()
{
    return m_Model.OnNewDocument();
}

bool CMidiDocument::OnOpenDocument(const std::string& path)
{
    if (!m_Model.OnOpenDocument(path))
        return false;
    // Reached only after a successful open, so a failed one doesn't record its path.
    m_Model.SetPathName(path);
    return true;
}

bool CMidiDocument::SaveForClose()
{
    return m_Model.OnFileSave();
}

bool CMidiDocument::OnCmdMsg(int id, CCmdUI* ui)
{
    m_Model.MakeCurrent();
    return CDocument::OnCmdMsg(id, ui);
}

bool CMidiDocument::ConvertToScore()
{
    if (CApp* app = GetApp())
        app->OnConvertMidiToVov();
    // The conversion has already run, so Cancel keeps this document open without undoing it.
    if (!SaveModified())
        return false;
    // This destroys the document, so no member may be used afterwards.
    GetDocTemplate().CloseDocument(*this);
    return true;
}

void CMidiDocument::OnMidiDevices()
{
    // A dialog that yields no choice leaves the devices alone.
    if (const std::optional<MidiDevicesChoice> choice = AskMidiDevices(m_Model, m_pDialogParent))
        m_Model.OnMidiDevices(*choice);
}
