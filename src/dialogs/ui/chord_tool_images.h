#pragma once
// The pictures of the chord editor's tool buttons and cursors, drawn here
// rather than loaded: a dot, a cross, a barre arc, a cleared board, Copy
// and Paste.

#include <QCursor>
#include <QIcon>

enum class ChordToolImage { Dot, Cross, Barre, BarreDrag, Clear, Copy, Paste };

QIcon ChordToolIcon(ChordToolImage image);
QCursor ChordToolCursor(ChordToolImage image);
