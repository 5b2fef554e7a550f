#pragma once
// A private SANE configuration for the test program: SANE_CONFIG_DIR names a
// fresh folder (without a trailing colon, so the system's own configuration
// is not read) whose dll.conf loads only the "test" and "pnm" backends, which
// need no hardware. The library reads its configuration once per process,
// so every test shares this one and picks the test picture through the
// device's "test-picture" option. The test backend's frame reaches 300 mm,
// so that an A4 page fits, in whole millimetres.

#include "platform/sane_library.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class SaneTestConfig
{
public:
    // Writes the configuration on first use; the folder goes at exit.
    static const std::filesystem::path& Install()
    {
        static const SaneTestConfig config;
        return config.m_folder;
    }

    SaneTestConfig(const SaneTestConfig&) = delete;
    SaneTestConfig& operator=(const SaneTestConfig&) = delete;

private:
    SaneTestConfig()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("orvanta-sane-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
        std::ofstream{m_folder / "dll.conf"} << "test\npnm\n";
        std::ofstream{m_folder / "test.conf"}
            << "number_of_devices 1\nmode Gray\ndepth 8\nresolution_min 1.0\n"
               "resolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
               "test-picture \"Solid black\"\ngeometry_min 0.0\ngeometry_max 300.0\n"
               "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n";
        ::setenv("SANE_CONFIG_DIR", m_folder.c_str(), 1);
        // The backends stay loaded after the library stops, so that a leak
        // of theirs names them (sane_backend_leaks.cpp).
        const platform::SaneEntries* sane = platform::SaneLibrary();
        Dl_info library{};
        if (sane != nullptr && ::dladdr(reinterpret_cast<void*>(sane->init), &library) != 0 &&
            library.dli_fname != nullptr) {
            const auto folder = std::filesystem::path{library.dli_fname}.parent_path() / "sane";
            for (const char* backend : {"libsane-test.so.1", "libsane-pnm.so.1"})
                ::dlopen((folder / backend).c_str(), RTLD_NOW | RTLD_NODELETE);
        }
    }
    ~SaneTestConfig()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
};
