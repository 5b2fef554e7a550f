#pragma once
// The ALSA sequencer's MIDI ports through RtMidi: output ports 1..31 of the
// timer library are its outputs, and the MIDI Devices dialog lists its
// inputs. A machine without a sequencer (/dev/snd/seq) has none; RtMidi's
// and ALSA's complaints about that stay off standard error.

#include "platform/midi_output.h"

#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

namespace platform
{

// The name the program's sequencer clients go by.
inline constexpr const char* kAlsaClientName = "Orvanta";

// The names of the sequencer's output and input ports; empty without a
// sequencer.
std::vector<std::string> ListAlsaMidiOutputs();
std::vector<std::string> ListAlsaMidiInputs();
// ALSA's own error lines go nowhere. Installed once at start-up.
void QuietAlsaLog();

// One output port of the sequencer, found by its name when it opens (the
// numbers of the ports change as devices come and go). Like the
// synthesizer, the connection stays open across Close until Release.
class CAlsaMidiOutput : public IMidiOutput
{
public:
    explicit CAlsaMidiOutput(std::string name);
    ~CAlsaMidiOutput() override;

    bool Open() override;
    void Close() override;
    void Send(std::uint32_t message) override;
    std::string Name() const override { return m_strName; }
    std::string OpenError() const override { return m_strOpenError; }
    void Release() override;

private:
    std::string m_strName;
    std::string m_strOpenError;
    std::unique_ptr<RtMidiOut> m_pOut;
};

} // namespace platform
