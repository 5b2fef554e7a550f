/*
 * Moves the program's settings between the store and a set of global blocks and strings.
 * LoadSettings fills the globals from built-in defaults overlaid with stored values, and
 * SaveSettings writes them back in one batch with the version number that ResetStaleSettings
 * compares. The application block goes through an explicit byte layout, while the other blocks are
 * copied as raw bytes. The flag word inside it is read and changed atomically, through the flag
 * functions. The drum-set filler and transpose applier must be installed before LoadSettings,
 * which is where they are used.
 */
#include "app_settings.h"

#include "app_flags.h"
#include "platform/message_box.h"
#include "platform/resource_blob.h"
#include "platform/settings_store.h"
#include "platform/shell_registration.h"
#include "platform/string_table.h"
#include "platform/user_folders.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <utility>

ApplicationBlock g_AppBlock;
ImageDocumentBlock g_ImageDocBlock;
ImageViewBlock g_ImageViewBlock;
VovViewBlock g_VovViewBlock;
ScannerBlock g_ScannerBlock;
MidiViewBlock g_MidiViewBlock;
DrumSetBlock g_DrumSetBlock;
TranspBlock g_TranspBlock;

// Not all of these are treated alike: the last auto-saved file is loaded but not written by
// SaveSettings, and the program folder is worked out afresh on each load and never stored.
std::string g_strAutoSaveFile;
std::string g_strLastAutoSavedFile;
std::string g_strInstrNamesFile;
std::string g_strDirSaveEMF;
std::string g_strDirSaveMIDI;
std::string g_strDirSaveImage;
std::string g_strDirRecog;
std::string g_strDirManual;
std::string g_strProgramFolder;

namespace
{

// The recent-file list is kept by the main frame under these names.
constexpr const char* kRecentFileSection = "Recent File List";
constexpr const char* kRecentFileFirstKey = "File1";

// The ids of the string-table texts naming the settings' own location.
constexpr int IDS_SETTINGS_KEY_PATH = 11;    // "Software\\Tervala"
constexpr int IDS_SETTINGS_APPLICATION = 12; // "Orvanta 3.4 Vireo"
constexpr int IDS_APP_CAPTION = 57344;       // "Orvanta 3.4 Vireo"
// "The settings file %1 could not be read: %2. ..."
constexpr int IDS_SETTINGS_NOT_READ = 46100;
// The ticks of GetTickCount32 are milliseconds.
constexpr std::uint32_t kMillisecondsPerSecond = 1000;

// The block's default, then as much of the stored block as fits; a shorter
// stored block leaves the default's tail.
void loadBlock(int id, std::uint8_t* bytes, std::size_t size)
{
    // The object is built only for what its constructor writes into bytes. The defaults must come
    // first, or they would overwrite the stored values. With 20 bytes stored for a 28-byte block,
    // bytes 20 to 27 keep their defaults.
    platform::CResourceBlob defaults(id, bytes, size);
    platform::GetSettingBinary(id, bytes, size);
}

template <typename Block> void loadBlock(int id, Block& block)
{
    loadBlock(id, block.Data(), Block::kSize);
}

template <typename Block> void saveBlock(int id, const Block& block)
{
    platform::WriteSettingBinary(id, block.Data(), Block::kSize);
}

// Lowest byte first, whatever the machine's own order: 78 56 34 12 reads as 0x12345678. Each byte
// is widened to unsigned before the shift, because a top byte of 0x80 or more would otherwise
// reach the sign bit of an int.
std::uint32_t readDword(const std::array<std::uint8_t, ApplicationBlock::kSize>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t readWord(const std::array<std::uint8_t, ApplicationBlock::kSize>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The inverse of readDword: 0xA033 is written as 33 A0 00 00.
void writeDword(std::array<std::uint8_t, ApplicationBlock::kSize>& b, std::size_t at,
                std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void writeWord(std::array<std::uint8_t, ApplicationBlock::kSize>& b, std::size_t at,
               std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// While threads may share the flag word, each access has to go through an atomic_ref like this
// one; a plain read or write of m_dwFlags beside it would be a data race.
std::atomic_ref<std::uint32_t> flagWord()
{
    return std::atomic_ref<std::uint32_t>(g_AppBlock.m_dwFlags);
}

} // namespace

// These offsets are the stored format. They must match Decode, and moving one would make blocks
// saved earlier read back wrongly. The signed recognition values pass through unsigned words
// unchanged, so -1 is stored as FF FF and returns as -1.
std::array<std::uint8_t, ApplicationBlock::kSize> ApplicationBlock::Encode() const
{
    std::array<std::uint8_t, kSize> b{};
    writeDword(b, 0, std::atomic_ref<const std::uint32_t>(m_dwFlags).load());
    b[4] = m_bOpenFilter;
    b[5] = m_bImageFilter;
    writeWord(b, 6, m_wRunCount);
    writeDword(b, 8, m_dwRunSeconds);
    writeDword(b, 12, m_dwMidiInMask);
    writeDword(b, 16, m_dwMidiInPresent);
    writeDword(b, 20, m_dwUnused);
    writeWord(b, 24, static_cast<std::uint16_t>(m_anRecognition[0]));
    writeWord(b, 26, static_cast<std::uint16_t>(m_anRecognition[1]));
    return b;
}

void ApplicationBlock::Decode(const std::array<std::uint8_t, kSize>& b)
{
    std::atomic_ref<std::uint32_t>(m_dwFlags).store(readDword(b, 0));
    m_bOpenFilter = b[4];
    m_bImageFilter = b[5];
    m_wRunCount = readWord(b, 6);
    m_dwRunSeconds = readDword(b, 8);
    m_dwMidiInMask = readDword(b, 12);
    m_dwMidiInPresent = readDword(b, 16);
    m_dwUnused = readDword(b, 20);
    m_anRecognition[0] = static_cast<std::int16_t>(readWord(b, 24));
    m_anRecognition[1] = static_cast<std::int16_t>(readWord(b, 26));
}

std::uint32_t GetAppFlags()
{
    return flagWord().load();
}

void SetAppFlags(std::uint32_t flags)
{
    flagWord().store(flags);
}

// True if at least one of the bits is set, not necessarily all: flags 0x5 tested with 0x6 give
// 0x4, hence true.
bool TestAppFlag(std::uint32_t bits)
{
    return (GetAppFlags() & bits) != 0;
}

// Changes the bits in one atomic step, so two threads setting different bits both succeed.
// GetAppFlags followed by SetAppFlags could lose one of the changes.
void SetAppFlag(std::uint32_t bits, bool on)
{
    if (on)
        flagWord().fetch_or(bits);
    else
        flagWord().fetch_and(~bits);
}

// Cuts at the last slash of either kind and drops it: "/a/b.tif" gives "/a". A path without a
// slash comes back whole, and "/b.tif" gives an empty string.
std::string FolderOfPath(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(0, cut);
}

// Replaces a leading '%' and the one character after it with the folder: "%sauto.tmp" with "/x/"
// gives "/x/auto.tmp". No separator is added, so the folder must end with one. A lone "%" gives
// just the folder.
std::string ExpandAutoSavePath(const std::string& stored, const std::string& folder)
{
    // The stored text is the user's: it is never used as a format. Only the
    // one leading placeholder is filled.
    if (stored.empty() || stored.front() != '%')
        return stored;
    if (stored.size() < 2)
        return folder;
    // The character after '%' is taken whole: its lead byte and as many of
    // the continuation bytes after it as the lead byte announces.
    const auto lead = static_cast<unsigned char>(stored[1]);
    const std::size_t announced = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    std::size_t rest = 2;
    // Stops at the first byte that is not a continuation byte, so a cut-off sequence does not
    // swallow the next character: after E2, which announces two more bytes, a plain 'a' is kept.
    while (rest < stored.size() && rest < 2 + announced &&
           (static_cast<unsigned char>(stored[rest]) & 0xC0) == 0x80)
        ++rest;
    return folder + stored.substr(rest);
}

// Prefers an absolute XDG_STATE_HOME, then HOME, then /tmp. The result ends with a slash, as
// ExpandAutoSavePath needs, and the folder is not created here.
std::string AutoSaveFolder()
{
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr)
        base = std::string{home} + "/.local/state";
    else
        base = "/tmp";
    return base + "/" + std::string{platform::kSettingsOrganisation} + "/" +
           std::string{platform::kSettingsApplication} + "/";
}

// Wraps to 0 after about 49.7 days, so ticks should be compared by unsigned subtraction, as
// SaveSettings does. The steady clock does not jump when the system time is changed.
std::uint32_t GetTickCount32()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

// Built on first use and without a default, so LoadSettings tests the filler before calling it.
platform::CServiceSlot<DefaultDrumSetFiller>& DefaultDrumSetFillerSlot()
{
    static platform::CServiceSlot<DefaultDrumSetFiller> slot;
    return slot;
}

platform::CServiceSlot<DefaultTransposeApplier>& DefaultTransposeApplierSlot()
{
    static platform::CServiceSlot<DefaultTransposeApplier> slot;
    return slot;
}

void SetDefaultDrumSetFiller(DefaultDrumSetFiller filler)
{
    DefaultDrumSetFillerSlot().Set(std::move(filler));
}

void SetDefaultTransposeApplier(DefaultTransposeApplier applier)
{
    DefaultTransposeApplierSlot().Set(std::move(applier));
}

void LoadSettings()
{
    std::array<std::uint8_t, ApplicationBlock::kSize> app{};
    loadBlock(IDS_SETTING_APPLICATION, app.data(), app.size());
    g_AppBlock.Decode(app);
    loadBlock(IDS_SETTING_IMAGEDOCUMENT, g_ImageDocBlock);
    loadBlock(IDS_SETTING_IMAGEVIEW, g_ImageViewBlock);
    loadBlock(IDS_SETTING_VOVDOCUMENT, g_VovDocBlock);
    loadBlock(IDS_SETTING_VOVVIEW, g_VovViewBlock);
    // Bit 0x20 is cleared on every load, so it never carries over from an earlier run: 0x35
    // becomes 0x15.
    g_VovViewBlock.SetByte(1, g_VovViewBlock.Byte(1) & ~0x20);
    loadBlock(IDS_SETTING_MIDIVIEW, g_MidiViewBlock);
    loadBlock(IDS_SETTING_DRUMSET, g_DrumSetBlock);
    const DefaultDrumSetFiller& drumSetFiller = DefaultDrumSetFillerSlot().Installed();
    // A first byte of 0xFF asks for the default drum set, which the filler writes straight into
    // the block's 25 bytes. With no filler installed the block stays as loaded.
    if (g_DrumSetBlock.Byte(0) == 0xFF && drumSetFiller)
        drumSetFiller(std::span<std::uint8_t, 25>(g_DrumSetBlock.m_abBytes));
    loadBlock(IDS_SETTING_TRANSP, g_TranspBlock);
    const DefaultTransposeApplier& transposeApplier = DefaultTransposeApplierSlot().Installed();
    if ((g_TranspBlock.Dword(0) & 0x8000) != 0 && transposeApplier)
        transposeApplier();

    g_strLastAutoSavedFile = platform::GetSettingString(IDS_SETTING_LASTAUTOSAVEDFILE);
    // SaveSettings writes the expanded path back, so a placeholder is resolved once and the stored
    // text is a full path from then on.
    g_strAutoSaveFile =
        ExpandAutoSavePath(platform::GetSettingString(IDS_SETTING_AUTOSAVEFILE), AutoSaveFolder());

    loadBlock(IDS_SETTING_SCANNER, g_ScannerBlock);
    // Overrides whatever was loaded; -10 is held as the word 0xFFF6.
    g_ScannerBlock.SetWord(4, static_cast<std::uint16_t>(-10));

    g_strInstrNamesFile = platform::GetSettingString(IDS_SETTING_INSTRNAMESFILE);
    g_strDirSaveEMF = platform::GetSettingString(IDS_SETTING_DIRSAVEEMF);
    g_strDirSaveMIDI = platform::GetSettingString(IDS_SETTING_DIRSAVEMIDI);
    g_strDirSaveImage = platform::GetSettingString(IDS_SETTING_DIRSAVEIMAGE);
    g_strDirRecog = platform::GetSettingString(IDS_SETTING_DIRRECOG);
    g_strDirManual = platform::GetSettingString(IDS_SETTING_DIRMANUAL);

    g_strProgramFolder = FolderOfPath(platform::ProgramFilePath());

    const std::string recent =
        platform::GetProfileString(kRecentFileSection, kRecentFileFirstKey, "");
    // Before any file was used the user's documents are offered, never the
    // folder the program was installed or built in.
    const std::string fallback =
        recent.empty() ? platform::UserDocumentsFolder() : FolderOfPath(recent);
    // Only folders that are still empty take the fallback. The manual's folder is not in the list
    // and may stay empty.
    for (std::string* folder :
         {&g_strDirSaveEMF, &g_strDirSaveMIDI, &g_strDirSaveImage, &g_strDirRecog}) {
        if (folder->empty())
            *folder = fallback;
    }

    // The program goes on with its defaults; the user should know why.
    if (const std::string refusal = platform::SettingsFileRefusal(); !refusal.empty()) {
        platform::Message message;
        message.textId = IDS_SETTINGS_NOT_READ;
        message.captionId = IDS_APP_CAPTION;
        message.icon = platform::MsgIcon::Warning;
        message.args = {platform::SettingsFilePath(), refusal};
        platform::ShowMessage(message);
    }
}

// Adds the whole seconds since countedTick to the run time and moves countedTick on by just those,
// so the remainder counts next time: from 1000 to 3700 adds 2 seconds and leaves 3000. Unsigned
// subtraction survives a wrap: from 0xFFFFFC18 to 1000 is 2000 ms. This comes before Encode so
// that the saved block includes it.
bool SaveSettings(std::uint32_t& countedTick, std::uint32_t nowTick)
{
    const std::uint32_t seconds = (nowTick - countedTick) / kMillisecondsPerSecond;
    g_AppBlock.m_dwRunSeconds += seconds;
    countedTick += seconds * kMillisecondsPerSecond;

    platform::CSettingsBatch batch;

    const auto app = g_AppBlock.Encode();
    platform::WriteSettingBinary(IDS_SETTING_APPLICATION, app.data(), app.size());
    saveBlock(IDS_SETTING_IMAGEDOCUMENT, g_ImageDocBlock);
    saveBlock(IDS_SETTING_IMAGEVIEW, g_ImageViewBlock);
    platform::WriteSettingString(IDS_SETTING_AUTOSAVEFILE, g_strAutoSaveFile);
    saveBlock(IDS_SETTING_VOVDOCUMENT, g_VovDocBlock);
    saveBlock(IDS_SETTING_VOVVIEW, g_VovViewBlock);
    saveBlock(IDS_SETTING_SCANNER, g_ScannerBlock);
    saveBlock(IDS_SETTING_MIDIVIEW, g_MidiViewBlock);
    saveBlock(IDS_SETTING_DRUMSET, g_DrumSetBlock);
    saveBlock(IDS_SETTING_TRANSP, g_TranspBlock);
    platform::WriteSettingInt(IDS_SETTING_INIVERSION, kIniVersion);
    platform::WriteSettingString(IDS_SETTING_INSTRNAMESFILE, g_strInstrNamesFile);
    platform::WriteSettingString(IDS_SETTING_DIRMANUAL, g_strDirManual);
    platform::WriteSettingString(IDS_SETTING_DIRSAVEEMF, g_strDirSaveEMF);
    platform::WriteSettingString(IDS_SETTING_DIRSAVEMIDI, g_strDirSaveMIDI);
    platform::WriteSettingString(IDS_SETTING_DIRSAVEIMAGE, g_strDirSaveImage);
    platform::WriteSettingString(IDS_SETTING_DIRRECOG, g_strDirRecog);
    return batch.Commit();
}

// Deletes the stored settings if their version is neither 0 nor the current one, or whatever it is
// when forced. False also means that no deletion was needed. The globals are untouched, so after
// LoadSettings the old values would stay in memory and be saved again.
bool ResetStaleSettings(bool forceWipe)
{
    const int version = platform::GetSettingInt(IDS_SETTING_INIVERSION);
    if (!forceWipe && (version == 0 || version == kIniVersion))
        return false;
    return platform::DeleteProfileKey(IDS_SETTINGS_KEY_PATH, IDS_SETTINGS_APPLICATION);
}

// Sets all the warning bits at once, in memory only; they reach the store with the next
// SaveSettings.
void OnResetWarnings()
{
    SetAppFlag(kAppFlagsWarnings, true);
}

int GetPartLinkingOption()
{
    return g_VovDocBlock.PartLinking();
}
