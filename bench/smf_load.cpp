// A command-line reader of Standard MIDI Files, for measuring the whole
// process of opening a file against other programs (bench/smf_compare.py):
//
//   smf_load FILE...           reads each file as the program opens it
//                              (LoadMidiFile) and prints its path, its
//                              events and the process's peak memory in kB;
//                              exits without freeing the last song
//   smf_load --make KIND FILE  writes a generated file (smf_files.h)

#include "midi/sequence/midi_context.h"
#include "midi/sequence/smf_file.h"
#include "peak_memory.h"
#include "smf_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::size_t eventsIn(const CMidiContext& ctx)
{
    std::size_t events = 0;
    const CMidiSequence& song = ctx.GetSequence();
    for (int slot = 0; slot < song.GetTrackArraySize(); ++slot) {
        if (const CMidiTrack* track = song.GetTrackBySlot(slot))
            events += track->GetEvents().CountItems();
    }
    return events;
}

int make(const std::string& kind, const char* path)
{
    const std::vector<std::uint8_t> bytes = GeneratedMidiFile(kind);
    if (bytes.empty()) {
        std::fprintf(stderr, "unknown file kind %s\n", kind.c_str());
        return 2;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
        return make(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE... | --make million|channels|bars|silence FILE\n",
                     argv[0]);
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        CMidiContext ctx;
        // As the other programs read them: overlapping notes are kept.
        ctx.m_bOverlap = true;
        if (!LoadMidiFile(ctx, argv[i])) {
            ++failed;
            continue;
        }
        std::printf("%s %zu %ld\n", argv[i], eventsIn(ctx), PeakKilobytes());
        // The last song is left to the end of the process: taking a
        // million events apart one by one is closing a file, not opening
        // it (the program keeps what it opened), and took a tenth of a
        // whole run on the 20,000-bar file.
        if (i + 1 == argc) {
            std::fflush(stdout);
            std::_Exit(failed == 0 ? 0 : 1);
        }
    }
    return failed == 0 ? 0 : 1;
}
