/*
 * Unpacks both parts of the word; bits 4 to 7 are masked off, so 0x0412 passes just as 0x0402
 * does.
 */
#include "time_signature_word.h"

bool IsFourTwoTime(int timeSignature)
{
    return (timeSignature >> 8 & 0xFF) == 4 && (timeSignature & 0x0F) == 2;
}
