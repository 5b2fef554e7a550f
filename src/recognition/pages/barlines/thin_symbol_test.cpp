/*
 * Forwards rectangle queries to one replaceable test function held in a file-wide pointer,
 * answering 0 while none is set.
 */
#include "recognition/pages/barlines/thin_symbol_test.h"

namespace
{

ThinSymbolTest g_thinSymbolTest = nullptr;

} // namespace

// Hands back the replaced test, so a caller can reinstall it later.
ThinSymbolTest SetThinSymbolTest(ThinSymbolTest test)
{
    const ThinSymbolTest previous = g_thinSymbolTest;
    g_thinSymbolTest = test;
    return previous;
}

int TestThinSymbolRect(const CRecognitionPage& page, const SRect& rect)
{
    return g_thinSymbolTest != nullptr ? g_thinSymbolTest(page, rect) : 0;
}
