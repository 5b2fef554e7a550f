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

#include "store/srect.h"

#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct VovObject {
    char m_szTag[4];
    std::uint8_t m_bSize;
    std::uint8_t m_bFlags;
    std::int16_t m_nAnchorDx;
    SRect m_rcBox;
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

// The tag as one 32-bit value, for fast comparison.
inline std::uint32_t TagValue(const char* tag)
{
    std::uint32_t v;
    std::memcpy(&v, tag, 4);
    return v;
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
