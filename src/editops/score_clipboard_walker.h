#pragma once
// The one reader of score clipboard blocks (score_clipboard_format.h). Any
// process can put bytes on the clipboard, so nothing in a block is trusted:
// every count, size and length is checked against the bytes that remain
// before anything it names is read, and a block with any fault is refused
// whole, with the fault, where it lies and the value found.
//
// The walk checks styles, kind bytes, node images, stave blocks (the size
// word within the block; size = 44 + used + free + text table length; the
// stave-end offset within the used bytes), the heads and records of
// staff-content blocks (each record's tag in the kind table and its size byte
// that kind's; the serialised lengths of chords, texts and line groups; the
// 16 zero bytes) and the end mark, after which nothing may follow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ClipboardFault {
    None,
    Truncated,          // a field reaches past the end of the block
    BadKind,            // a kind byte where the grammar allows none of it
    CountOutOfRange,    // a count in an image or a run beyond its capacity
    StaveSizeTooLarge,  // a stave's size word past the bytes that remain
    StaveSizesDisagree, // size, used, free and text table do not add up
    ZeroRecordSize,     // a record whose size byte is 0
    UnknownTag,         // a record whose tag is no kind's
    RecordSizeMismatch, // a size byte that is not its kind's
    UnterminatedText,   // a lyric or text string without its zero byte
    BadGroup,           // a line group whose count or parts do not fit
    MissingPadding,     // the 16 zero bytes after staff content are not zero
    NoEndMark,          // the block ends without the end mark
    TrailingBytes,      // bytes after the end mark
};

struct ClipboardError {
    ClipboardFault m_eFault = ClipboardFault::None;
    std::size_t m_nOffset = 0; // where the faulty field starts
    long long m_nValue = 0;    // the value found there
    // "stave size 4000 at offset 2931 is past the 1200 bytes that remain".
    std::string m_sText;
};

// Offsets below are from the start of the block.
struct ClipboardRecordSpan {
    std::size_t m_nOffset;
    std::size_t m_nLength; // serialised length: group, chord and lyric, ...
};

struct ClipboardStaffContent {
    std::size_t m_nOffset; // of the kind byte
    std::int16_t m_nHeight;
    std::int32_t m_nClef;
    std::int32_t m_nKey;
    std::size_t m_nRecordsOffset;
    std::size_t m_nRecordsLength; // without the 16 zero bytes
    std::vector<ClipboardRecordSpan> m_aRecords;
};

struct ClipboardStave {
    std::size_t m_nOffset; // of the Stave block (after its kind byte)
    std::size_t m_nSize;
};

struct ClipboardSystem {
    std::size_t m_nImageOffset; // of the ScoreSystem image
    std::vector<ClipboardStave> m_aStaves;
};

struct ClipboardPage {
    std::size_t m_nImageOffset; // of the ScorePage image
    std::vector<ClipboardSystem> m_aSystems;
};

struct ScoreClipboardLayout {
    int m_nKind = 0; // 5, 3 or 1 (SelectionKind)
    std::uint16_t m_nStyleCount = 0;
    std::size_t m_nStylesOffset = 2;
    std::size_t m_nContentOffset = 0;
    std::size_t m_nTablesOffset = 0;    // kinds 5 and 3
    std::size_t m_nScorePartOffset = 0; // kind 5
    std::vector<ClipboardPage> m_aPages;                  // kind 5
    std::vector<ClipboardSystem> m_aSystems;              // kind 3
    std::vector<ClipboardStaffContent> m_aStaffContents;  // kind 1
    std::size_t m_nEndMark = 0;
};

// Walks the block; true with the layout filled, or false with the error
// (and the layout to be ignored).
bool WalkScoreClipboard(const std::uint8_t* data, std::size_t size, ScoreClipboardLayout& layout,
                        ClipboardError& error);

// The serialised length of the staff-content record at `data` (of
// `available` bytes): its size byte, a chord's lyric, a text's style and
// string, a line group's parts; 0 with the error filled when it does not
// check out. `offset` is where `data` lies in the block, for the error.
std::size_t SerialisedRecordLength(const std::uint8_t* data, std::size_t available,
                                   std::size_t offset, ClipboardError& error);
