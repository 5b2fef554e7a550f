#pragma once
// CInvisView: the view of a MIDI document. It is never shown: its frame
// becomes the active document window without appearing, so that the main
// frame shows the MIDI menu and routes its commands here, then to the
// document (Realtime > Play, Stop, Rewind and Set Play Range). A bound
// document's view stays unshown just the same.

#include "app/view.h"
#include "midi/playback/mid_doc_view.h"

class CMidiDocument;

class CInvisView : public CView, public IMidiDocView
{
public:
    static constexpr int kIdsPlay = 24614;  // "Play"
    static constexpr int kIdsPause = 24615; // "Pause"

    explicit CInvisView(CMidiDocument& document);
    ~CInvisView() override;

    bool HasVisibleFrame() const override { return false; }

    // IMidiDocView: the view only keeps what it is told.
    void OnUpdate(const void* sender, int hint, const CMidiHint* object) override;
    std::string GetFrameCaption() const override { return m_strCaption; }
    void SetFrameCaption(const std::string& caption) override { m_strCaption = caption; }

    // The track shown (127: every track) and the selected index (-1: none)
    // of the MIDI views' common state.
    int m_nTrackShown = 127;
    int m_nSelectedIndex = -1;

private:
    CMidiDocument& m_Document;
    std::string m_strCaption;
};
