#pragma once
// VovObject: the header of every record in a stave's object stream, and the
// table of the 48 record kinds.
//
//   offset size field
//   0      4    tag: four characters ("vrte", "stem", "not~", ...)
//   4      1    size of the whole record, fixed per tag
//   5      1    flags: bit 0 selected, bit 1 hidden, bit 3 changed by a note edit
//   6      2    anchor dx: the anchor's offset from the box's left edge
//   8      8    box (SRect) in stave coordinates     -- not in "~" and "^" parts
//   16     ...  body; paired and grouped kinds start it with their id
//
// Continuation and end parts (tags ending in '~' or '^') have no box; their
// body starts at 8.
//
// The geometry members (vov_object_geometry.cpp) read body bytes only within
// the record's size byte, and never write a box into a part that has none.

#include "store/srect.h"

#include <cstdint>
#include <cstring>

class CDC;
class CStaffMetrics;

#pragma pack(push, 1)
struct VovObject {
    char m_szTag[4];
    std::uint8_t m_bSize;
    std::uint8_t m_bFlags;
    std::int16_t m_nAnchorDx;
    SRect m_rcBox;

    // ---- Geometry against a staff row --------------------------------------
    // Box left + anchor offset, scaled through the metrics' ratio when
    // metrics with a ratio are given, plus `extra` when bit 3 of byte 18 is
    // set (an up stem: its heads lie right of the stem x).
    int GetX(int extra, const CStaffMetrics* metrics) const;
    // x + extra when bit 3 of byte 18 is set, else x.
    int AdjustX(int x, int extra) const;
    // The record's device rectangle: its box, scaled through the metrics when
    // they zoom (a box that scales to nothing is widened to one pixel) and
    // moved by the zoomed origin. Answers the anchor offset (scaled when
    // zoomed); 0 for a record without a box (`out` emptied) or with an empty
    // box (`out` the box, unmoved).
    int GetDrawRect(LRect& out, const CStaffMetrics* metrics) const;
    // Store the rectangle as the box (16-bit values); nothing for a part
    // without a box. The second also replaces the high four bits of byte 19
    // by `high` (already shifted).
    void SetBounds(const LRect& rect);
    void SetBoundsAndHighNibble(const LRect& rect, int high);
    // The box becomes the single point (x - orgX, y - orgY) and the anchor
    // offset `anchor`.
    void SetAnchorPoint(int x, int y, int orgX, int orgY, int anchor);
    // A "stem" with any of its articulation bytes 21..25 set.
    bool HasArticulation() const;
    // The box of a glyph placed on this record's staff position code (byte
    // 9): its height centred on the position, its width left of rect.left
    // when bit 6 of byte 10 is set, else right of it. Unscaled.
    void PlaceTextItem(int glyph, LRect& rect, const CStaffMetrics& metrics) const;
    // For a "not~" under `stem`: the head's anchor, unscaled and relative to
    // the stave.
    SPoint GetNoteAnchor(const VovObject& stem, const CStaffMetrics& metrics) const;
    // For a note: measures the glyph, places it on the record's staff
    // position (moved right of the stem x unless bit 7 of byte 10 is set),
    // draws it at that place moved by (dx, dy), and gives its rectangle.
    void DrawNoteGlyph(CDC& dc, const CStaffMetrics& metrics, int glyph, int x, LRect& out, int dx,
                       int dy) const;
    // A "tupl" whose numbers (byte 25 << 8 | byte 24) are none of duplet,
    // triplet, quadruplet, quintuplet, sextuplet and septuplet.
    bool IsCustomTuplet() const;

private:
    // Byte `index` of the record; 0 past the record's size.
    std::uint8_t byteAt(int index) const;
};
#pragma pack(pop)
static_assert(sizeof(VovObject) == 16);

inline constexpr std::uint8_t kObjSelected = 0x01;
inline constexpr std::uint8_t kObjHidden = 0x02;
inline constexpr std::uint8_t kObjNoteEdited = 0x08;

// The object types: rows of g_VovObjTypes.
enum VovObjType : int {
    OT_ARPG,
    OT_BARL,
    OT_BEAM,
    OT_BEAM_PART,
    OT_CLEF,
    OT_GRCN,
    OT_KYSG,
    OT_NOTE,
    OT_SBEG,
    OT_SEND,
    OT_STEM,
    OT_STDR,
    OT_TMSG,
    OT_TUPL,
    OT_TUPL_PART,
    OT_VRTE,
    OT_DYNS,
    OT_TEMP,
    OT_REPE,
    OT_TIEB,
    OT_TIE_END,
    OT_TRIL,
    OT_TRIL_END,
    OT_SLUR,
    OT_SLUR_END,
    OT_DYNA,
    OT_DYNA_END,
    OT_ALL8,
    OT_ALL8_PART,
    OT_REPT,
    OT_REPT_END,
    OT_TEXT,
    OT_GUCH,
    OT_PEDL,
    OT_PEDD,
    OT_PEDD_PART,
    OT_FING,
    OT_TEMK,
    OT_BOWG,
    OT_BRTH,
    OT_SFZD,
    OT_SFZD_PART,
    OT_RITT,
    OT_RITT_PART,
    OT_ACCT,
    OT_ACCT_PART,
    OT_CRES,
    OT_CRES_PART,
    OT_COUNT
};

struct VovObjTypeRow {
    char m_szTag[5]; // four characters and a zero byte
    std::uint8_t m_bSize;
};

extern const VovObjTypeRow g_VovObjTypes[OT_COUNT];

// The tag as one 32-bit value, its first character in the low byte, for fast
// comparison. Built byte by byte so that compile-time tables and records read
// at run time give the same value on any machine; the compiler makes it one
// load where the machine's byte order allows.
constexpr std::uint32_t TagValue(const char* tag)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(tag[i]);
    return value;
}

// Row of g_VovObjTypes whose tag equals the object's; -1 for none or null.
int GetObjectType(const void* object);
// Row of a four-character tag; -1 for none.
int GetObjectTypeOfTag(const char* tag);
// The four-character tag of a row (with its zero byte); nullptr out of range.
const char* GetObjectTypeTag(int type);
// Writes the tag and size of row `type` into the record.
void StampObjectType(void* record, int type);

// Whether a tag ends in '~' or '^': such records have no box.
inline bool IsPartTag(const char* tag)
{
    return tag[3] == '~' || tag[3] == '^';
}

// Whether the record at `object` carries exactly this tag.
inline bool HasTag(const void* object, const char* tag)
{
    return object != nullptr && std::memcmp(object, tag, 4) == 0;
}

// The id a paired or grouped record carries (start and "-" end records at 16,
// "^" parts at 10, "~" parts at 8); 0 for kinds that carry none.
int GetObjectGroupId(const void* object);
