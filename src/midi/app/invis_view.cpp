/*
 * Ties a hidden view to its document's playback model. The constructor registers the view with the
 * model and binds the playback commands, whose update handlers enable Play and Stop and switch
 * Play's caption to Pause during playback. The destructor takes the registration back if the
 * document still exists.
 */
#include "midi/app/invis_view.h"

#include "midi/app/midi_document.h"
#include "midi/playback/instrument_settings_dlg.h"
#include "midi/playback/play_range_dialog.h"
#include "platform/string_table.h"

CInvisView::CInvisView(CMidiDocument& document) : CView(document), m_Document(document)
{
    hide();
    CMidDoc& model = document.GetModel();
    model.AddView(this);
    // The handlers hold the model by reference, so they may run only while the document lives.
    OnCommand(kCmdRealtimePlay, [&model] { model.RealtimePlay(); },
              [&model](CCmdUI& ui) {
                  ui.Enable(model.CanPlay());
                  ui.SetText(std::string(
                      platform::LoadString(model.GetPlayer().IsPlaying() ? kIdsPause : kIdsPlay)));
              });
    OnCommand(kCmdRealtimeStop, [&model] { model.Stop(); },
              [&model](CCmdUI& ui) { ui.Enable(model.IsActive()); });
    OnCommand(kCmdRewind, [&model] { model.Rewind(); });
    OnCommand(kCmdPlayRange, [this, &model] { RunPlayRangeDialog(model, window()); });
    OnCommand(kCmdInstrumentSettings, [this, &model] {
        RunInstrumentSettingsDialog(model, CMidiSequence::kNoTrack, kEveryChannel, window());
    });
}

CInvisView::~CInvisView()
{
    // The document may be gone already when the frame goes last.
    if (GetDocument() != nullptr)
        m_Document.GetModel().RemoveView(this);
}

void CInvisView::OnUpdate(const void* /*sender*/, int /*hint*/, const CMidiHint* /*object*/) {}
