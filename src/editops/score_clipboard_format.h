#pragma once
// The score clipboard block: how two running copies of the program hand a
// selection to each other. It travels under the MIME type of
// kScoreClipboardMimeType; its format keeps the name "EMFD". Records are
// memory images in little-endian order, led by kind bytes.
//
//   offset       size       content
//   0            2          N, the number of text styles (unsigned)
//   2            132 * N    the copied score's text styles; bit 0 of each
//                           style's flags word set when the content uses it
//   2 + 132 N    ...        one or more content blocks, each led by its kind
//   last         1          0, the end mark
//
// Content blocks (after the kind byte):
//   5 score part         tables image; ScorePart image; one kind-4 block a page
//   4 page               ScorePage image; one later kind-3 block a system
//   3 system, first      u16 count of kind-3 blocks of the run; the byte 3;
//                        tables image; ScoreSystem image; one kind-2 block a stave
//   3 system, later      ScoreSystem image; one kind-2 block a stave
//   2 stave              the whole Stave block (as many bytes as its size word)
//   1 staff content      i16 stave height; i32 clef code; i32 key (flats
//                        negative); the serialised records; 16 zero bytes
//
// A copy writes exactly one of: a kind-5 block; a run of kind-3 blocks; one
// or more kind-1 blocks. Node images carry no selection mark and their
// child-handle slots hold zeros: handles name blocks of one process only.
//
// Tables image (20,554 bytes): the version's StaffTypeTable (98), its
// instrument template table (13,320), and of the copied score part its
// master SystemStaffTable (440), its 36 PartEntry records (5,256) and its
// MIDI table of 36 parts by 4 voices (1,440), compacted to what the copied
// systems use.

#include "store/page_format.h"
#include "store/score_tree.h"
#include "store/srect.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "clipboard images are the store's records in little-endian order");

inline constexpr const char* kScoreClipboardMimeType = "application/x-orvanta-emfd";

enum ScoreClipboardKind : std::uint8_t {
    SCK_END = 0,
    SCK_STAFF_CONTENT = 1,
    SCK_STAVE = 2,
    SCK_SYSTEM = 3,
    SCK_PAGE = 4,
    SCK_SCORE_PART = 5,
};

inline constexpr std::size_t kClipboardStyleSize = 132;
// A kind-1 block's fixed head after the kind byte: height, clef, key.
inline constexpr std::size_t kStaffContentHead = 2 + 4 + 4;
// The zero bytes that close a kind-1 block's records.
inline constexpr std::size_t kStaffContentTail = 16;

#pragma pack(push, 1)

//   offset size  field
//   0      1     flags; bit 7 the selection mark (always clear here)
//   1      2     kept
//   3      1     second flags
//   4      24    page format
//   28     440   master staff table
//   468    5256  36 part entries
//   5724   1440  MIDI table, 36 parts by 4 voices
//   7164   2     word
//   7166   1     header visibility
//   7167   1     third flags
//   7168   128   name
//   7296   16    abbreviation
//   7312   2     page count
//   7314   256   64 page handle slots, zero
struct ScorePartImage {
    std::uint8_t m_bFlags;
    std::uint8_t m_abKept[2];
    std::uint8_t m_bFlags2;
    PageFormat m_Format;
    SystemStaffTable m_Master;
    PartEntry m_aParts[kMaxParts];
    VoiceMidi m_aMidi[kMaxParts][kVoicesPerPart];
    std::uint16_t m_wWord;
    std::uint8_t m_bHeaderVisibility;
    std::uint8_t m_bFlags3;
    char m_szName[128];
    char m_szAbbrev[16];
    std::int16_t m_nPageCount;
    std::uint32_t m_adwPages[kMaxPages];
};
static_assert(sizeof(ScorePartImage) == 7570);
static_assert(offsetof(ScorePartImage, m_nPageCount) == 7312);

//   offset size  field
//   0      2     kept (byte 0 bit 7 the selection mark, bit 6 holds selection)
//   2      24    page format
//   26     256   name of the page image file
//   282    2     tag
//   284    2     system count
//   286    144   36 system handle slots, zero
struct ScorePageImage {
    std::uint8_t m_abKept[2];
    PageFormat m_Format;
    char m_szName[256];
    std::uint16_t m_wTag;
    std::int16_t m_nSystemCount;
    std::uint32_t m_adwSystems[kMaxSystems];
};
static_assert(sizeof(ScorePageImage) == 430);
static_assert(offsetof(ScorePageImage, m_nSystemCount) == 284);

//   offset size  field
//   0      2     kept (byte 0 bit 7 the selection mark, bit 6 holds selection)
//   2      440   staff table, renumbered through the tables image's maps
//   442    8     system rectangle, page coordinates
//   450    2     stave count
//   452    144   36 stave handle slots, zero
struct ScoreSystemImage {
    std::uint8_t m_abKept[2];
    SystemStaffTable m_StaffTable;
    SRect m_rcSystem;
    std::int16_t m_nStaveCount;
    std::uint32_t m_adwStaves[kMaxStaves];
};
static_assert(sizeof(ScoreSystemImage) == 596);
static_assert(offsetof(ScoreSystemImage, m_nStaveCount) == 450);

struct ScoreTablesImage {
    StaffTypeTable m_StaffTypes;
    InstrumentTemplateTable m_Templates;
    SystemStaffTable m_Master;
    PartEntry m_aParts[kMaxParts];
    VoiceMidi m_aMidi[kMaxParts][kVoicesPerPart];
};
static_assert(sizeof(ScoreTablesImage) == 20554);

#pragma pack(pop)

// The images of nodes, without marks and handles.
ScorePartImage MakeScorePartImage(const ScorePart& part);
ScorePageImage MakeScorePageImage(const ScorePage& page);
ScoreSystemImage MakeScoreSystemImage(const ScoreSystem& system);
