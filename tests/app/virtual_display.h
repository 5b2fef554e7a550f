#pragma once
// An X display of its own for a program started by a test or a benchmark:
// Xvfb with a black root window, ended with the object.

#include "program_process.h"

#include <chrono>
#include <string>

class VirtualDisplay
{
public:
    // A screen of `width` x `height` pixels, 24 bits deep.
    explicit VirtualDisplay(int width = kWidth, int height = kHeight);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":n", empty when the server did not start.
    const std::string& Name() const { return m_strName; }

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

private:
    // Generous, for a busy machine: the server's start and end are waited
    // for on its output and its exit, so this only bounds a failure.
    static constexpr std::chrono::seconds kServerTimeout{180};

    CProgramProcess m_Server;
    std::string m_strName;
};
