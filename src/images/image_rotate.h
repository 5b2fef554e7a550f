#pragma once
// Rotation of page images: exact quarter and half turns, turns by any angle
// into an enlarged image, and the three-shear turn in place that keeps the
// bitmap's size (for straightening scanned pages).
//
// Angles are in degrees. Rotate and ImageRotate turn counter-clockwise for
// positive angles as seen on screen; ImageShearRotate turns clockwise.

#include "images/image_record.h"

// Builds into `destination` the source turned by `degrees`, brought into
// (-180, 180] first: 90 and -90 are exact quarter turns (counter-clockwise
// and clockwise), 180 a half turn, 0 a copy. Other angles: with `fill` on a
// 1-bit source each black pixel is carried forward to its new place;
// otherwise each new pixel takes its nearest source pixel, and places that
// come from outside the source are white with `fill`, black without.
// 1-bit and grey sources only (any type for a copy). 0, -1 no memory, -4
// unsupported type, an angle that is not a number or a result larger than
// kImageMaxSide; on failure `destination` is left as it was.
int Rotate(ImageRecord* destination, const ImageRecord* source, double degrees, bool fill);

// Rotate in place with `fill` set; a quarter turn either way also swaps the
// horizontal and vertical resolutions. 0, or -1 on failure.
int ImageRotate(ImageRecord* record, int degrees);

// Turns the image in place by three shears (rows, columns, rows), keeping
// its size; positive angles turn clockwise. Pixels shifted out are lost;
// vacated pixels take set bits below 8 bits per pixel (black in library
// records) and zero bytes otherwise. Does nothing when `flag` is 0 or the
// record holds no image. 0; -4 for an angle that is not a number, -1 no
// memory.
int ImageShearRotate(ImageRecord* record, double degrees, int flag);
