#pragma once
// The byte-block settings the program keeps in memory between start and exit.
//
// Each block is stored as it stands (little-endian, exact size) under its
// setting id and starts from the built-in default of the same id. Only the
// fields other parts of the program read are given accessors; the rest of each
// block belongs to the part that owns it and is kept byte for byte.

#include "platform/settings_block.h"
#include "platform/vov_document_block.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Setting ids (string ids whose text is "Section\nKey\nDefault").
inline constexpr int IDS_SETTING_INIVERSION = 2;
inline constexpr int IDS_SETTING_VOVDOCUMENT = 3;
inline constexpr int IDS_SETTING_APPLICATION = 10;
inline constexpr int IDS_SETTING_IMAGEDOCUMENT = 13;
inline constexpr int IDS_SETTING_VOVVIEW = 14;
inline constexpr int IDS_SETTING_IMAGEVIEW = 15;
inline constexpr int IDS_SETTING_SCANNER = 20;
inline constexpr int IDS_SETTING_AUTOSAVEFILE = 23;
inline constexpr int IDS_SETTING_LASTAUTOSAVEDFILE = 74;
inline constexpr int IDS_SETTING_DIRSAVEEMF = 93;
inline constexpr int IDS_SETTING_INSTRNAMESFILE = 94;
inline constexpr int IDS_SETTING_MIDIVIEW = 96;
inline constexpr int IDS_SETTING_DRUMSET = 107;
inline constexpr int IDS_SETTING_DIRSAVEMIDI = 108;
inline constexpr int IDS_SETTING_DIRSAVEIMAGE = 109;
inline constexpr int IDS_SETTING_TRANSP = 135;
inline constexpr int IDS_SETTING_DIRRECOG = 164;
inline constexpr int IDS_SETTING_DIRMANUAL = 63005;

// The stored settings' version; any other stored version but 0 (nothing
// stored yet) wipes them at start.
inline constexpr int kIniVersion = 93;

// "Application" (setting 10), 28 bytes.
//    0 u32  Application flags (app_flags.h)
//    4 u8   filter index last used by File > Open: 1 VOV, 2 MIDI, 3 image
//    5 u8   filter index of the image dialogs
//    6 u16  run counter: starts so far
//    8 u32  total running time in seconds
//   12 u32  MIDI input device mask: bit i opens input device i (i < 16)
//   16 u32  MIDI input present (0 when the system has no MIDI input)
//   20 u32  not used
//   24 i16  two values of the recognition
//
// The flag word is kept as its own aligned field, because the MIDI input
// thread reads it (MIDI thru) while the UI thread may change it; the other
// fields are UI-thread only. Encode and Decode convert to and from the stored
// bytes.
struct ApplicationBlock {
    static constexpr std::size_t kSize = 28;
    std::uint32_t m_dwFlags = 0;
    std::uint8_t m_bOpenFilter = 0;
    std::uint8_t m_bImageFilter = 0;
    std::uint16_t m_wRunCount = 0;
    std::uint32_t m_dwRunSeconds = 0;
    std::uint32_t m_dwMidiInMask = 0;
    std::uint32_t m_dwMidiInPresent = 0;
    std::uint32_t m_dwUnused = 0;
    std::int16_t m_anRecognition[2] = {0, 0};

    std::array<std::uint8_t, kSize> Encode() const;
    void Decode(const std::array<std::uint8_t, kSize>& bytes);
};
static_assert(sizeof(ApplicationBlock) == ApplicationBlock::kSize);

// "VOVDocument" (setting 3): platform/vov_document_block.h, where the program's
// one block is kept.

// "VOVView" (setting 14), 176 bytes: the score-view options. Bit 0x20 of
// byte 1 never survives a restart.
struct VovViewBlock : SettingsBlock<176> {
};

// "ImageDocument" (13), 12 bytes, and "ImageView" (15), 2 bytes.
struct ImageDocumentBlock : SettingsBlock<12> {
};
struct ImageViewBlock : SettingsBlock<2> {
};

// "Scanner" (setting 20), 10 bytes.
//    0 u8   bit 0x08: scan through the scanner's own interface
//    4 i16  set to -10 at every start
struct ScannerBlock : SettingsBlock<10> {
    std::int16_t StartValue() const { return static_cast<std::int16_t>(Word(4)); }
};

// "MIDIView" (96), 2 bytes.
struct MidiViewBlock : SettingsBlock<2> {
};

// "DrumSet" (107), 25 bytes; a first byte of 0xFF asks for the default set.
struct DrumSetBlock : SettingsBlock<25> {
};

// "Transp" (135), 8 bytes; bit 0x8000 of the first 32-bit word asks for the
// default transposition settings.
struct TranspBlock : SettingsBlock<8> {
};
