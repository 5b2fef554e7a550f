#pragma once
// Page images onto the desktop's clipboard.

#include "images/image_handle.h"

// Copies the handle's image, or the part of it that `rect` names (cut at the
// image's right and bottom edges), onto the clipboard as an image as it
// looks. kImgOk; kImgFailure for an invalid handle, a rectangle whose
// top-left lies outside the image, no clipboard (no application made) or no
// memory.
int ImgCopyToClipboard(HIMAGE handle, const LRect* rect);
