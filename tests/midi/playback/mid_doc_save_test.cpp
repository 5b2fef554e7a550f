// Saving a MIDI document: the kind the file had is offered first, Save
// writes plain format 1, names get their extension in the file name only,
// what the dialog proposes, and a save that fails leaves the file it would
// have replaced as it was. Saved files are read back by mido.

#include "app/app_settings.h"
#include "midi/playback/midi_file_names.h"
#include "midi/sequence/smf_file.h"
#include "playback_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, so two results can be compared as file contents. A file that
// cannot be opened gives an empty string, not an error, and a signature check on its first four
// bytes then fails as a plain mismatch.
std::string bytesOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// How mido reads the file (see read_back.py).
std::string readBack(const fs::path& path)
{
    // The single quotes make the shell take a path with spaces as one argument.
    const std::string command =
        std::string(ORVANTA_PYTHON) + " " + ORVANTA_READ_BACK + " '" + path.string() + "'";
    // pclose runs only for a pipe that was opened, as unique_ptr skips its deleter on null. A
    // failed popen therefore gives an empty string. The exit status of the script is dropped, so a
    // failure there shows only in the text that comes back.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    // Each pass takes at most 255 characters. A longer line arrives in pieces that the appending
    // joins again.
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    return output;
}

// Gives each test a folder of its own under the system's temporary directory. The tests save only
// there, and the folder goes with the fixture, whatever the test left in it.
class MidDocSaveTest : public PlaybackFixture
{
protected:
    MidDocSaveTest()
    {
        // Two random numbers in the name keep test processes that run side by side out of each
        // other's folders.
        std::random_device random;
        m_Folder = fs::temp_directory_path() /
                   ("orvanta-playback-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_Folder);
    }
    ~MidDocSaveTest() override
    {
        // The overloads with an error code do not throw. An exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        // Deleting entries needs write permission on the folder that holds them, so the owner's
        // rights come back before the removal.
        fs::permissions(m_Folder, fs::perms::owner_all, ignored);
        fs::remove_all(m_Folder, ignored);
    }

    fs::path m_Folder;
};

} // namespace

TEST_F(MidDocSaveTest, RiffFormat0IsOfferedFirstAndSaveWritesPlainFormat1)
{
    // A RIFF format 0 file, made from a real format 0 file.
    const fs::path riff = m_Folder / "song.rmi";
    {
        const std::unique_ptr<CMidDoc> maker = MakeDoc();
        ASSERT_TRUE(maker->OpenMidiFile(Fixture("test-2-tracks-type-0.mid"), false));
        ASSERT_TRUE(maker->SaveMidiFile(riff.string(), kSmfRiffFormat0));
    }
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OnOpenDocument(riff.string()));
    // The Save As request below is expected to carry this path's folder, and its file name without
    // the extension.
    doc->SetPathName(riff.string());
    EXPECT_EQ(doc->GetFileKind(), kSmfRiffFormat0);

    // Save As offers the file's own kind, its name and its folder.
    m_Dialog.m_aAnswers.push_back(SaveFileChoice{(m_Folder / "copy").string(), kSmfRiffFormat0});
    // Set by hand, so that the cleared flag after the save is the work of DoSave and not just the
    // state after opening.
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->DoSave({}, true));
    ASSERT_EQ(m_Dialog.m_aRequests.size(), 1u);
    const SaveFileRequest& request = m_Dialog.m_aRequests[0];
    EXPECT_EQ(request.strTitle, "Save As");
    // The filter index and the file kinds share one set of numbers, so the kind can be compared
    // with it directly.
    EXPECT_EQ(request.nFilterIndex, kSmfRiffFormat0);
    EXPECT_EQ(request.strFileName, "song");
    EXPECT_EQ(request.strFolder, m_Folder.string() + "/");
    EXPECT_EQ(request.aFilters,
              (std::vector<std::pair<std::string, std::string>>{
                  {"MIDI Format 0 (*.mid)", "*.mid"},
                  {"MIDI Format 1 (*.mid)", "*.mid"},
                  {"RIFF MIDI Format 0 (*.rmi)", "*.rmi"},
                  {"RIFF MIDI Format 1 (*.rmi)", "*.rmi"}}));
    // The answer was "copy" without an extension. The chosen RIFF kind adds ".rmi", and the path
    // and title checked below include it.
    const fs::path copy = m_Folder / "copy.rmi";
    EXPECT_EQ(bytesOf(copy).substr(0, 4), "RIFF");
    // In a RIFF file bytes 0 to 3 hold "RIFF", bytes 4 to 7 the size, and the form type follows at
    // byte 8.
    EXPECT_EQ(bytesOf(copy).substr(8, 4), "RMID");
    EXPECT_EQ(doc->GetPathName(), copy.string());
    EXPECT_EQ(doc->GetTitle(), "copy.rmi");
    EXPECT_FALSE(doc->IsModified());

    // Save writes the document's path as plain format 1.
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_EQ(m_Dialog.m_aRequests.size(), 1u) << "a writable path needs no question";
    // The name stays copy.rmi while the content changes: a plain MIDI file starts with "MThd",
    // without the RIFF wrapper.
    EXPECT_EQ(bytesOf(copy).substr(0, 4), "MThd");
    const std::string mido = readBack(copy);
    EXPECT_NE(mido.find("format 1\n"), std::string::npos) << mido;

    // Saving the document as itself keeps the kind it was read as.
    ASSERT_TRUE(doc->OnSaveDocument((m_Folder / "again.rmi").string()));
    // The plain save in between did not change the document's kind, otherwise this file would
    // start with "MThd" too.
    EXPECT_EQ(bytesOf(m_Folder / "again.rmi").substr(0, 4), "RIFF");
}

TEST_F(MidDocSaveTest, SavesReadBackByMido)
{
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    // Key 1 is port 0 with channel index 1. The program and its flag are set together, and only
    // for this key, so the expected texts show 41 for channel 1 and "-" for the tracks on channel
    // 0.
    doc->m_aChannelSettings[1].bProgram = 41;
    doc->m_aChannelSettings[1].bFlags |= CMidiChannelSettings::kProgramSet;

    m_Dialog.m_aAnswers.push_back(SaveFileChoice{(m_Folder / "one").string(), kSmfFormat0});
    ASSERT_TRUE(doc->DoSave({}, false));
    // Format 0 has a single track, so the three tracks of 8 notes come back as one with 24 notes
    // on both channels.
    EXPECT_EQ(readBack(m_Folder / "one.mid"), "format 0\n"
                                              "division 96\n"
                                              "track 0 notes 24 channels 0,1 programs 41\n");
    // This name already ends in ".mid" and must not get a second extension.
    m_Dialog.m_aAnswers.push_back(SaveFileChoice{(m_Folder / "three.mid").string(), kSmfFormat1});
    ASSERT_TRUE(doc->DoSave({}, false));
    EXPECT_EQ(readBack(m_Folder / "three.mid"), "format 1\n"
                                                "division 96\n"
                                                "track 0 notes 8 channels 0 programs -\n"
                                                "track 1 notes 8 channels 1 programs 41\n"
                                                "track 2 notes 8 channels 0 programs -\n");
    // The second argument of DoSave makes the difference: false asks for a copy and keeps the
    // path, true asks "Save As" and takes over the chosen path.
    EXPECT_EQ(m_Dialog.m_aRequests.back().strTitle, "Save Copy As");
    EXPECT_EQ(doc->GetPathName(), "") << "a copy leaves the document's path";
}

TEST_F(MidDocSaveTest, FailedSaveAsLeavesTheChosenFileAsItWas)
{
    const fs::path old = m_Folder / "keep.mid";
    fs::copy_file(Fixture("test-c-major-scale.mid"), old);
    const std::string before = bytesOf(old);
    // Without write permission for anybody, opening the file for writing fails. This holds for an
    // ordinary user only, since root passes over permission bits.
    fs::permissions(old, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-multichannel-chords-3.mid"), false));
    doc->SetModifiedFlag(true);
    m_Dialog.m_aAnswers.push_back(SaveFileChoice{old.string(), kSmfFormat1});
    EXPECT_FALSE(doc->DoSave({}, true));
    ASSERT_TRUE(fs::exists(old)) << "the failed save deleted the user's file";
    EXPECT_EQ(bytesOf(old), before);
    // The document still holds unsaved changes after a failure, so the flag must survive it.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].Text(), "Unable to open file " + old.string());
    EXPECT_EQ(doc->GetPathName(), "");

    // Cancelled, nothing is written and nothing changes.
    EXPECT_FALSE(doc->DoSave({}, true));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(fs::directory_iterator(m_Folder)->path(), old);
}

TEST_F(MidDocSaveTest, ChosenNamesGetTheirExtensionInTheFileName)
{
    struct Row {
        const char* szChosen;
        int nKind;
        const char* szWritten;
    };
    // "Song.midi" and "Song.mid" keep their extension, even when a RIFF kind is chosen. The dot in
    // "Op. 27" starts no extension, so ".mid" is added, while ".vov" is replaced. A dot in a
    // folder name, as in "a.b/Song", plays no part.
    const Row rows[] = {
        {"Song", kSmfFormat0, "Song.mid"},       {"Song", kSmfFormat1, "Song.mid"},
        {"Song", kSmfRiffFormat0, "Song.rmi"},   {"Song", kSmfRiffFormat1, "Song.rmi"},
        {"Song.midi", kSmfFormat1, "Song.midi"}, {"a.b/Song", kSmfFormat1, "a.b/Song.mid"},
        {"Op. 27", kSmfFormat1, "Op. 27.mid"},   {"Song.mid", kSmfRiffFormat1, "Song.mid"},
        {"score.vov", kSmfFormat0, "score.mid"}, {"score.vov", kSmfRiffFormat0, "score.rmi"},
    };
    // The row "a.b/Song" needs its folder to exist before the save.
    fs::create_directories(m_Folder / "a.b");
    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szChosen);
        m_Dialog.m_aAnswers.push_back(
            SaveFileChoice{(m_Folder / row.szChosen).string(), row.nKind});
        // Saving copies leaves the document's path alone, so one document can serve all rows.
        ASSERT_TRUE(doc->DoSave({}, false));
        EXPECT_TRUE(fs::exists(m_Folder / row.szWritten));
        EXPECT_EQ(g_strDirSaveMIDI, (m_Folder / row.szChosen).parent_path().string() + "/")
            << "the chosen folder becomes the last MIDI folder";
    }
}

TEST_F(MidDocSaveTest, UntitledDocumentsProposeAShortName)
{
    struct Row {
        const char* szTitle;
        const char* szProposed;
    };
    // The name ends at the first space, '#' or ';' and after 8 characters at the latest:
    // "Long-title" gives "Long-tit", and "Symphony" just fits. A title that is empty or starts
    // with '#' leaves the bare extension.
    const Row rows[] = {
        {"My Song #1", "My.mid"},  {"Symphony No 5", "Symphony.mid"},
        {"Long-title", "Long-tit.mid"}, {"#1 Hit", ".mid"},
        {"a;b", "a.mid"},          {"", ".mid"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ProposedMidiFileName(row.szTitle), row.szProposed) << row.szTitle;

    const std::unique_ptr<CMidDoc> doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    doc->SetTitle("My Song #1");
    EXPECT_FALSE(doc->DoSave({}, true)) << "cancelled";
    ASSERT_EQ(m_Dialog.m_aRequests.size(), 1u);
    // The dialog gets the proposal without its extension: "My.mid" from the rule above arrives as
    // "My".
    EXPECT_EQ(m_Dialog.m_aRequests[0].strFileName, "My");
    EXPECT_EQ(m_Dialog.m_aRequests[0].nFilterIndex, kSmfFormat0) << "a new song is format 0";
}
