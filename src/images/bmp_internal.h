#pragma once
// The BMP reader and writer with the reason for a refusal, for the file
// entry points.

#include "images/image_failure.h"
#include "images/image_list.h"
#include "platform/input_file.h"

#include <string>

// Whether the open file starts as a BMP does ("BM"); the file's position is
// left where it was.
bool StartsAsBmp(const platform::CInputFile& file);

// The page of the BMP in `file`, opened at its start, or null with the
// reason in `failure`: a file beyond kBmpFileLimit, one that cannot be read
// or a refusal of BmpLoad. `code` as for BmpLoad.
ImageListPtr BmpReadInput(platform::CInputFile& file, const std::string& name, int* code,
                          bool convert, ImageFailure* failure);

// BmpSave, with the reason for -2 in `reason`.
int BmpWrite(const char* path, const ImageList* list, std::string* reason);
