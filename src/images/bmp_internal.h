#pragma once
// The BMP reader with the reason for a refusal, for the file entry points.

#include "images/image_failure.h"
#include "images/image_list.h"

struct BmpReadResult {
    ImageList* m_pList = nullptr;
    // The file starts as a BMP does: a refusal is the file's own fault, and
    // no other reader needs to try it.
    bool m_bLooksLikeBmp = false;
    ImageFailure m_failure;
};

BmpReadResult BmpRead(const char* path, int* code, bool convert);
