#pragma once
// A MIDI document of the playback fixture with the timer-library commands
// it sends recorded (and passed on to the library), made current for the
// console, which always shows the current document.

#include "midi/sequence/midi_context.h"
#include "playback_fixture.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class RecordingTimer : public IMidiTimer
{
public:
    void MidiMessage(std::uint32_t word, std::uint32_t second) override
    {
        m_aSent.emplace_back(word, second);
        if (m_pNext != nullptr)
            m_pNext->MidiMessage(word, second);
    }
    // The first words of the commands sent with `command` in the top byte.
    std::vector<std::uint32_t> Commands(std::uint32_t command) const
    {
        std::vector<std::uint32_t> words;
        for (const auto& [word, second] : m_aSent)
            if (word >> 24 == command)
                words.push_back(word);
        return words;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_aSent;
    IMidiTimer* m_pNext = nullptr;
};

class ConsoleFixture : public PlaybackFixture
{
protected:
    // Opens `name` of the test data (without showing a console) as the
    // current document and records what it sends from then on.
    CMidDoc& Open(const char* name)
    {
        m_pDoc = MakeDoc();
        EXPECT_TRUE(m_pDoc->OpenMidiFile(Fixture(name), false));
        Record();
        return *m_pDoc;
    }
    // A new song (4/4 at 120 a minute) as the current document.
    CMidDoc& NewSong()
    {
        m_pDoc = MakeDoc();
        EXPECT_TRUE(m_pDoc->NewSong(false));
        Record();
        return *m_pDoc;
    }
    void Record()
    {
        m_pDoc->MakeCurrent();
        m_Timer.m_pNext = m_pDoc->SetTimer(&m_Timer);
        m_Timer.m_aSent.clear();
    }
    void TearDown() override
    {
        if (m_pDoc != nullptr) {
            m_pDoc->GetPlayer().Stop(false);
            m_pDoc->SetTimer(m_Timer.m_pNext);
        }
    }

    RecordingTimer m_Timer;
    std::unique_ptr<CMidDoc> m_pDoc;
};
