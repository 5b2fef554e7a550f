// Feeds arbitrary bytes to the program as its settings file: loading must
// give every setting a value and saving must write a file that loads again.

#include "app/app_settings.h"
#include "fuzz_support.h"
#include "platform/settings_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    // The settings store writes through a replacement file beside the
    // settings file, so the input lives in a folder of its own.
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvanta-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    const std::filesystem::path file = folder / "Orvanta.conf";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::SetSettingsFile(file.string());
    LoadSettings();
    std::uint32_t countedTick = 0;
    SaveSettings(countedTick, 0);
    LoadSettings();
    std::filesystem::remove(file);
    return 0;
}
