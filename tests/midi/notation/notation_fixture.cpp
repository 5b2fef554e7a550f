/*
 * Builds the songs and note streams that the notation tests convert, and runs the outside commands
 * that write MIDI files for them. Making or loading a song ends by starting the context over the
 * shared document and setting the 1/16 grids, so a test changes modes, voices or grids after that
 * call, not before. Fill and Notes turn written notes into a stream and a stream back into text
 * for comparison. The maximum voices setting is four while a fixture lives and returns to its
 * former value afterwards.
 */
#include "notation_fixture.h"

#include "midi/sequence/smf_file.h"

#include <array>
#include <cstdio>

NotationTest::NotationTest() : m_savedMaxVoices(GetMaxVoices())
{
    SetMaxVoices(4);
}

NotationTest::~NotationTest()
{
    SetMaxVoices(m_savedMaxVoices);
}

void NotationTest::MakeSong(int measures, std::initializer_list<TimeSigAt> sigs)
{
    CMidiSequence& song = m_doc.GetSequence();
    song.DeleteContents(m_doc);
    ASSERT_TRUE(song.NewSong(m_doc));
    for (const TimeSigAt& sig : sigs)
        song.InsertTimeSigAt(m_doc, sig.numerator, sig.power, 0, 8, sig.tick);
    // Measures of up to a whole note each: the table runs past the song's
    // last measure.
    m_doc.SetSongLength((measures + 1) * 4 * 96, false, false, nullptr);
    m_doc.FitMeasuresToSongLength();
    StartMidiToVov(m_ctx, m_doc);
    // The start sets a measure count of its own, and this song has no notes to count from, so the
    // wanted count is written after it.
    m_ctx.measureCount = measures;
    SetConversionGrids(m_ctx, 16, 16);
}

void NotationTest::LoadSong(const std::string& path)
{
    // A failed assertion leaves this method but not the test that called it, which goes on with
    // its next statement.
    ASSERT_TRUE(LoadMidiFile(m_doc, path)) << path;
    StartMidiToVov(m_ctx, m_doc);
    SetConversionGrids(m_ctx, 16, 16);
}

void NotationTest::Fill(CVoiceStream& stream, std::initializer_list<TestNote> notes)
{
    for (const TestNote& note : notes) {
        auto item = std::make_unique<CConvNote>(note.key, note.start, note.end, -1);
        item->velocity = 100;
        stream.Append(std::move(item));
    }
}

std::vector<std::string> NotationTest::Notes(CVoiceStream& stream)
{
    std::vector<std::string> lines;
    for (CConvItem* item = stream.Head(); item != nullptr; item = item->next)
        lines.push_back(std::to_string(item->GetKey()) + ":" + std::to_string(item->GetStart()) +
                        "-" + std::to_string(item->GetEnd()));
    return lines;
}

bool RunTool(const std::string& command, std::string* output)
{
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string text;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) != 0)
        text.append(buffer.data(), n);
    // The pipe is read to its end first, so a command with much output cannot block on a full pipe
    // while it is being waited for. The output is handed over even when the status is not 0.
    const int status = ::pclose(pipe);
    if (output != nullptr)
        *output = std::move(text);
    return status == 0;
}

std::string NotationScript(const std::string& name)
{
    return std::string(ORVANTA_NOTATION_TESTS) + "/" + name;
}

std::string Python()
{
    return ORVANTA_PYTHON;
}
