#pragma once
// The fixture of the MIDI-to-notation tests: a song with its measure table
// (made in memory, or read from a file another program wrote), the context
// of a conversion over it, and streams of notes written in the test.

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/note_streams.h"
#include "midi/sequence/midi_context.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct TimeSigAt {
    int tick = 0;
    int numerator = 4;
    int power = 2;
};

// A note of a stream: key from start to end.
struct TestNote {
    int key = 60;
    int start = 0;
    int end = 96;
};

class NotationTest : public ::testing::Test
{
protected:
    NotationTest();
    ~NotationTest() override;

    // A song of `measures` measures at 96 ticks a quarter (384 a whole
    // note), 4/4 unless `sigs` says otherwise, and the conversion started
    // over it with the 1/16 grid.
    void MakeSong(int measures, std::initializer_list<TimeSigAt> sigs = {});
    // Reads a MIDI file into the song and starts the conversion over it
    // with the 1/16 grid.
    void LoadSong(const std::string& path);

    // A stream of notes in the given order.
    static void Fill(CVoiceStream& stream, std::initializer_list<TestNote> notes);
    // "key:start-end" of every note of the stream, in order.
    static std::vector<std::string> Notes(CVoiceStream& stream);

    CMidiContext m_doc;
    MidiToVovContext m_ctx;

private:
    int m_savedMaxVoices;
};

// Runs a command through the shell; its standard output, or no value when
// it failed.
bool RunTool(const std::string& command, std::string* output = nullptr);
std::string NotationScript(const std::string& name);
std::string Python();
