#pragma once
// What the clipboard tests share: a score with its host found by the object
// cursors, blocks handed to the independent parser, and ways to mark.

#include "editops/score_clipboard_walker.h"
#include "support/stave_stream_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// A score of the shape whose host the lookup finds while it lives; every
// system 100..(100 + 200 staves) high and 2000 wide, stave n 40 high from
// 100 + 200 n.
struct ClipboardScore {
    explicit ClipboardScore(ScoreShape shape) : score(shape)
    {
        previous = SetScoreHostLookup([this](ScoreContext* context) -> IScoreHost* {
            return context == score.context ? &host : nullptr;
        });
        for (int p = 0; p < shape.pages; ++p)
            for (int s = 0; s < shape.systems; ++s)
                for (int t = 0; t < shape.staves; ++t) {
                    EXPECT_TRUE(score.SelectStave(0, 0, p, s, t));
                    score.context->m_aCursors[0].m_pSystem->m_rcSystem = {
                        100, 100, 2100, static_cast<std::int16_t>(100 + 200 * shape.staves)};
                    GetStaveHeader(score.context, 0)->m_rcStaff = {
                        100, static_cast<std::int16_t>(100 + 200 * t), 2100,
                        static_cast<std::int16_t>(140 + 200 * t)};
                }
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    }
    ~ClipboardScore() { SetScoreHostLookup(previous); }
    ClipboardScore(const ClipboardScore&) = delete;
    ClipboardScore& operator=(const ClipboardScore&) = delete;

    // A writer on the stave, selected in cursor 0.
    StaveWriter At(int page, int system, int stave)
    {
        EXPECT_TRUE(score.SelectStave(0, 0, page, system, stave));
        return StaveWriter(score.context, 0);
    }
    std::uint8_t* Stave(int page, int system, int stave)
    {
        EXPECT_TRUE(score.SelectStave(2, 0, page, system, stave));
        return score.context->m_aCursors[2].m_pStave;
    }
    // The stave carries the selection mark and the records at the offsets
    // their object marks; its system and page hold a selection.
    void MarkRecords(int page, int system, int stave, const std::vector<int>& offsets)
    {
        std::uint8_t* block = Stave(page, system, stave);
        block[0] |= kNodeSelected;
        for (int offset : offsets)
            StaveStreamOf(block)[offset + 5] |= kObjSelected;
        score.context->m_aCursors[2].m_pSystem->m_abKept[0] |= kHoldsSelection;
        score.context->m_aCursors[2].m_pPage->m_abKept[0] |= kHoldsSelection;
    }

    TestScore score;
    TestScoreHost host{score};
    ScoreHostLookup previous;
};

// Runs the independent parser once over the blocks (it takes a while to
// start); whether it accepted each, and its report.
inline std::vector<bool> ParseWithScript(const std::vector<std::vector<std::uint8_t>>& blocks,
                                         std::string& output)
{
    std::vector<std::string> paths;
    std::string command = std::string("python3 ") + ORVANTA_CLIPBOARD_PARSER;
    for (const std::vector<std::uint8_t>& block : blocks) {
        char path[] = "/tmp/orvanta-clipboard-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0)
            return {};
        close(fd);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(block.size()));
        paths.push_back(path);
        command += std::string(" ") + path;
    }
    output.clear();
    std::vector<bool> accepted;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char line[1024];
        while (fgets(line, sizeof line, pipe) != nullptr) {
            output += line;
            accepted.push_back(std::string(line).rfind("accepted", 0) == 0);
        }
        pclose(pipe);
    }
    for (const std::string& path : paths)
        std::remove(path.c_str());
    return accepted;
}

// The blocks walk with our reader and with the independent parser.
inline void ExpectBothReadersAccept(const std::vector<std::vector<std::uint8_t>>& blocks)
{
    for (const std::vector<std::uint8_t>& block : blocks) {
        ScoreClipboardLayout layout;
        ClipboardError error;
        EXPECT_TRUE(WalkScoreClipboard(block.data(), block.size(), layout, error))
            << error.m_sText;
    }
    std::string output;
    EXPECT_EQ(ParseWithScript(blocks, output), std::vector<bool>(blocks.size(), true)) << output;
}

inline void ExpectBothReadersAccept(const std::vector<std::uint8_t>& block,
                                    ScoreClipboardLayout& layout)
{
    ExpectBothReadersAccept(std::vector<std::vector<std::uint8_t>>{block});
    ClipboardError error;
    WalkScoreClipboard(block.data(), block.size(), layout, error);
}
