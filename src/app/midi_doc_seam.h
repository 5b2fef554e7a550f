#pragma once
// What the main frame and the key routing ask of the current MIDI document:
// the handlers behind the timer library's messages and the transport keys.
// The player installs its own; this default does nothing.

#include <cstdint>
#include <memory>

class CDocTemplate;
class CDocument;
class CMidDoc;
class CView;
struct RoutedKey;
namespace platform
{
class IMessageTarget;
}

// The MIDI template's documents and their views, made by the MIDI side.
class IMidiDocumentTemplate
{
public:
    virtual ~IMidiDocumentTemplate() = default;
    virtual std::unique_ptr<CDocument> MakeDocument(CDocTemplate& docTemplate) = 0;
    virtual CView* MakeView(CDocument& document) = 0;
};

class IMidiDocumentHandlers
{
public:
    virtual ~IMidiDocumentHandlers() = default;

    // 0x506: the play position and the library's status.
    virtual void SetPlayPosition(CMidDoc& /*doc*/, std::int32_t /*position*/,
                                 std::int32_t /*status*/)
    {
    }
    // 0x507 and 0x508: refill the library's event ring (0 after a played
    // event, 1 for 0x508).
    virtual void OnTimerTakenEvent(CMidDoc& /*doc*/, int /*flag*/) {}
    // 0x50A: the time becomes the document's play position.
    virtual void SetPlayTime(CMidDoc& /*doc*/, std::int32_t /*time*/) {}
    // 0x50B: a tempo (id 0x100..0x1FF) or time signature (0x200..0x2FF).
    virtual void OnTempoMessage(CMidDoc& /*doc*/, std::uint32_t /*id*/, std::int32_t /*value*/) {}
    // 0x50C..0x50E: a program, volume or pan value of a track.
    virtual void OnChannelValueMessage(CMidDoc& /*doc*/, std::uint32_t /*message*/,
                                       std::uint32_t /*key*/, std::int32_t /*time*/)
    {
    }
    // 0x510: the track of the next channel-value message.
    virtual void SetMessageKey(CMidDoc& /*doc*/, std::uint32_t /*track*/) {}

    // The score view that shows the document's playback (the binding's
    // display switch is on and the view's window exists); null for none.
    virtual platform::IMessageTarget* PlaybackView(CMidDoc& /*doc*/) { return nullptr; }

    // The transport keys of the key routing.
    virtual void Rewind(CMidDoc& /*doc*/) {}
    virtual void PlayPause(CMidDoc& /*doc*/) {}
    // Whether the step-time recorder's window exists and records.
    virtual bool IsStepRecording(CMidDoc& /*doc*/) { return false; }
    // Hands a recorder key to the recorder's window.
    virtual void SendToRecorder(CMidDoc& /*doc*/, const RoutedKey& /*key*/) {}

    // The maker of the MIDI template's documents and their views. While the
    // MIDI side makes none (null), MIDI files are refused with a message.
    virtual IMidiDocumentTemplate* DocumentTemplate() { return nullptr; }
};
