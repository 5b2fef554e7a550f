#!/usr/bin/env bash
# Makes the degraded pages of the recognition's accuracy report: pages of
# the engraved sources here, printed and scanned again as a user's scanner
# would give them, each with its truth carried over, into pages/ beside this
# script (or the folder given). The pages are kept in the repository, like
# the engraved ones; run this again whenever a source here changes (a test
# compares the sources with the checksums in pages/scanned.sha256).
#
#   scan_pages.sh [OUTPUT_FOLDER]
#
# The last step thresholds each grey page with the program's own image
# library, at the level its Thresholding dialog proposes, as a grey scan
# reaches the recognition: the tool recognition_threshold_page of a test
# build (build/test, made by tools/test), or the one THRESHOLD_PAGE names.
#
# Each page (NAME_scanDPI-PAGE.tif, 1-bit Group 4) is made from the
# LilyPond source's PDF page:
#   1. rendered in grey by Ghostscript at 200, 300 or 400 dpi, its edges
#      anti-aliased;
#   2. uneven ink: the strokes thickened where a smooth random field is
#      high and thinned where it is low (a grey erosion or dilation by one
#      pixel, blended in by the field, at most by INK);
#   3. put on the scanner askew: turned by DEGREES (at most 1.5) and
#      sheared by SHEAR (x moves by SHEAR times y) about the page's centre;
#   4. the scanner's optics: a Gaussian blur of BLUR pixels at 300 dpi
#      (scaled with the resolution);
#   5. uneven lighting: the page darkened by up to LIGHT by a second smooth
#      random field;
#   6. the sensor: Gaussian noise of NOISE and a few specks;
#   7. saved as a grey TIFF and thresholded as described above.
# Every random field and the noise come from ImageMagick seeded with the
# page's SEED, so a page is made again the same by the same ImageMagick.
# The truth is page_truth.py's of LilyPond's SVG at the same resolution,
# moved by the same affine map as the pixels (page_truth.py --affine).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "${1:-$here/pages}"
out=$(cd "${1:-$here/pages}" && pwd)
threshold=${THRESHOLD_PAGE:-$root/build/test/tests/recognition/recognition_threshold_page}
if [[ ! -x $threshold ]]; then
  echo "scan_pages.sh: $threshold is missing: build it first" \
    "(cmake --build build/test --target recognition_threshold_page)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here"/*.ly "$here"/*.ily .

# The pages: source, its page, resolution, seed, and the degradation.
#  name                source            page dpi seed degrees shear  ink  blur light noise
variants=(
  "piano              piano              1   200  101   0.5    0.003  0.6  0.7  0.15  0.04"
  "piano              piano              1   300  102  -1.2   -0.004  0.7  0.8  0.20  0.05"
  "piano              piano              1   400  103   1.5    0.002  0.8  0.9  0.15  0.05"
  "orchestra          orchestra          1   300  104   0.8   -0.002  0.6  0.8  0.20  0.04"
  "symbols_20         symbols_20         1   300  105  -0.9    0.004  0.7  0.7  0.15  0.05"
  "symbols_16         symbols_16         1   400  106   1.1   -0.003  0.6  0.9  0.20  0.04"
  "beams_20           beams_20           1   200  107   1.3    0.002  0.6  0.6  0.15  0.04"
  "chords_20          chords_20          1   300  108  -0.4    0.005  0.7  0.8  0.20  0.05"
  "dynamics_20        dynamics_20        1   300  109   0.7   -0.004  0.6  0.8  0.15  0.04"
  "line_symbols       line_symbols       1   300  110  -1.0    0.003  0.7  0.7  0.20  0.05"
  "line_symbols       line_symbols       2   300  111   0.6   -0.002  0.6  0.8  0.15  0.04"
  "line_symbols       line_symbols       3   300  112  -0.7    0.004  0.7  0.8  0.20  0.05"
  "line_symbols       line_symbols       4   300  113   1.2   -0.003  0.6  0.7  0.15  0.04"
  "rests              rests              1   300  114  -1.4    0.002  0.7  0.8  0.20  0.05"
  "key_time_changes   key_time_changes   1   300  115   0.9    0.004  0.6  0.8  0.15  0.04"
  "arpeggios          arpeggios          1   400  116  -0.8   -0.003  0.7  0.9  0.20  0.05"
  "chord_diagrams     chord_diagrams     1   300  117   0.4    0.003  0.6  0.7  0.15  0.04"
  "beam_links         beam_links         1   200  118  -1.1    0.002  0.7  0.7  0.20  0.05"
  "time_signatures_20 time_signatures_20 1   300  119   1.0   -0.004  0.6  0.8  0.15  0.04"
)

# LilyPond once over the sources, to PDF and to SVG, side by side; the beam
# pages' event listener writes into the folder each run starts in.
mapfile -t sources < <(for v in "${variants[@]}"; do read -r _ source _ <<<"$v"; echo "$source"; done | sort -u)
mkdir svg
lilypond -s "${sources[@]/%/.ly}" &
pdfs=$!
(cd svg && lilypond -s -dbackend=svg "${sources[@]/#/../}" >/dev/null)
sources=("${sources[@]/%/.ly}")
wait "$pdfs"

# A smooth random field over a WIDTH x HEIGHT page: a value a square inch,
# enlarged smoothly; 50% grey on average.
field() { # seed width height dpi output
  convert -size "$(($2 / $4 + 2))x$(($3 / $4 + 2))" xc:gray50 -seed "$1" -channel G +noise Random \
    -separate +channel -filter Gaussian -resize "$2x$3!" "$5"
}

degrade() { # name source page dpi seed degrees shear ink blur light noise
  local name=$1 source=$2 page=$3 dpi=$4 seed=$5 degrees=$6 shear=$7 ink=$8 blur=$9 light=${10} noise=${11}
  local base="${name}_scan${dpi}-${page}"
  local grey="$base.pgm"
  gs -q -dSAFER -dBATCH -dNOPAUSE -r"$dpi" -sDEVICE=pgmraw -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
    -dFirstPage="$page" -dLastPage="$page" -sOutputFile="$grey" "$source.pdf"
  local width height
  read -r width height < <(identify -format '%w %h\n' "$grey")
  # 2. Uneven ink.
  field "$seed" "$width" "$height" "$dpi" "$base-ink.pgm"
  convert "$grey" \( +clone -morphology Erode Disk:1 \) \
    \( "$base-ink.pgm" -level 50%,100% -evaluate multiply "$ink" \) -composite \
    \( "$grey" -morphology Dilate Disk:1 \) \
    \( "$base-ink.pgm" -negate -level 50%,100% -evaluate multiply "$ink" \) -composite "$base-inked.pgm"
  # 3. Askew on the scanner.
  local affine
  affine=$(python3 "$here/page_truth.py" --affine-of "$width" "$height" "$degrees" "$shear")
  # 4.-6. Optics, lighting and sensor.
  field "$((seed + 1000))" "$width" "$height" "$dpi" "$base-light.pgm"
  local sigma
  sigma=$(python3 -c "print($blur * $dpi / 300)")
  convert "$base-inked.pgm" -virtual-pixel white -distort AffineProjection "$affine" \
    -gaussian-blur "0x$sigma" \
    \( "$base-light.pgm" +level "$(python3 -c "print(100 - 100 * $light)")%,100%" \) \
    -compose Multiply -composite \
    -seed "$((seed + 2000))" -attenuate "$noise" +noise Gaussian -attenuate 0.02 +noise Impulse \
    -colorspace Gray -depth 8 -density "$dpi" -units PixelsPerInch -compress None "$base-grey.tif"
  # 7. The program's thresholding.
  "$threshold" "$base-grey.tif" "$base.tif"
  local svg="svg/$source.svg"
  [[ -f $svg ]] || svg="svg/$source-$page.svg"
  python3 "$here/page_truth.py" "$svg" "$dpi" "$base.json" --affine "$affine"
}

jobs=()
for v in "${variants[@]}"; do
  # shellcheck disable=SC2086
  degrade $v &
  jobs+=($!)
  # Four pages at a time: each holds a few grey pages of up to 60 MB.
  if ((${#jobs[@]} % 4 == 0)); then
    for job in "${jobs[@]}"; do wait "$job"; done
    jobs=()
  fi
done
for job in "${jobs[@]}"; do wait "$job"; done

cp ./*_scan*-[0-9].tif ./*_scan*-[0-9].json "$out"/
(cd "$here" && sha256sum "${sources[@]}" ./*.ily page_truth.py scan_pages.sh ../threshold_page.cpp) \
  > "$out/scanned.sha256"
