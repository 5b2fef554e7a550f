#include "recognition/pages/key_signatures/sign_records.h"

namespace
{

KeyAccidentalCheck g_keyAccidentalCheck = nullptr;

} // namespace

KeyAccidentalCheck SetKeyAccidentalCheck(KeyAccidentalCheck check)
{
    const KeyAccidentalCheck previous = g_keyAccidentalCheck;
    g_keyAccidentalCheck = check;
    return previous;
}

int CheckKeyAccidental(SRect& box, std::span<std::int16_t> profile, const StaffRecord& staff)
{
    return g_keyAccidentalCheck != nullptr ? g_keyAccidentalCheck(box, profile, staff) : 0;
}
