/*
 * Maps four-character record tags to type numbers and back, and handles the record bytes that
 * depend on the type. A type number is the row's position in the table, so a lookup's result
 * indexes the table directly. The hash index is built from that same table at compile time, and
 * GetObjectGroupId uses it to decide where a record keeps its id.
 */
#include "vov_object.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The row order must match the OT_ constants, since the row index is returned as the type and
// compared with them. The number is the stamped size byte: 24 for "vrte".
constexpr VovObjTypeRow g_VovObjTypes[OT_COUNT] = {
    {"arpg", 24}, {"barl", 32}, {"beam", 24}, {"bea~", 12}, {"clef", 18}, {"grcn", 24},
    {"kysg", 24}, {"not~", 18}, {"sbeg", 18}, {"send", 18}, {"stem", 36}, {"stdr", 16},
    {"tmsg", 20}, {"tupl", 30}, {"tup~", 16}, {"vrte", 24}, {"dyns", 18}, {"temp", 22},
    {"repe", 18}, {"tieb", 42}, {"tie-", 42}, {"tril", 22}, {"tri-", 22}, {"slur", 42},
    {"slu-", 42}, {"dyna", 22}, {"dyn-", 22}, {"all8", 26}, {"all^", 20}, {"rept", 20},
    {"rep-", 20}, {"text", 20}, {"guch", 72}, {"pedl", 18}, {"pedd", 22}, {"ped^", 16},
    {"fing", 18}, {"temk", 20}, {"bowg", 18}, {"brth", 18}, {"sfzd", 26}, {"sfz^", 20},
    {"ritt", 26}, {"rit^", 20}, {"acct", 26}, {"acc^", 20}, {"cres", 26}, {"cre^", 20},
};

namespace
{

// Open-addressing table from a tag's 32-bit value to its row. Every step of an
// object stream looks a tag up, so this replaces a scan of the 48 rows; it is
// made by the compiler, so a lookup has no first-use check to pass.
constexpr int kHashSize = 256;

constexpr int hashOf(std::uint32_t key)
{
    // Keeps the top 8 bits of the 32-bit product, 0 to 255, so the shift must change together with
    // kHashSize.
    return static_cast<int>((key * 2654435761u) >> 24);
}

struct TagIndex {
    std::array<std::int8_t, kHashSize> rows{};
    std::array<std::uint32_t, kHashSize> keys{};

    constexpr TagIndex()
    {
        rows.fill(-1);
        for (int row = OT_COUNT - 1; row >= 0; --row) {
            const std::uint32_t key = TagValue(g_VovObjTypes[row].m_szTag);
            int h = hashOf(key);
            // On a collision the row takes the next free slot, wrapping from 255 to 0; find probes
            // in the same order.
            while (rows[static_cast<std::size_t>(h)] >= 0)
                h = (h + 1) % kHashSize;
            rows[static_cast<std::size_t>(h)] = static_cast<std::int8_t>(row);
            keys[static_cast<std::size_t>(h)] = key;
        }
    }

    int find(std::uint32_t key) const
    {
        // An empty slot ends the probe. With 48 rows in 256 slots there is one to reach, so an
        // unknown tag gives -1.
        for (int h = hashOf(key); rows[static_cast<std::size_t>(h)] >= 0; h = (h + 1) % kHashSize)
            if (keys[static_cast<std::size_t>(h)] == key)
                return rows[static_cast<std::size_t>(h)];
        return -1;
    }
};

constexpr TagIndex kTagIndex;

} // namespace

int GetObjectTypeOfTag(const char* tag)
{
    // TagValue's number in one load where the machine's order allows it:
    // the lookup heads every record a score file reads.
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t value;
        std::memcpy(&value, tag, sizeof value);
        return kTagIndex.find(value);
    } else {
        return kTagIndex.find(TagValue(tag));
    }
}

int GetObjectType(const void* object)
{
    if (object == nullptr)
        return -1;
    return GetObjectTypeOfTag(static_cast<const char*>(object));
}

const char* GetObjectTypeTag(int type)
{
    return type >= 0 && type < OT_COUNT ? g_VovObjTypes[type].m_szTag : nullptr;
}

void StampObjectType(void* record, int type)
{
    auto* object = static_cast<VovObject*>(record);
    // This writes the tag and size byte alone. The type is not range-checked here, so callers must
    // pass a valid row.
    std::memcpy(object->m_szTag, g_VovObjTypes[type].m_szTag, 4);
    object->m_bSize = g_VovObjTypes[type].m_bSize;
}

int GetObjectGroupId(const void* object)
{
    const auto* bytes = static_cast<const std::uint8_t*>(object);
    auto word = [bytes](int at) {
        std::uint16_t w;
        std::memcpy(&w, bytes + at, 2);
        return static_cast<int>(w);
    };
    // The id's offset depends on the kind: a 12-byte record has no room for a word at 16. Unknown
    // tags look up as -1 and fall to the default 0.
    switch (GetObjectType(object)) {
    case OT_ARPG:
    case OT_BEAM:
    case OT_TUPL:
    case OT_TIEB:
    case OT_TIE_END:
    case OT_TRIL:
    case OT_TRIL_END:
    case OT_SLUR:
    case OT_SLUR_END:
    case OT_DYNA:
    case OT_DYNA_END:
    case OT_REPT:
    case OT_REPT_END:
    case OT_PEDD:
    case OT_ALL8:
    case OT_SFZD:
    case OT_RITT:
    case OT_ACCT:
    case OT_CRES:
        return word(16);
    case OT_ALL8_PART:
    case OT_PEDD_PART:
    case OT_SFZD_PART:
    case OT_RITT_PART:
    case OT_ACCT_PART:
    case OT_CRES_PART:
        return word(10);
    case OT_BEAM_PART:
    case OT_TUPL_PART:
        return word(8);
    default:
        return 0;
    }
}
