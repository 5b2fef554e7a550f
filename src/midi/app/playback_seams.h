#pragma once
// What the application asks of the MIDI side, answered by playback: the
// timer library with its sound outputs at start-up, the MIDI template's
// documents and hidden views, and the handlers of the library's messages
// and the transport keys. The program's main installs one with the
// process's services.
//
// MIDI input: the devices are the ALSA sequencer's inputs unless others
// are given; they are the process's while the seams live.

#include "app/midi_doc_seam.h"
#include "app/midi_startup_seam.h"

#include "platform/midi_input.h"
#include "platform/timer_outputs.h"

#include <functional>
#include <memory>

class CQtSaveFileDialog;

class CPlaybackSeams : public IMidiStartup,
                       public IMidiDocumentHandlers,
                       public IMidiDocumentTemplate
{
public:
    // The ports the timer library plays through; the program's are the
    // built-in synthesizer and the ALSA sequencer's outputs.
    using PortMaker = std::function<platform::TimerOutputPorts()>;

    explicit CPlaybackSeams(PortMaker makePorts = {}, platform::IMidiInputs* inputs = nullptr);
    ~CPlaybackSeams() override;

    // IMidiStartup
    std::optional<std::string> InitTimerDll() override;
    void StartBackgroundLoads() override;
    void SetTimerMessageTarget(platform::IMessageTarget& frame) override { m_pWindow = &frame; }
    void CreatePlayBar() override;
    void CloseTimerDll() override;
    int CountMidiInputDevices() override;
    void OpenMidiInputs(std::uint32_t mask) override;
    void CloseMidiInputs() override;

    // IMidiDocumentHandlers: the library's messages. The router hands 0x506
    // on with its wParam (the status) before its lParam (the tick).
    void SetPlayPosition(CMidDoc& doc, std::int32_t status, std::int32_t tick) override;
    void OnTimerTakenEvent(CMidDoc& doc, int flag) override;
    void SetPlayTime(CMidDoc& doc, std::int32_t time) override;
    void OnTempoMessage(CMidDoc& doc, std::uint32_t id, std::int32_t value) override;
    void OnChannelValueMessage(CMidDoc& doc, std::uint32_t message, std::uint32_t key,
                               std::int32_t time) override;
    void SetMessageKey(CMidDoc& doc, std::uint32_t track) override;
    platform::IMessageTarget* PlaybackView(CMidDoc& doc) override;
    void Rewind(CMidDoc& doc) override;
    void PlayPause(CMidDoc& doc) override;
    IMidiDocumentTemplate* DocumentTemplate() override { return this; }

    // IMidiDocumentTemplate
    std::unique_ptr<CDocument> MakeDocument(CDocTemplate& docTemplate) override;
    CView* MakeView(CDocument& document) override;

private:
    PortMaker m_fnMakePorts;
    std::unique_ptr<platform::IMidiInputs> m_pOwnInputs;
    platform::IMidiInputs* m_pInputs = nullptr;
    platform::IMidiInputs* m_pPreviousInputs = nullptr;
    std::unique_ptr<CQtSaveFileDialog> m_pSaveDialog;
    platform::IMessageTarget* m_pWindow = nullptr;
};
