/*
 * Sends messages through one process-wide hook, which ImageMessageV consults and
 * ImageSetMessageHook replaces. ImageMessage packs its variable arguments and hands them on, so
 * both entry points share the same filter.
 */
#include "images/image_message.h"

#include <cstdio>

namespace
{

void writeToStandardError(const char* name, int level, const char* format, std::va_list args)
{
    const char* prefix = "   * ";
    switch (level) {
    case kImageMessageError:
        prefix = "**** ";
        break;
    case kImageMessageWarning:
        prefix = " *** ";
        break;
    case kImageMessageInfo:
        prefix = "  ** ";
        break;
    default:
        break;
    }
    std::fputs(prefix, stderr);
    if (name != nullptr)
        std::fprintf(stderr, "%s: ", name);
    std::vfprintf(stderr, format, args);
    // The full stop is added here, so formats come without one: "Out of memory" from AddImage
    // prints as "**** AddImage: Out of memory."
    std::fputs(".\n", stderr);
}

ImageMessageHook g_hook{kImageMessageError, writeToStandardError};

} // namespace

void ImageMessageV(const char* name, int level, const char* format, std::va_list args)
{
    // Lower levels are graver: threshold 2 lets 1 and 2 through and drops 3.
    if (g_hook.m_pfnMessage != nullptr && level <= g_hook.m_nThreshold)
        g_hook.m_pfnMessage(name, level, format, args);
}

void ImageMessage(const char* name, int level, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    ImageMessageV(name, level, format, args);
    va_end(args);
}

ImageMessageHook ImageSetMessageHook(ImageMessageHook hook)
{
    const ImageMessageHook previous = g_hook;
    g_hook = hook;
    return previous;
}

ImageMessageHook ImageDefaultMessageHook()
{
    return {kImageMessageError, writeToStandardError};
}
