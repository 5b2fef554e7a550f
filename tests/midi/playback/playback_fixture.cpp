/*
 * Builds the timer library and the documents that playback tests run against, and reads back what
 * the doubles recorded. The library owns the clock and the outputs, while the fixture keeps plain
 * pointers to them for driving and inspection. Documents get pointers to the fixture's own
 * members, so they must not outlive it.
 */
#include "playback_fixture.h"

#include <filesystem>
#include <utility>

std::vector<ControlCall> RecordingControls::Of(const std::string& what) const
{
    std::vector<ControlCall> calls;
    for (const ControlCall& call : m_aCalls) {
        if (call.strWhat == what)
            calls.push_back(call);
    }
    return calls;
}

std::optional<SaveFileChoice> ScriptedSaveDialog::Ask(const SaveFileRequest& request)
{
    m_aRequests.push_back(request);
    // With no scripted answer left, the request is still recorded and the answer is the same as a
    // cancelled dialog.
    if (m_aAnswers.empty())
        return std::nullopt;
    std::optional<SaveFileChoice> answer = m_aAnswers.front();
    m_aAnswers.pop_front();
    return answer;
}

PlaybackFixture::PlaybackFixture()
{
    auto clock = std::make_unique<CVirtualTimerClock>();
    // The pointer is taken before the move below, which leaves `clock` empty; the outputs are
    // handled the same way.
    m_pClock = clock.get();
    platform::TimerLibrarySetup setup;
    setup.pClock = std::move(clock);
    for (int port = 0; port < kPorts; ++port) {
        auto output =
            std::make_unique<CRecordingMidiOutput>(*m_pClock, "Synth " + std::to_string(port));
        m_apOutputs[static_cast<std::size_t>(port)] = output.get();
        setup.aPorts[static_cast<std::size_t>(port)] = std::move(output);
    }
    m_pLibrary = std::make_unique<platform::CTimerLibrary>(std::move(setup));
    EXPECT_TRUE(m_pLibrary->InitializeDll());
}

std::unique_ptr<CMidDoc> PlaybackFixture::MakeDoc()
{
    MidDocServices services;
    services.pTimer = m_pLibrary.get();
    services.pControls = &m_Controls;
    services.pSaveDialog = &m_Dialog;
    return std::make_unique<CMidDoc>(services);
}

std::string PlaybackFixture::Fixture(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(ORVANTA_FIXTURES_DIR) / "midi" / name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    return path.string();
}

std::vector<std::uint32_t> PlaybackFixture::ChannelMessages(int port)
{
    std::vector<std::uint32_t> kept;
    for (std::uint32_t word : m_apOutputs[static_cast<std::size_t>(port)]->Words()) {
        // Drops control changes 120 and 121 on every channel: 0x78B0, for example, has status 0xB0
        // and controller 0x78, which is 120.
        const bool reset = (word & 0xF0) == 0xB0 && (((word >> 8) & 0xFF) == 120 ||
                                                    ((word >> 8) & 0xFF) == 121);
        if (!reset)
            kept.push_back(word);
    }
    return kept;
}
