#pragma once
// The thin-symbol test of the symbol classifier that barline detection asks
// about an inter-staff candidate's window. The classifier sits above the
// page analysis: the recognition driver hands its test down through
// AnalysePage and GetBarlines; without one (null) every window holds no
// such symbol.

#include "store/srect.h"

class CRecognitionPage;

// The classifier's test: its low byte is nonzero when `rect` (left, top,
// right, bottom) of `page` holds a thin symbol.
using ThinSymbolTest = int (*)(const CRecognitionPage& page, const SRect& rect);
