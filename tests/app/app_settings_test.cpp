#include "app/app_flags.h"
#include "app/app_settings.h"
#include "platform/file_replacement_counter.h"
#include "platform/settings_store.h"
#include "platform/settings_test_file.h"
#include "platform/shell_registration.h"
#include "support/scripted_message_box.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace
{

// Sets an environment variable for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::string& value) : m_szName(name)
    {
        if (const char* before = std::getenv(name)) {
            m_bHad = true;
            m_strBefore = before;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_bHad)
            ::setenv(m_szName, m_strBefore.c_str(), 1);
        else
            ::unsetenv(m_szName);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_szName;
    bool m_bHad = false;
    std::string m_strBefore;
};

// Every test starts the program's options from an empty settings file.
class AppSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefaultDrumSetFiller({});
        SetDefaultTransposeApplier({});
    }
    void TearDown() override
    {
        SetDefaultDrumSetFiller({});
        SetDefaultTransposeApplier({});
    }

    TempSettingsFile m_file;
};

// Runs the restart probe with its settings under `configHome` and returns
// its "name=value" lines.
std::map<std::string, std::string> runProbe(const std::filesystem::path& configHome,
                                            const char* mode)
{
    const std::string command = "XDG_CONFIG_HOME='" + configHome.string() + "' '" +
                                std::string{RESTART_PROBE} + "' " + mode;
    std::map<std::string, std::string> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return values;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const std::size_t eq = text.find('=');
        if (eq != std::string::npos)
            values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    values["exit"] = std::to_string(pclose(pipe));
    return values;
}

} // namespace

TEST_F(AppSettings, WithNothingStoredTheBuiltInDefaultsApply)
{
    LoadSettings();
    EXPECT_EQ(GetAppFlags(), 0x067DFDB7u);
    EXPECT_EQ(g_AppBlock.m_bOpenFilter, 1) << "File > Open starts on VOV files";
    EXPECT_EQ(g_AppBlock.m_bImageFilter, 0);
    EXPECT_EQ(g_AppBlock.m_wRunCount, 0);
    EXPECT_EQ(g_AppBlock.m_dwRunSeconds, 0u);
    EXPECT_EQ(g_AppBlock.m_dwMidiInMask, 1u);
    EXPECT_EQ(g_AppBlock.m_dwMidiInPresent, 1u);
    EXPECT_EQ(g_AppBlock.m_anRecognition[0], 0);
    EXPECT_EQ(g_AppBlock.m_anRecognition[1], 0);

    struct Flag {
        const char* name;
        std::uint32_t bit;
        bool on;
    };
    const Flag flags[] = {
        {"ask to apply changes", kAppFlagAskApplyChanges, true},
        {"hints notice", kAppFlagShowHintsNotice, true},
        {"kept answer: apply", kAppFlagApplyChangesAnswer, false},
        {"drum clef notice", kAppFlagShowDrumClefNotice, true},
        {"print driver dialog", kAppFlagShowPrintDriver, false},
        {"step-time keyboard", kAppFlagShowStepTimeKeyboard, true},
        {"flat toolbars", kAppFlagFlatToolbars, true},
        {"page list option", kAppFlagAskPartName, false},
        {"MIDI thru", kAppFlagMidiThru, true},
        {"MIDI link start", kAppFlagMidiLinkStart, true},
        {"ask before closing", kAppFlagAskCloseDocuments, true},
        {"tempo controller notice", kAppFlagShowTempoControllerNotice, true},
        {"controller warning", kAppFlagShowControllerWarning, true},
        {"ask about dropped voices", kAppFlagAskDroppedVoices, true},
        {"kept answer: dropped voices", kAppFlagDroppedVoicesAnswer, false},
        {"ask about articulations", kAppFlagAskMidiArticulations, true},
        {"kept answer: articulations", kAppFlagMidiArticulationsAnswer, true},
        {"unify after recognition", kAppFlagUnifyAfterRecognition, true},
        {"system report", kAppFlagSystemReportAfterRecognition, true},
        {"hint box", kAppFlagHintBox, true},
        {"NIFF export warning", kAppFlagNiffExportWarning, true},
    };
    for (const Flag& flag : flags) {
        EXPECT_EQ(TestAppFlag(flag.bit), flag.on) << flag.name;
    }

    EXPECT_EQ(g_VovDocBlock.OptionWord1(), 0x01FA);
    EXPECT_EQ(g_VovDocBlock.OptionWord1() & kDocOpt1TupletStyleMask, 2) << "flat brackets";
    EXPECT_EQ(g_VovDocBlock.OptionWord2(), 0x13u);
    EXPECT_EQ(g_VovDocBlock.RecognitionCount(), 0);
    EXPECT_EQ(g_VovDocBlock.ConversionCount(), 0);
    EXPECT_EQ(GetPartLinkingOption(), 0);

    EXPECT_EQ(g_VovViewBlock.Dword(0), 0x000282F0u);
    EXPECT_EQ(g_VovViewBlock.Byte(172), 0x00);
    EXPECT_EQ(g_VovViewBlock.Byte(171), 0x00);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_VovViewBlock.Data() + 138), 15),
              "Times New Roman");
    EXPECT_EQ(g_ImageDocBlock.Dword(0), 0x04030000u);
    EXPECT_EQ(g_ImageViewBlock.Word(0), 0x0601);
    EXPECT_EQ(g_ScannerBlock.Word(0), 0x0197);
    EXPECT_EQ(g_ScannerBlock.StartValue(), -10);
    EXPECT_EQ(g_MidiViewBlock.Word(0), 0x0100);
    EXPECT_EQ(g_DrumSetBlock.Byte(0), 0xFF);
    EXPECT_EQ(g_DrumSetBlock.Byte(24), 0x00);
    EXPECT_EQ(g_TranspBlock.Dword(0), 0x8000u);
}

TEST_F(AppSettings, StoredBlocksOverlayTheirDefaults)
{
    // 12 bytes: flags, the two filter indexes, the run counter and the
    // running time; the rest keeps its default.
    const std::uint8_t shortApp[12] = {0x11, 0x22, 0x33, 0x44, 2, 3, 0x05, 0x01, 10, 0, 0, 0};
    ASSERT_TRUE(platform::WriteSettingBinary(IDS_SETTING_APPLICATION, shortApp, sizeof shortApp));
    // Longer than its block: cut to 2 bytes.
    const std::uint8_t longMidiView[4] = {7, 8, 9, 10};
    ASSERT_TRUE(
        platform::WriteSettingBinary(IDS_SETTING_MIDIVIEW, longMidiView, sizeof longMidiView));
    LoadSettings();
    EXPECT_EQ(GetAppFlags(), 0x44332211u);
    EXPECT_EQ(g_AppBlock.m_bOpenFilter, 2);
    EXPECT_EQ(g_AppBlock.m_bImageFilter, 3);
    EXPECT_EQ(g_AppBlock.m_wRunCount, 0x0105);
    EXPECT_EQ(g_AppBlock.m_dwRunSeconds, 10u);
    EXPECT_EQ(g_AppBlock.m_dwMidiInMask, 1u) << "default tail";
    EXPECT_EQ(g_AppBlock.m_dwMidiInPresent, 1u) << "default tail";
    EXPECT_EQ(g_MidiViewBlock.Word(0), 0x0807);
}

TEST_F(AppSettings, StartUpFixUps)
{
    std::array<std::uint8_t, 10> scanner{0x08, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0};
    ASSERT_TRUE(platform::WriteSettingBinary(IDS_SETTING_SCANNER, scanner.data(), scanner.size()));
    std::array<std::uint8_t, 2> view{0xFF, 0xFF};
    ASSERT_TRUE(platform::WriteSettingBinary(IDS_SETTING_VOVVIEW, view.data(), view.size()));
    LoadSettings();
    EXPECT_EQ(g_ScannerBlock.StartValue(), -10) << "forced at every start";
    EXPECT_EQ(g_ScannerBlock.Byte(0), 0x08);
    EXPECT_EQ(g_VovViewBlock.Byte(1), 0xDF) << "bit 0x20 of byte 1 never survives a restart";
    EXPECT_EQ(g_VovViewBlock.Byte(2), 0x02) << "the rest of the default stays";
}

TEST_F(AppSettings, DefaultDrumSetAndTranspositionAreBuiltWhenAskedFor)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> drumSet;
        std::vector<std::uint8_t> transp;
        bool drumSetFilled;
        bool transposeBuilt;
    };
    const Row rows[] = {
        {"defaults ask for both", {}, {}, true, true},
        {"stored blocks ask for neither", {0x01, 0x02}, {0x00, 0x00, 0x00, 0x00}, false, false},
        {"high byte of the first word only", {0xFE}, {0x00, 0x80, 0x01, 0x00}, false, true},
    };
    for (const Row& row : rows) {
        TempSettingsFile file;
        if (!row.drumSet.empty())
            platform::WriteSettingBinary(IDS_SETTING_DRUMSET, row.drumSet.data(),
                                         row.drumSet.size());
        if (!row.transp.empty())
            platform::WriteSettingBinary(IDS_SETTING_TRANSP, row.transp.data(), row.transp.size());
        bool filled = false;
        bool built = false;
        SetDefaultDrumSetFiller([&](std::span<std::uint8_t, 25> block) {
            filled = true;
            block[0] = 35;
        });
        SetDefaultTransposeApplier([&] { built = true; });
        LoadSettings();
        EXPECT_EQ(filled, row.drumSetFilled) << row.name;
        EXPECT_EQ(built, row.transposeBuilt) << row.name;
        if (row.drumSetFilled) {
            EXPECT_EQ(g_DrumSetBlock.Byte(0), 35) << row.name;
        }
    }
}

TEST_F(AppSettings, ResetWarningsSparesTheOptions)
{
    constexpr std::uint32_t options =
        kAppFlagFlatToolbars | kAppFlagMidiThru | kAppFlagMidiLinkStart | kAppFlagHintBox;
    struct Row {
        const char* name;
        std::uint32_t before;
        std::uint32_t after;
    };
    const Row rows[] = {
        {"all clear", 0, kAppFlagsWarnings},
        {"options on stay on", options, kAppFlagsWarnings | options},
        {"defaults", kAppFlagsDefault, kAppFlagsDefault},
        {"bits beyond the defaults stay", 0x80000000u | kAppFlagShowPrintDriver,
         0x80000000u | kAppFlagsWarnings | kAppFlagShowPrintDriver},
    };
    for (const Row& row : rows) {
        SetAppFlags(row.before);
        OnResetWarnings();
        EXPECT_EQ(GetAppFlags(), row.after) << row.name;
    }
}

TEST_F(AppSettings, TheAutoSavePathIsNeverUsedAsAFormat)
{
    const std::string folder = "/home/u/.local/state/Tervala/Orvanta 3.4 Vireo/";
    struct Row {
        const char* name;
        const char* stored;
        std::string expected;
    };
    const Row rows[] = {
        {"the default", "%sAutoSave.VOV", folder + "AutoSave.VOV"},
        {"a path of the user's own", "/home/u/backup.vov", "/home/u/backup.vov"},
        {"only the leading placeholder is filled", "%s%n%s%d.vov", folder + "%n%s%d.vov"},
        {"another leading conversion", "%n.vov", folder + ".vov"},
        {"a lone percent sign", "%", folder},
        {"percent signs later stay", "/tmp/100%s.vov", "/tmp/100%s.vov"},
        {"empty", "", ""},
        {"a letter of two bytes is taken whole",
         "%\xc3\xa9"
         "AutoSave.VOV",
         folder + "AutoSave.VOV"},
        {"a letter of three bytes", "%\xe2\x82\xac.vov", folder + ".vov"},
        {"a letter of four bytes", "%\xf0\x9d\x84\x9e.vov", folder + ".vov"},
        {"a cut letter takes only what is there", "%\xe2\x82", folder},
        {"a stray continuation byte is no part of a plain letter", "%a\x80.vov",
         folder + "\x80.vov"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ExpandAutoSavePath(row.stored, folder), row.expected) << row.name;
    }

    LoadSettings();
    EXPECT_EQ(g_strAutoSaveFile, AutoSaveFolder() + "AutoSave.VOV");
    EXPECT_EQ(g_strLastAutoSavedFile, "%sUNTITLED.VOV") << "kept as stored";
    ASSERT_TRUE(platform::WriteSettingString(IDS_SETTING_AUTOSAVEFILE, "%s%n%n%n%s"));
    LoadSettings();
    EXPECT_EQ(g_strAutoSaveFile, AutoSaveFolder() + "%n%n%n%s");
}

// With no folder stored and no recent file, the folders of the user's
// files start in the home's documents folder, or the home itself without
// one: never in the program's folder, which holds what was built or
// installed.
TEST_F(AppSettings, EmptyFoldersFollowTheRecentFilesOrTheUsersDocuments)
{
    const std::string program = FolderOfPath(platform::ProgramFilePath());
    ASSERT_FALSE(program.empty());
    const std::filesystem::path home = m_file.Folder() / "home";
    std::filesystem::create_directories(home);
    const std::string documents = (home / "Documents").string();
    {
        const ScopedVariable homeVariable("HOME", home.string());
        // No user-dirs.dirs: the desktop's documents are the home's
        // "Documents".
        const ScopedVariable config("XDG_CONFIG_HOME", (m_file.Folder() / "config").string());
        LoadSettings();
        for (const std::string* folder :
             {&g_strDirSaveEMF, &g_strDirSaveMIDI, &g_strDirSaveImage, &g_strDirRecog})
            EXPECT_EQ(*folder, home.string()) << "no documents folder: the home";
        std::filesystem::create_directories(documents);
        LoadSettings();
        for (const std::string* folder :
             {&g_strDirSaveEMF, &g_strDirSaveMIDI, &g_strDirSaveImage, &g_strDirRecog})
            EXPECT_EQ(*folder, documents);
    }
    EXPECT_EQ(g_strProgramFolder, program);
    EXPECT_EQ(g_strDirManual, "") << "not a folder of files";

    struct Row {
        const char* name;
        const char* recent;
        const char* expected;
    };
    const Row rows[] = {
        {"the first recent file's folder", "/scores/bach/fugue.vov", "/scores/bach"},
        {"a stored path with backslashes", "C:\\scores\\fugue.vov", "C:\\scores"},
        {"a name without folder is taken whole", "fugue.vov", "fugue.vov"},
    };
    for (const Row& row : rows) {
        TempSettingsFile file;
        platform::WriteProfileString("Recent File List", "File1", row.recent);
        platform::WriteSettingString(IDS_SETTING_DIRSAVEMIDI, "/midi");
        LoadSettings();
        EXPECT_EQ(g_strDirSaveEMF, row.expected) << row.name;
        EXPECT_EQ(g_strDirRecog, row.expected) << row.name;
        EXPECT_EQ(g_strDirSaveMIDI, "/midi") << row.name << ": a stored folder stays";
    }
}

TEST_F(AppSettings, StaleSettingsAreWiped)
{
    struct Row {
        const char* name;
        int storedVersion; // -1: none stored
        bool forced;
        bool wiped;
    };
    const Row rows[] = {
        {"nothing stored yet", -1, false, false}, {"version 0", 0, false, false},
        {"current version", 93, false, false},    {"older version", 92, false, true},
        {"Shift and Ctrl held", 93, true, true},
    };
    for (const Row& row : rows) {
        TempSettingsFile file;
        if (row.storedVersion >= 0)
            platform::WriteSettingInt(IDS_SETTING_INIVERSION, row.storedVersion);
        platform::WriteProfileString("Recent File List", "File1", "/a/b.vov");
        platform::WriteProfileInt("ControlBars", "IsToolBarNoView", 1);
        EXPECT_EQ(ResetStaleSettings(row.forced), row.wiped) << row.name;
        EXPECT_EQ(platform::GetProfileString("Recent File List", "File1", "") == "/a/b.vov",
                  !row.wiped)
            << row.name;
        EXPECT_EQ(platform::GetProfileInt("ControlBars", "IsToolBarNoView", 0) == 1, !row.wiped)
            << row.name;
    }
}

TEST_F(AppSettings, SavingAddsTheRunTimeAndMarksTheVersion)
{
    LoadSettings();
    g_AppBlock.m_dwRunSeconds = 100;
    // The tick counter wrapped during the run: 7.096 seconds.
    std::uint32_t uncounted = 0xFFFFF000u;
    SaveSettings(uncounted, 0x00000BB8u);
    EXPECT_EQ(g_AppBlock.m_dwRunSeconds, 107u);
    EXPECT_EQ(platform::GetSettingInt(IDS_SETTING_INIVERSION), 93);
    std::array<std::uint8_t, 28> stored{};
    ASSERT_TRUE(platform::GetSettingBinary(IDS_SETTING_APPLICATION, stored.data(), stored.size()));
    EXPECT_EQ(stored[8], 107);
    EXPECT_EQ(stored[0], 0xB7);
    EXPECT_EQ(stored[3], 0x06);
}

// The settings are saved after the first paint and again at the exit (and
// perhaps in between): each second of the run counts once over all of them,
// however the saves cut it.
TEST_F(AppSettings, EverySecondOfARunCountsOnceOverItsSaves)
{
    struct Row {
        const char* name;
        std::vector<std::uint32_t> savedAfterMs; // the saves, from the start
        std::uint32_t seconds;                   // counted in the end
    };
    const Row rows[] = {
        {"the exit's save alone", {7096}, 7},
        {"an early save, then the exit's", {2500, 7096}, 7},
        {"an early save within the first second", {999, 7096}, 7},
        {"early saves whose parts of a second add up", {1600, 3200, 4800}, 4},
        {"a save at the very tick of the last", {3000, 3000, 3000}, 3},
    };
    for (const Row& row : rows) {
        LoadSettings();
        g_AppBlock.m_dwRunSeconds = 100;
        // A run across the wrap of the tick counter.
        constexpr std::uint32_t kStart = 0xFFFFF000u;
        std::uint32_t uncounted = kStart;
        for (const std::uint32_t after : row.savedAfterMs)
            ASSERT_TRUE(SaveSettings(uncounted, kStart + after)) << row.name;
        EXPECT_EQ(g_AppBlock.m_dwRunSeconds, 100u + row.seconds) << row.name;
        // What is not counted yet is the part of a second since the last
        // whole one (the About box adds it to what it shows).
        EXPECT_EQ(kStart + row.savedAfterMs.back() - uncounted, row.savedAfterMs.back() % 1000)
            << row.name;
        std::array<std::uint8_t, ApplicationBlock::kSize> stored{};
        ASSERT_TRUE(
            platform::GetSettingBinary(IDS_SETTING_APPLICATION, stored.data(), stored.size()));
        EXPECT_EQ(stored[8], 100u + row.seconds) << row.name << ": the stored running time";
    }
}

TEST_F(AppSettings, PathsComeBackByteForByteAtEveryStart)
{
    const std::string latin1 = "/partitions/\xe9t\xe9";       // not UTF-8
    const std::string utf8 = "/partitions/\xc3\xa9t\xc3\xa9"; // "été"
    ASSERT_TRUE(platform::WriteSettingString(IDS_SETTING_AUTOSAVEFILE, "%\xc3\xa9Sauvegarde.VOV"));
    ASSERT_TRUE(platform::WriteSettingString(IDS_SETTING_DIRSAVEMIDI, latin1));
    ASSERT_TRUE(platform::WriteSettingString(IDS_SETTING_DIRSAVEIMAGE, utf8));
    LoadSettings();
    g_strDirRecog = "/scores/\xff\xfe";
    const std::string autoSave = AutoSaveFolder() + "Sauvegarde.VOV";
    for (int run = 1; run <= 3; ++run) {
        EXPECT_EQ(g_strAutoSaveFile, autoSave) << "start " << run;
        EXPECT_EQ(g_strDirSaveMIDI, latin1) << "start " << run;
        EXPECT_EQ(g_strDirSaveImage, utf8) << "start " << run;
        EXPECT_EQ(g_strDirRecog, "/scores/\xff\xfe") << "start " << run;
        std::uint32_t uncounted = 0;
        ASSERT_TRUE(SaveSettings(uncounted, 0));
        // The next start reads the file afresh.
        platform::SetSettingsFile(m_file.Path());
        LoadSettings();
    }
    std::ifstream in(m_file.Path());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("DirSaveImage=" + utf8 + "\n"), std::string::npos)
        << "a UTF-8 path stays readable in the file:\n"
        << text;
}

TEST_F(AppSettings, OneSaveWritesTheFileOnce)
{
    // The file of an earlier run is there, as at most exits.
    ASSERT_TRUE(platform::WriteProfileString("Recent File List", "File1", "/a/b.vov"));
    LoadSettings();
    g_strDirRecog = "/scores/recognised";
    FileReplacementCounter writes(m_file.Path());
    ASSERT_TRUE(writes.IsWatching());
    std::uint32_t uncounted = 0;
    SaveSettings(uncounted, 1000);
    EXPECT_EQ(writes.Count(), 1);

    // The one write holds every value.
    platform::SetSettingsFile(m_file.Path());
    EXPECT_EQ(platform::GetSettingInt(IDS_SETTING_INIVERSION), 93);
    EXPECT_EQ(platform::GetSettingString(IDS_SETTING_DIRRECOG), "/scores/recognised");
}

TEST(AppSettingsFile, ASettingsFileThatCannotBeReadGivesTheDefaultsAndSaysSo)
{
    struct Row {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
        std::filesystem::file_type type;
    };
    const Row rows[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "it is not a regular file", std::filesystem::file_type::directory},
        {"a FIFO (must not block)",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "it is not a regular file", std::filesystem::file_type::fifo},
        {"a file past the size limit",
         [](const std::string& path) {
             std::ofstream(path) << "[Settings]\nINIVersion=93\n";
             std::filesystem::resize_file(path, platform::kSettingsFileLimit + 1);
         },
         "the file is too large", std::filesystem::file_type::regular},
    };
    for (const Row& row : rows) {
        TempSettingsFile file;
        row.make(file.Path());
        ScriptedMessageBox box;
        EXPECT_FALSE(ResetStaleSettings(true)) << row.name << ": nothing to wipe";
        LoadSettings();
        EXPECT_EQ(GetAppFlags(), 0x067DFDB7u) << row.name << ": the defaults";
        ASSERT_EQ(box.Calls().size(), 1u) << row.name;
        const platform::Message& message = box.Calls()[0];
        EXPECT_EQ(message.Caption(), "Orvanta 3.4 Vireo") << row.name;
        EXPECT_EQ(message.Text(), "The settings file " + file.Path() +
                                      " could not be read: " + row.reason +
                                      ".\nThe program starts with its default settings and "
                                      "leaves that file as it is.")
            << row.name;
        std::uint32_t uncounted = 0;
        EXPECT_FALSE(SaveSettings(uncounted, 1000)) << row.name;
        EXPECT_EQ(std::filesystem::symlink_status(file.Path()).type(), row.type)
            << row.name << ": left as it is";
    }
}

TEST(AppSettingsRestart, AFreshProcessReadsWhatTheLastRunWrote)
{
    TempSettingsFile folder;
    const std::filesystem::path config = folder.Folder() / "config";
    // type, direction, half steps, octaves, enharmonic, stems, symbols, ask
    // for a chord symbol, rests, strategy: a fresh install's Transpose
    // choices (Key, Closest, symbols, "Link Accidentals to Key").
    EXPECT_EQ(runProbe(config, "read")["transpose"], "1 2 0 0 0 0 1 0 0 1");
    auto written = runProbe(config, "write");
    ASSERT_EQ(written["exit"], "0");
    auto read = runProbe(config, "read");
    ASSERT_EQ(read["exit"], "0");

    EXPECT_EQ(read["file"], (config / "Tervala" / "Orvanta 3.4 Vireo.ini").string());
    EXPECT_TRUE(std::filesystem::exists(config / "Tervala" / "Orvanta 3.4 Vireo.ini"));
    EXPECT_EQ(read["flags"], "047dfdb3") << "two bits cleared by the first run";
    EXPECT_EQ(read["runCount"], "7");
    EXPECT_EQ(read["runSeconds"], "61");
    EXPECT_EQ(read["recognition"], "-3");
    EXPECT_EQ(read["docOptions2"], "01000053");
    EXPECT_EQ(read["partLinking"], "1");
    EXPECT_EQ(read["volume7"], "90");
    EXPECT_EQ(read["tempoWord3"], "100");
    EXPECT_EQ(read["markingValue"], "40");
    EXPECT_EQ(read["viewByte1"], "82") << "bit 0x20 dropped at the restart";
    EXPECT_EQ(read["viewByte175"], "5a") << "the whole 176-byte block is stored";
    EXPECT_EQ(read["scannerByte0"], "08");
    EXPECT_EQ(read["scannerStart"], "-10");
    EXPECT_EQ(read["dirSaveMIDI"], "/music/midi files");
    EXPECT_EQ(read["autoSaveFile"], "/music/backup %d.vov");
    EXPECT_EQ(read["iniVersion"], "93");
    EXPECT_EQ(read["transpose"], "2 -1 -5 1 1 0 0 0 1 0") << "the Transp block came back";
}
