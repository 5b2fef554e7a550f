// The tempo points drawn by hand in the score file: what we write reads back
// equal, a block written from the format's description alone reads as its
// points, and the independent parser reads ours.

#include "midi/playback/score_tempo_controllers.h"
#include "vov_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

CGrCtTempoBuffer& tempoBuffer(CScore& score)
{
    auto* controllers = dynamic_cast<CScoreTempoControllers*>(score.GetControllers());
    EXPECT_NE(controllers, nullptr) << "start-up installs the tempo controllers";
    return controllers->TempoBuffer();
}

ControllerPoint point(int measure, std::uint32_t dX, int value, std::uint8_t flags = 0)
{
    ControllerPoint p;
    p.nMeasure = static_cast<std::int16_t>(measure);
    p.dX = dX;
    p.nValue = static_cast<std::int16_t>(value);
    p.bFlags = flags;
    return p;
}

// The user points of a score read from `bytes`.
std::vector<ControllerPoint> readPoints(std::vector<std::uint8_t> bytes)
{
    ReadTarget target;
    EXPECT_EQ(target.Read(std::move(bytes)), VovError::None);
    CScore& read = *target.doc.GetScore();
    read.GetControllers()->AttachDocument(read, false);
    return tempoBuffer(read).Points();
}

// A score whose tempo buffer holds two user points and a derived one,
// packed into its block.
struct PointedScore : TestScore {
    PointedScore()
    {
        CGrCtTempoBuffer& buffer = tempoBuffer(score);
        buffer.SetPoint(3, 0, 90);
        buffer.SetPoint(5, 192, 60);
        buffer.InsertPoint(point(4, 0, 70, kPointKindMarking), false);
        EXPECT_EQ(buffer.PackPoints(), PackResult::Packed);
    }
    CScore score{header, context};
};

} // namespace

TEST(TempoPointsFile, WrittenPointsReadBackEqual)
{
    PointedScore sample;
    EXPECT_EQ(readPoints(WriteToBytes(sample.score)),
              (std::vector<ControllerPoint>{point(3, 0, 90), point(5, 192, 60)}));
}

TEST(TempoPointsFile, TheFormatsOwnBlockReadsAsItsPoints)
{
    TempFolder folder;
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " write " + folder.path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // TEMPO_POINTS of the writer.
    const std::vector<ControllerPoint> expected{point(3, 0, 90), point(5, 192, 60),
                                                point(12, 1535, 200)};
    for (int version : {272, 298})
        EXPECT_EQ(readPoints(ReadFileBytes(folder.path + "/v" + std::to_string(version) + ".vov")),
                  expected)
            << version;
    EXPECT_TRUE(readPoints(ReadFileBytes(folder.path + "/v265.vov")).empty()) << "before 271";
}

TEST(TempoPointsFile, TheIndependentParserReadsOurPoints)
{
    PointedScore sample;
    TempFolder folder;
    const std::string path = folder.path + "/ours.vov";
    WriteFileBytes(path, WriteToBytes(sample.score));
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " parse " + path + " > " + folder.path + "/summary.json";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto summary = ReadFileBytes(folder.path + "/summary.json");
    const std::string text(summary.begin(), summary.end());
    EXPECT_NE(text.find("\"tempo_points\": [[3, 0, 90, 0], [5, 192, 60, 0]]"), std::string::npos)
        << text;
}
