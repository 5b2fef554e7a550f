#pragma once
// Output port 0: the built-in synthesizer as an output of the timer library.
// Its audio stream opens at the first Open and stays open across Close
// (which only releases the notes), until the output mask drops the port
// (Release): a stream takes a while to open, and every start opens the
// port. Close and Release never wait for a synthesizer still loading: one
// nobody has needed yet sounds no notes. The audio drivers are tried in order ("pulseaudio", then "alsa");
// with the process function, the two channels are scaled by the port's
// left and right volumes. Every message sent at once opens a closed port:
// after a failure the drivers are tried again only a second later, so that
// a machine without sound does not search for it at every message. A driver that takes no process function (FluidSynth's
// "file" driver) plays at full volume.

#include "platform/audio_pacer.h"
#include "platform/fluid_synth.h"
#include "platform/midi_output.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern "C" {
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;
}

namespace platform
{

// A synthesizer as its load ended: null, for `strLoadError`, when it could
// not be loaded.
struct LoadedSynth {
    std::unique_ptr<CFluidSynth> pSynth;
    std::string strLoadError;
};

// Loads the synthesizer's library and sound font on a thread of its own, so
// that start-up does not wait for it; the load begins at StartSynthLoads,
// and the port waits for it when it first needs the synthesizer. Nothing waits for it otherwise: the future may go (the
// program end) while the load runs on.
std::future<LoadedSynth> LoadSynthInBackground(const std::string& soundFont);

// Lets the background loads begin (at once for those asked later). The
// program calls it after the first paint of its main window: opening the library
// holds the loader's lock, which start-up needs for the libraries it opens
// itself, and on one core the load would take the start's time anyway. A
// port that needs its synthesizer calls it too.
void StartSynthLoads();

struct SynthOutputSetup {
    // Null: the synthesizer could not be loaded, for `strLoadError`.
    std::unique_ptr<CFluidSynth> pSynth;
    std::string strLoadError;
    // When valid: the synthesizer still loading, which takes the place of
    // the two above.
    std::future<LoadedSynth> fLoading;
    // The audio drivers tried, in order.
    std::vector<std::string> aDrivers{"pulseaudio", "alsa"};
    // Whether the port's volumes scale the sound (the driver then calls our
    // process function).
    bool bScaleByVolume = true;
};

class CSynthOutput : public IMidiOutput
{
public:
    explicit CSynthOutput(SynthOutputSetup setup);
    ~CSynthOutput() override;

    bool Open() override;
    void Close() override;
    void Send(std::uint32_t message) override;
    std::string Name() const override;
    std::string OpenError() const override { return m_strOpenError; }
    void SetVolume(int left, int right) override;
    // Its sound is scaled side by side as it is rendered.
    bool HasSideVolumes() const override { return m_bScaleByVolume; }
    void Release() override;

    // The synthesizer, once its load has ended; null when it did not load.
    CFluidSynth* Synth() const;
    // The synthesizer when a call to Synth has already seen its load end;
    // null otherwise. Never waits for the load.
    CFluidSynth* SynthIfLoaded() const;
    // What the audio driver's thread calls: `frames` frames of the
    // synthesizer's sound added into the zeroed buffers (effects mixed into
    // the dry channels when the driver has no effect buffers), scaled by
    // the port's volumes. While no voice sounds and the last block rendered
    // was silent nothing is rendered: the buffers stay zero. A device that
    // takes the sound faster than it plays is kept to the pace of the sound
    // (CAudioPacer).
    int RenderInto(int frames, int effects, float* fx[], int channels, float* out[]) const;

private:
    struct DriverDeleter {
        void operator()(fluid_audio_driver_t* driver) const;
    };
    static int Process(void* data, int frames, int effects, float* fx[], int channels,
                       float* out[]);

    // The load ends in the first call that needs the synthesizer, on
    // whichever thread makes it (the program's or the clock thread).
    mutable std::future<LoadedSynth> m_fLoading;
    mutable std::once_flag m_Loaded;
    mutable std::atomic<bool> m_bLoadEnded{false};
    mutable std::unique_ptr<CFluidSynth> m_pSynth;
    mutable std::string m_strLoadError;
    std::vector<std::string> m_aDrivers;
    bool m_bScaleByVolume;
    std::unique_ptr<fluid_audio_driver_t, DriverDeleter> m_pDriver;
    std::string m_strOpenError;
    std::optional<std::chrono::steady_clock::time_point> m_tFailed;
    // Read by the audio thread.
    std::atomic<float> m_fLeft;
    // The audio thread's own; made again before each driver starts it.
    mutable CAudioPacer m_Pacer{0.0};
    // The audio thread's own: the last block rendered was silence with no
    // voice sounding. A synthesizer nothing has played sounds nothing.
    mutable bool m_bSilent = true;
    std::atomic<float> m_fRight;
};

} // namespace platform
