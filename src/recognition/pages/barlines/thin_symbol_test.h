#pragma once
// The thin-symbol test of the symbol classifier that barline detection asks
// about an inter-staff candidate's window. The note, rest and sign
// recognition installs its test when it exists; until then every window
// holds no such symbol.

#include "store/srect.h"

class CRecognitionPage;

// The classifier's test: its low byte is nonzero when `rect` (left, top,
// right, bottom) of `page` holds a thin symbol.
using ThinSymbolTest = int (*)(const CRecognitionPage& page, const SRect& rect);

// Installs the classifier's test (null: no symbol anywhere) and returns the
// one installed before.
ThinSymbolTest SetThinSymbolTest(ThinSymbolTest test);

// The installed test's answer for `rect` of `page`, 0 without one.
int TestThinSymbolRect(const CRecognitionPage& page, const SRect& rect);
