#pragma once
// "VOVDocument" (setting 3, 110 bytes): the score-document options, one block
// for the whole program. It starts as the built-in default (the same bytes as
// the setting's default resource, RCDATA 3); the settings loader fills it from
// the stored setting at start and writes it back at exit. Every reader takes
// its fields from this block: the score store (line values, layout options),
// the score file reader (defaults of old files), the recognition options and
// the document commands. It needs nothing but the standard library, so every
// layer can read it. UI thread only.
//
//   offset size field (built-in default)
//   0      2    auto-save interval in minutes (15)
//   2      2    auto-save after this many actions (75)
//   4      2    recognitions so far
//   6      2    MIDI-to-notation conversions so far
//   8      1    auto-save mode (2)
//   9      27   new-score and page-setup values
//   36     1    accidental stacking rule: 3 zig-zag, 4 diagonal (4)
//   38     2    first document option word (kDocOpt1..., 0x01FA)
//   40     9    recognition options (images/recognition_options.h)
//   44     2    second document option word (kDocOpt2..., 0x0013), read as
//                the low half of a 32-bit word whose top byte is byte 47
//   47     1    Part Linking: 0 new parts on top, 1 at the bottom
//   49     4    hairpin velocities: crescendo start, end; decrescendo end, start
//   53     4    line velocities: crescendo start (50), end (105); decrescendo
//                end (50), start (105)
//   57     16   dynamics velocity by mark kind 0..15
//   74     16   tempo in beats per minute by tempo-word kind 1..8
//   90     8    16-bit percentages: accelerando start (100), end (150); second
//                accelerando start (100), end (35)
//   98     1    trill settings (132)
//   99     1    default marking value (25)
//   100    4    16-bit percentages: ritardando start (100), end (35)
//   104    4    staccato, tenuto, fermata and accent amounts (72, 25, 50, 25)
//   108    1    heavy beams
//   109    1    default arpeggio spread (64)

#include "platform/settings_block.h"

#include <array>
#include <cstdint>

inline constexpr int kVovDocumentSettingId = 3;
inline constexpr int kVovDocumentBlockSize = 110;

// First document option word.
inline constexpr std::uint16_t kDocOpt1TupletStyleMask = 0x7; // 0 none, 1 round, 2 flat, 4 beamed
// Chords pasted with staff content keep their lyrics (no command changes it).
inline constexpr std::uint16_t kDocOpt1PasteLyrics = 0x8;
inline constexpr std::uint16_t kDocOpt1DynamicsToSystem = 0x10;
inline constexpr std::uint16_t kDocOpt1SolidVoicingLines = 0x20;
inline constexpr std::uint16_t kDocOpt1Unused40 = 0x40;
inline constexpr std::uint16_t kDocOpt1InsertTone = 0x80;
inline constexpr std::uint16_t kDocOpt1BreakBarlines = 0x100;

// Second document option word.
inline constexpr std::uint32_t kDocOpt2TrillsUp = 0x1;
inline constexpr std::uint32_t kDocOpt2LockToTimeSig = 0x2;
inline constexpr std::uint32_t kDocOpt2GraceBeforeBeat = 0x4;
inline constexpr std::uint32_t kDocOpt2OverlapNotes = 0x8;
inline constexpr std::uint32_t kDocOpt2AlignJoinedVoices = 0x10;
inline constexpr std::uint32_t kDocOpt2LyricsLeft = 0x20;
inline constexpr std::uint32_t kDocOpt2Swing = 0x40;
inline constexpr std::uint32_t kDocOpt2MelismaUnderline = 0x80;
inline constexpr std::uint32_t kDocOpt2OverlapAccidentals = 0x100;

struct VovDocumentBlock : SettingsBlock<kVovDocumentBlockSize> {
    std::uint16_t RecognitionCount() const { return Word(4); }
    std::uint16_t ConversionCount() const { return Word(6); }
    // The About box's statistics: one more recognition or MIDI conversion.
    void CountRecognition() { SetWord(4, static_cast<std::uint16_t>(RecognitionCount() + 1)); }
    void CountConversion() { SetWord(6, static_cast<std::uint16_t>(ConversionCount() + 1)); }
    std::uint16_t OptionWord1() const { return Word(38); }
    void SetOptionWord1(std::uint16_t value) { SetWord(38, value); }
    std::uint32_t OptionWord2() const { return Dword(44); }
    void SetOptionWord2(std::uint32_t value) { SetDword(44, value); }
    std::uint8_t PartLinking() const { return Byte(47); }
    // Heads of different voices on one line share a column (Options >
    // Overlap modes).
    bool OverlapNotes() const { return (Word(44) & kDocOpt2OverlapNotes) != 0; }

    // Playback values of the line symbols: velocities of the crescendo and
    // decrescendo lines, tempo percentages of the accelerando, second
    // accelerando and ritardando lines.
    int CrescendoStart() const { return Byte(53); }
    int CrescendoEnd() const { return Byte(54); }
    int DecrescendoStart() const { return Byte(56); }
    int DecrescendoEnd() const { return Byte(55); }
    // Velocities a new hairpin carries at its start and end.
    int HairpinCrescendoStart() const { return Byte(49); }
    int HairpinCrescendoEnd() const { return Byte(50); }
    int HairpinDecrescendoEnd() const { return Byte(51); }
    int HairpinDecrescendoStart() const { return Byte(52); }
    // The trill settings a new or changed trill takes (the Trill dialog's:
    // low 6 bits a count, bits 0x80 and 0x40 its two choices).
    int TrillSettings() const { return Byte(98); }
    int AccelerandoStart() const { return Word(90); }
    int AccelerandoEnd() const { return Word(92); }
    int SecondAccelerandoStart() const { return Word(94); }
    int SecondAccelerandoEnd() const { return Word(96); }
    int RitardandoStart() const { return Word(100); }
    int RitardandoEnd() const { return Word(102); }
    // The dynamics volumes, tempo-word tempos and the amounts new marks take
    // (bytes 57..89, 99 and 104..107) are read through vov_document_tables.h.
    // The recognition option "Heavy beams".
    bool HeavyBeams() const { return Byte(108) != 0; }
    // The spread a new arpeggio takes.
    int ArpeggioSpread() const { return Byte(109); }
};

// The built-in block: the bytes of the setting's default resource.
inline constexpr std::array<std::uint8_t, kVovDocumentBlockSize> kBuiltInVovDocument = {
    0x0f, 0x00, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x3f, 0x02, 0x04, 0xaf, 0x00,
    0xf0, 0x00, 0x64, 0x00, 0x01, 0x01, 0x03, 0x03, 0x2c, 0x01, 0xf6, 0x09, 0xe4, 0x0c,
    0xd2, 0x00, 0x00, 0x00, 0x96, 0x00, 0x96, 0x00, 0x04, 0x00, 0xfa, 0x01, 0x03, 0x01,
    0x84, 0x04, 0x13, 0x00, 0x00, 0x00, 0x06, 0x32, 0x69, 0x32, 0x69, 0x32, 0x69, 0x32,
    0x69, 0x00, 0x00, 0x00, 0x2d, 0x37, 0x41, 0x4b, 0x55, 0x5f, 0x69, 0x73, 0x6e, 0x6e,
    0x23, 0x7d, 0x50, 0x00, 0x1e, 0x00, 0x3c, 0x00, 0x5a, 0x00, 0x78, 0x00, 0x96, 0x00,
    0xb4, 0x00, 0xd2, 0x00, 0xf0, 0x00, 0x64, 0x00, 0x96, 0x00, 0x64, 0x00, 0x23, 0x00,
    0x84, 0x19, 0x64, 0x00, 0x23, 0x00, 0x48, 0x19, 0x32, 0x19, 0x00, 0x40,
};

// The program's block.
inline VovDocumentBlock g_VovDocBlock{{kBuiltInVovDocument}};
