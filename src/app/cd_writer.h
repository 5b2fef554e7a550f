#pragma once
// The CD-writer add-on: a library named "VIVU" that the program loads when
// the user asks for it, whose export "VIVU_Run" takes the main window and a
// callback that turns a score file into a Standard MIDI File.

#include <cstdint>

// Writes the MIDI file of the score file `inputPath` to `outputPath`; the
// MIDI writer's result, 0 when the input is not a score or cannot be read.
using CdWriterConvert = int (*)(const char* inputPath, const char* outputPath);
// The add-on's entry point: runs until the add-on is done.
using VivuRunFunction = int (*)(std::uintptr_t mainWindow, CdWriterConvert convert);

inline constexpr const char* kCdWriterLibrary = "VIVU";
inline constexpr const char* kCdWriterEntryPoint = "VIVU_Run";

inline constexpr int IDS_CD_WRITER_MISSING = 34104;
inline constexpr int IDS_CD_WRITER_CORRUPTED = 34105;
