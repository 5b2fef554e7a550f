#pragma once
// The image library's message hook.
//
// Operations describe what went wrong through ImageMessage with a level
// (1 error, 2 warning, 3 information). The hook passes a message on to its
// function when the level is at most the hook's threshold. The default hook
// has threshold 1 and writes to standard error; nothing depends on its
// output: callers act on return codes, and the file entry points show their
// own message boxes.

#include <cstdarg>

inline constexpr int kImageMessageError = 1;
inline constexpr int kImageMessageWarning = 2;
inline constexpr int kImageMessageInfo = 3;

using ImageMessageFn = void (*)(const char* name, int level, const char* format, std::va_list args);

struct ImageMessageHook {
    int m_nThreshold;
    ImageMessageFn m_pfnMessage;
};

// Passes the message to the hook's function when one is set and `level` is
// at most its threshold. `name` may be null.
[[gnu::format(printf, 3, 4)]] void ImageMessage(const char* name, int level, const char* format,
                                                ...);
void ImageMessageV(const char* name, int level, const char* format, std::va_list args);

// Installs `hook` and returns the one installed before.
ImageMessageHook ImageSetMessageHook(ImageMessageHook hook);

// The hook in place at start: threshold 1, written to standard error.
ImageMessageHook ImageDefaultMessageHook();
