#pragma once
// The Application flags: one persistent word of options and of the decisions
// to show a question or notice again (Application block, offset 0).
//
// Read and changed on the UI thread; the MIDI input thread reads it for MIDI
// thru, so every access goes through these atomic accessors.

#include <cstdint>

inline constexpr std::uint32_t kAppFlagAskApplyChanges = 0x1;
inline constexpr std::uint32_t kAppFlagUnused2 = 0x2;
inline constexpr std::uint32_t kAppFlagShowHintsNotice = 0x4;
inline constexpr std::uint32_t kAppFlagApplyChangesAnswer = 0x8;
inline constexpr std::uint32_t kAppFlagUnused10 = 0x10;
inline constexpr std::uint32_t kAppFlagShowDrumClefNotice = 0x20;
inline constexpr std::uint32_t kAppFlagShowPrintDriver = 0x40;
inline constexpr std::uint32_t kAppFlagShowStepTimeKeyboard = 0x80;
inline constexpr std::uint32_t kAppFlagFlatToolbars = 0x100;
inline constexpr std::uint32_t kAppFlagAskPartName = 0x200; // Begin Recognition asks for the part name
inline constexpr std::uint32_t kAppFlagMidiThru = 0x400;
inline constexpr std::uint32_t kAppFlagMidiLinkStart = 0x800;
inline constexpr std::uint32_t kAppFlagAskCloseDocuments = 0x1000;
inline constexpr std::uint32_t kAppFlagUnused2000 = 0x2000;
inline constexpr std::uint32_t kAppFlagShowTempoControllerNotice = 0x4000;
inline constexpr std::uint32_t kAppFlagShowControllerWarning = 0x8000;
inline constexpr std::uint32_t kAppFlagAskDroppedVoices = 0x10000;
inline constexpr std::uint32_t kAppFlagDroppedVoicesAnswer = 0x20000;
inline constexpr std::uint32_t kAppFlagAskMidiArticulations = 0x40000;
inline constexpr std::uint32_t kAppFlagMidiArticulationsAnswer = 0x80000;
inline constexpr std::uint32_t kAppFlagUnifyAfterRecognition = 0x100000;
inline constexpr std::uint32_t kAppFlagSystemReportAfterRecognition = 0x200000;
inline constexpr std::uint32_t kAppFlagUnused400000 = 0x400000;
inline constexpr std::uint32_t kAppFlagHintBox = 0x2000000;
inline constexpr std::uint32_t kAppFlagNiffExportWarning = 0x4000000;

// The flags with no stored settings.
inline constexpr std::uint32_t kAppFlagsDefault = 0x067DFDB7;

// The bits View > Reset Warnings sets again: every default bit except flat
// toolbars, MIDI thru, the MIDI link start value and the hint box, which are
// options rather than warnings.
inline constexpr std::uint32_t kAppFlagsWarnings = 0x047DF0B7;

std::uint32_t GetAppFlags();
void SetAppFlags(std::uint32_t flags);
bool TestAppFlag(std::uint32_t bits);
// Sets or clears `bits`, leaving the others.
void SetAppFlag(std::uint32_t bits, bool on);
