#include "platform/synth_output.h"

#include "platform/fluid_library.h"
#include "platform/string_table.h"

#include <cmath>
#include <condition_variable>
#include <thread>
#include <utility>

namespace platform
{

namespace
{

constexpr int kIdsBuiltInSynthesizer = 24704;
// A port volume of 127 plays the synthesizer as it is.
constexpr float kFullVolume = 127.0F;
constexpr int kDefaultVolume = 80;
// How long a failed open is not tried again.
constexpr std::chrono::seconds kRetryAfter{1};
// A rendered block whose every sample lies below this is silence: less than
// the smallest step of 16-bit sound.
constexpr float kSilentLevel = 1.0F / 32768.0F;

// Whether every sample of the `channels` buffers of `frames` frames is
// silence.
bool silent(int frames, int channels, float* const out[])
{
    for (int channel = 0; channel < channels; ++channel) {
        for (int frame = 0; frame < frames; ++frame) {
            if (std::fabs(out[channel][frame]) >= kSilentLevel)
                return false;
        }
    }
    return true;
}

float gainOf(int volume)
{
    return static_cast<float>(volume < 0 ? 0 : volume) / kFullVolume;
}

// Whether the background loads may begin. Never destroyed: a load may still
// wait on it while the process ends.
struct LoadGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool bOpen = false;
};

LoadGate& loadGate()
{
    static auto* const gate = new LoadGate;
    return *gate;
}

void waitForLoadGate()
{
    LoadGate& gate = loadGate();
    std::unique_lock lock(gate.mutex);
    gate.opened.wait(lock, [&gate] { return gate.bOpen; });
}

} // namespace

void StartSynthLoads()
{
    LoadGate& gate = loadGate();
    {
        const std::lock_guard lock(gate.mutex);
        gate.bOpen = true;
    }
    gate.opened.notify_all();
}

void CSynthOutput::DriverDeleter::operator()(fluid_audio_driver_t* driver) const
{
    // A driver exists only once the library is open.
    FluidLibrary()->deleteAudioDriver(driver);
}

std::future<LoadedSynth> LoadSynthInBackground(const std::string& soundFont)
{
    // Not std::async: its future waits for the thread when it goes, so the
    // program could not end until the load it no longer needs was done. A
    // load still running at the end is dropped with the process.
    std::promise<LoadedSynth> promise;
    std::future<LoadedSynth> loading = promise.get_future();
    // The program's own start goes first through the gate, not through a
    // lower priority: opening the library holds the loader's lock, which the
    // user interface takes whenever it starts a thread or opens a plug-in,
    // and a port that needs the synthesizer waits for the load. At idle
    // priority on a busy core the load hardly ran, and the program froze
    // behind it for minutes.
    std::thread([soundFont, promise = std::move(promise)]() mutable {
        waitForLoadGate();
        LoadedSynth loaded;
        loaded.pSynth = CFluidSynth::Load(soundFont, loaded.strLoadError);
        promise.set_value(std::move(loaded));
    }).detach();
    return loading;
}

CSynthOutput::CSynthOutput(SynthOutputSetup setup)
    : m_fLoading(std::move(setup.fLoading)), m_pSynth(std::move(setup.pSynth)),
      m_strLoadError(std::move(setup.strLoadError)), m_aDrivers(std::move(setup.aDrivers)),
      m_bScaleByVolume(setup.bScaleByVolume), m_fLeft(gainOf(kDefaultVolume)),
      m_fRight(gainOf(kDefaultVolume))
{
    // A synthesizer handed over made needs no load.
    if (!m_fLoading.valid())
        m_bLoadEnded.store(true, std::memory_order_release);
}

CFluidSynth* CSynthOutput::Synth() const
{
    std::call_once(m_Loaded, [this] {
        if (m_fLoading.valid()) {
            StartSynthLoads();
            LoadedSynth loaded = m_fLoading.get();
            m_pSynth = std::move(loaded.pSynth);
            m_strLoadError = std::move(loaded.strLoadError);
        }
        m_bLoadEnded.store(true, std::memory_order_release);
    });
    return m_pSynth.get();
}

CFluidSynth* CSynthOutput::SynthIfLoaded() const
{
    return m_bLoadEnded.load(std::memory_order_acquire) ? m_pSynth.get() : nullptr;
}

CSynthOutput::~CSynthOutput()
{
    // The audio thread ends before the synthesizer it renders goes.
    m_pDriver.reset();
}

bool CSynthOutput::Open()
{
    if (Synth() == nullptr) {
        m_strOpenError = m_strLoadError;
        return false;
    }
    if (m_pDriver != nullptr)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (m_tFailed && now - *m_tFailed < kRetryAfter)
        return false;
    const FluidEntries& fluid = m_pSynth->Library();
    // No audio thread runs while no driver is open.
    m_Pacer = CAudioPacer(m_pSynth->SampleRate());
    std::string tried;
    for (const std::string& name : m_aDrivers) {
        fluid.settingsSetStr(m_pSynth->Settings(), "audio.driver", name.c_str());
        fluid_audio_driver_t* driver =
            m_bScaleByVolume ? fluid.newAudioDriver2(m_pSynth->Settings(), Process, this)
                             : fluid.newAudioDriver(m_pSynth->Settings(), m_pSynth->Synth());
        if (driver != nullptr) {
            m_pDriver.reset(driver);
            m_strOpenError.clear();
            m_tFailed.reset();
            return true;
        }
        tried += (tried.empty() ? "" : ", ") + name;
    }
    m_strOpenError = "no audio device answers (tried " + tried + ")";
    const std::string reason = LastFluidSynthError();
    if (!reason.empty())
        m_strOpenError += ": " + reason;
    m_tFailed = now;
    return false;
}

void CSynthOutput::Close()
{
    // A synthesizer nobody has needed yet sounds no notes: closing does not
    // wait for its load (the first-start About box releases every port
    // when its chime finds the sound device taken, and would otherwise hold
    // the start until the sound font had loaded at idle priority).
    if (CFluidSynth* synth = SynthIfLoaded(); synth != nullptr)
        synth->AllNotesOff();
}

void CSynthOutput::Release()
{
    Close();
    m_pDriver.reset();
    m_tFailed.reset();
}

void CSynthOutput::Send(std::uint32_t message)
{
    if (CFluidSynth* synth = Synth(); synth != nullptr)
        synth->Send(message);
}

std::string CSynthOutput::Name() const
{
    return std::string(LoadString(kIdsBuiltInSynthesizer));
}

void CSynthOutput::SetVolume(int left, int right)
{
    m_fLeft = gainOf(left);
    m_fRight = gainOf(right);
}

int CSynthOutput::Process(void* data, int frames, int effects, float* fx[], int channels,
                          float* out[])
{
    return static_cast<const CSynthOutput*>(data)->RenderInto(frames, effects, fx, channels, out);
}

int CSynthOutput::RenderInto(int frames, int effects, float* fx[], int channels,
                             float* out[]) const
{
    if (m_pSynth == nullptr)
        return FLUID_FAILED;
    int result = FLUID_OK;
    // Nothing sounding and the last block silent: the buffers stay as they
    // came, zeroed, and the synthesizer's effects are not run over nothing.
    // A device that plays on while nothing does then costs no processor
    // time but the pacing.
    const bool idle = m_pSynth->ActiveVoices() == 0;
    if (!idle || !m_bSilent) {
        const auto process = m_pSynth->Library().process;
        if (effects == 0) {
            float* mixed[4] = {out[0], out[channels > 1 ? 1 : 0], out[0],
                               out[channels > 1 ? 1 : 0]};
            result = process(m_pSynth->Synth(), frames, 4, mixed, channels, out);
        } else {
            result = process(m_pSynth->Synth(), frames, effects, fx, channels, out);
        }
        // The echo of the last notes rings on after their voices end.
        m_bSilent = idle && silent(frames, channels, out);
        const float gains[2] = {m_fLeft.load(), m_fRight.load()};
        for (int channel = 0; channel < channels; ++channel) {
            const float gain = gains[channel % 2];
            for (int frame = 0; frame < frames; ++frame)
                out[channel][frame] *= gain;
        }
    }
    const CAudioPacer::Clock::duration wait = m_Pacer.Rendered(frames, CAudioPacer::Clock::now());
    if (wait > CAudioPacer::Clock::duration::zero())
        std::this_thread::sleep_for(wait);
    return result;
}

} // namespace platform
