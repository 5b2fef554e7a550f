#!/usr/bin/env bash
# Engraves the pages the image-library tests start from into engraved/
# beside this script (or the folder given): LilyPond's PDFs of the sources
# here, the skew page's staff lines read from LilyPond's SVG of it by the
# page-analysis tests' truth script, and copies of the skew page turned
# clockwise (positive) and counter-clockwise about the centre by ImageMagick.
# They are kept in the repository, so that a build needs neither LilyPond
# nor the minute it takes; make_pages.sh makes every other page from them at
# build time. Run this again whenever a source here changes (a test compares
# the sources with the checksums written last).
#
#   engrave_pages.sh [OUTPUT_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
truth_data="$here/../../recognition/data"
mkdir -p "${1:-$here/engraved}"
out=$(cd "${1:-$here/engraved}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# LilyPond starts slowly and engraves quickly: one run makes every PDF.
cp "$here"/*.ly "$truth_data/truth_attributes.ily" .
lilypond -s melody.ly three_pages.ly two_pages.ly skew_page.ly &
pdfs=$!
lilypond -s -dbackend=svg skew_page.ly
wait "$pdfs"

gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE=tiffg4 -sOutputFile=skew_page.tif skew_page.pdf
python3 "$truth_data/page_truth.py" skew_page.svg 300 skew_page.json
for angle in -1 -0.3 0.3 1; do
  convert skew_page.tif -virtual-pixel white -distort SRT "$angle" -threshold 50% -alpha off \
    -type bilevel -compress Group4 "skew_page_turned_$angle.tif"
done

cp melody.pdf three_pages.pdf two_pages.pdf skew_page.pdf skew_page.json skew_page_turned_*.tif "$out"/
(cd "$here" && sha256sum ./*.ly engrave_pages.sh "$truth_data/truth_attributes.ily" \
  "$truth_data/page_truth.py" | sed "s|$truth_data/|../../recognition/data/|") > "$out/sources.sha256"
