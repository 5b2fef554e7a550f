// The chime through ALSA's PCM interface, with ALSA configured by the test
// (ALSA_CONFIG_PATH): a default PCM that writes what it is given into a
// file, and one that refuses to open.

#include "about/about_dlg.h"
#include "about_fakes.h"
#include "platform/alsa_wave_sound.h"
#include "platform/wave_file.h"

#include <QTemporaryDir>
#include <alsa/asoundlib.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace about_sound
{

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Points ALSA at a configuration of the test's own while it lives.
class AlsaConfiguration
{
public:
    AlsaConfiguration(const QTemporaryDir& folder, const std::string& defaultPcm)
    {
        const std::string path = folder.filePath(QStringLiteral("asound.conf")).toStdString();
        std::ofstream(path) << "pcm.!default " << defaultPcm << "\n";
        // ALSA keeps its configuration once read: it reads this one afresh.
        snd_config_update_free_global();
        ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }
    ~AlsaConfiguration()
    {
        snd_config_update_free_global();
        ::unsetenv("ALSA_CONFIG_PATH");
    }
    AlsaConfiguration(const AlsaConfiguration&) = delete;
    AlsaConfiguration& operator=(const AlsaConfiguration&) = delete;
};

// The frames of a wave file as python3's wave module reads them.
std::vector<std::uint8_t> framesByPython(const std::string& wave, const std::string& out)
{
    const std::string command = "python3 -c \"import wave,sys; w = wave.open(sys.argv[1]); "
                                "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\" '" +
                                wave + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readBytes(out);
}

TEST(AlsaWaveSound, TheDevicePlaysTheChimesSamples)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string captured = folder.filePath(QStringLiteral("captured.raw")).toStdString();
    const AlsaConfiguration alsa(folder, "{ type file slave.pcm { type null } file \"" + captured +
                                             "\" format \"raw\" }");
    const std::vector<std::uint8_t> chime = readBytes(ORVANTA_CHIME);
    const std::optional<platform::WaveData> wave = platform::ParseWave(chime);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->format.nChannels, 1);
    EXPECT_EQ(wave->format.nBitsPerSample, 16);

    platform::CAlsaWaveSound sound;
    ASSERT_TRUE(sound.Play(chime));
    sound.WaitUntilDone();
    const std::vector<std::uint8_t> expected =
        framesByPython(ORVANTA_CHIME, folder.filePath(QStringLiteral("frames.raw")).toStdString());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readBytes(captured), expected);
}

// A device that cannot be opened refuses the chime: the About box pauses the
// playback, tries again and brings the playback back when it goes.
TEST(AlsaWaveSound, ARefusingDevicePausesThePlaybackForTheBox)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const AlsaConfiguration alsa(folder, "{ type hw card 31 device 0 }");
    const std::vector<std::uint8_t> chime = readBytes(ORVANTA_CHIME);
    platform::CAlsaWaveSound sound;
    EXPECT_FALSE(sound.Play(chime));

    std::vector<std::string> calls;
    about_fakes::RecordingPlayback playback(calls);
    about_fakes::ManualTimers timers;
    AboutServices services;
    services.pSound = &sound;
    services.chime = chime;
    services.pPlayback = &playback;
    services.timers = timers.Maker();
    services.heldKeys = [] { return Qt::KeyboardModifiers{}; };
    {
        CAboutDlg box(true, services);
        EXPECT_EQ(calls, (std::vector<std::string>{"pause", "release"}));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "release", "resume"}));
}

// What is not a plain PCM wave is refused before the device is asked.
TEST(WaveFile, OnlyPlainPcmWavesAreTaken)
{
    const auto u32 = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    const auto wave = [&](std::uint16_t formatTag, std::uint16_t bits, std::uint32_t dataSize,
                          std::size_t dataBytes) {
        std::vector<std::uint8_t> b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        const auto put = [&b](const std::vector<std::uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); };
        put(u32(16));
        put({static_cast<std::uint8_t>(formatTag), 0, 2, 0});
        put(u32(8000));
        put(u32(32000));
        put({4, 0, static_cast<std::uint8_t>(bits), 0});
        put({'d', 'a', 't', 'a'});
        put(u32(dataSize));
        b.resize(b.size() + dataBytes, 0x11);
        return b;
    };
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool taken;
        std::size_t samples;
    };
    const Row rows[] = {
        {"stereo 16-bit", wave(1, 16, 8, 8), true, 8},
        {"a part frame at the end is dropped", wave(1, 16, 10, 10), true, 8},
        {"data past the end of the file", wave(1, 16, 12, 8), false, 0},
        {"a compressed format", wave(2, 16, 8, 8), false, 0},
        {"24 bits", wave(1, 24, 8, 8), false, 0},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0},
        {"nothing", {}, false, 0},
    };
    for (const Row& row : rows) {
        const std::optional<platform::WaveData> parsed = platform::ParseWave(row.bytes);
        EXPECT_EQ(parsed.has_value(), row.taken) << row.name;
        if (parsed) {
            EXPECT_EQ(parsed->samples.size(), row.samples) << row.name;
        }
    }
}

} // namespace about_sound
