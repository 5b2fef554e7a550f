#pragma once
// The application's run-time mode word (CApp::m_dwModeFlags): requests that
// one command leaves for the next step of another, never stored. Most bits
// ask the next new score document to start in a mode; the new-document step
// tests and clears them.

#include <cstdint>

// The next new score document recognises the pending scan file.
inline constexpr std::uint32_t kModeRecognizeScan = 0x1;
// The next new score document converts the current MIDI document.
inline constexpr std::uint32_t kModeConvertMidi = 0x2;
// File > Open keeps the filter index that Open VOV or Open image preset.
inline constexpr std::uint32_t kModeKeepOpenFilter = 0x4;
// Transient requests between the score document, its score object and view.
inline constexpr std::uint32_t kModeScoreRequest8 = 0x8;
inline constexpr std::uint32_t kModeScoreRequest20 = 0x20;
inline constexpr std::uint32_t kModeScoreRequest40 = 0x40;
// The next new score document is built from the visible staves of the
// current score.
inline constexpr std::uint32_t kModeFromVisibleStaves = 0x10;
// The go-to dialog's target kind, set by a click on a status-bar pane.
inline constexpr std::uint32_t kModeGoToPart = 0x100;
inline constexpr std::uint32_t kModeGoToPage = 0x200;
// The CD-writer add-on is converting a file: the score document skips its
// check of the associated page images.
inline constexpr std::uint32_t kModeCdWriter = 0x400;
// A scanner driver is present: Acquire and Select Scanner are enabled.
inline constexpr std::uint32_t kModeScannerPresent = 0x1000;
// The next new score document is refused.
inline constexpr std::uint32_t kModeRefuseNew = 0x2000;
// A note insertion with the insert tone is under way.
inline constexpr std::uint32_t kModeInsertTone = 0x4000;
// The next new score document imports the pending NIFF file.
inline constexpr std::uint32_t kModeImportNiff = 0x8000;

// The bits the new-document step clears together when it finishes.
inline constexpr std::uint32_t kModeNewDocumentBits = 0xA033;
