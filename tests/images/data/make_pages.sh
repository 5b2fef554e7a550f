#!/usr/bin/env bash
# Makes the page images the image-library tests read, from the pages
# engraved by LilyPond in engraved/ (engrave_pages.sh), with Ghostscript,
# ImageMagick and the libtiff tools.
#
#   make_pages.sh OUTPUT_FOLDER
#
# Every page is rendered at 300 dpi; the variants below are made from those
# pages by other programs, so the tests read what the world writes. The PDF
# of two pages is kept for the conversion to TIFF, and the skew page's PDF
# for the benchmarks.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here"/engraved/*.pdf "$here"/engraved/*.tif "$here"/engraved/*.json .

gs_page() { # device file.pdf output [options...]
  local device=$1 pdf=$2 output=$3
  shift 3
  gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE="$device" "$@" -sOutputFile="$output" "$pdf"
}

# 1-bit Group 4 pages, as Ghostscript's fax device writes them.
gs_page tiffg4 melody.pdf melody.tif
gs_page tiffg4 three_pages.pdf three_pages.tif
# The melody as a scanner would send it, for SANE's pnm backend
gs_page pbmraw melody.pdf melody.pbm
gs_page pgmraw melody.pdf melody.pgm
# The same page anti-aliased in 256 grey levels, and in colour.
gs_page tiffgray melody.pdf melody_grey_aa.tif -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
  -sCompression=none
gs_page tiff24nc melody.pdf rgb_page.tif -sCompression=none
convert rgb_page.tif -crop 320x240+0+0 +repage -type TrueColor -compress none melody_rgb.tif

# Other compressions, by tiffcp.
tiffcp -c none melody.tif melody_none.tif
tiffcp -c packbits melody.tif melody_packbits.tif
# Resolution in pixels per centimetre, and none at all.
convert melody.tif -units PixelsPerCentimeter -density 118.11 -compress Group4 melody_cm.tif
tiffcp -c g4 melody.tif melody_nores.tif
tiffset -u XResolution melody_nores.tif
tiffset -u YResolution melody_nores.tif
tiffset -u ResolutionUnit melody_nores.tif
# Resolutions without an absolute unit: only their ratio counts.
tiffcp -c g4 melody.tif melody_nounit.tif
tiffset -s ResolutionUnit 1 melody_nounit.tif
tiffset -s XResolution 600 melody_nounit.tif
# Tiles instead of strips, and 16-bit grey: neither is a page we read.
tiffcp -c none -t -w 256 -l 256 melody_none.tif melody_tiled.tif
convert melody.tif -crop 200x100+0+0 +repage -depth 16 -type Grayscale -compress none grey16bit.tif
# 1-bit min-is-black.
convert melody.tif -define quantum:polarity=min-is-black -compress none melody_minisblack.tif
# Rows stored bottom first and marked so (orientation 4), and an orientation
# the reader does not turn (5).
convert melody.tif -flip -compress Group4 melody_orient4.tif
tiffset -s Orientation 4 melody_orient4.tif
tiffcp -c g4 melody.tif melody_orient5.tif
tiffset -s Orientation 5 melody_orient5.tif
# 8-bit grey of the 1-bit page, min-is-black and min-is-white (ImageMagick
# stores the samples as they are and only marks the polarity, so the page is
# negated first to keep its look).
convert melody.tif -depth 8 -type Grayscale -compress none melody_grey.tif
convert melody.tif -depth 8 -type Grayscale -negate -define quantum:polarity=min-is-white \
  -compress none melody_grey_miniswhite.tif
# No photometric interpretation at all, 1-bit and grey.
tiffcp -c none melody.tif melody_nophotometric.tif
tiffset -u PhotometricInterpretation melody_nophotometric.tif
tiffcp melody_grey.tif melody_grey_nophotometric.tif
tiffset -u PhotometricInterpretation melody_grey_nophotometric.tif
# A page of grey only, white at the top to black at the bottom (row y of
# 256 has the level 255 - y): the level a page is read at decides how many
# of its rows turn black. It follows a grey page of another kind (white
# above, the level 100 below) in a file of two.
convert -size 64x256 gradient:white-black -depth 8 -type Grayscale -compress none grey_gradient.tif
convert -size 64x128 xc:white -size 64x128 'xc:gray(100)' -append -depth 8 -type Grayscale \
  -compress none grey_halves.tif
tiffcp grey_halves.tif grey_gradient.tif grey_gradient_pages.tif
# 8-bit palette page.
convert -size 64x48 gradient:red-blue -type Palette -depth 8 -compress none palette8.tif

# BMP pages: 1-bit, 8-bit and 4-bit palette (each with the grey levels
# ImageMagick reads from it), 24-bit, and 8-bit run-length encoded.
convert melody.tif -type Bilevel BMP3:melody.bmp
convert melody_grey_aa.tif -type Palette -compress None BMP3:melody_grey.bmp
convert melody_grey.bmp -depth 8 -type Grayscale -compress none melody_grey_levels.tif
convert melody_grey_aa.tif -colors 16 -type Palette -compress None BMP3:melody_grey16.bmp
convert melody_grey16.bmp -depth 8 -type Grayscale -compress none melody_grey16_levels.tif
convert melody_rgb.tif -type TrueColor BMP3:melody_rgb.bmp
convert melody_grey_aa.tif -type Palette -compress RLE BMP3:melody_rle.bmp

gs_page tiffg4 skew_page.pdf skew_page.tif

rm rgb_page.tif
cp ./*.tif ./*.bmp ./*.pbm ./*.pgm ./*.json two_pages.pdf skew_page.pdf "$out"/
