#!/usr/bin/env bash
# Engraves the pages the page-analysis tests read, each with its truth read
# from LilyPond's SVG of it, into pages/ beside this script (or the folder
# given). The pages are kept in the repository, so that a build needs
# neither LilyPond nor the minutes it takes; run this again whenever a source
# here changes (a test compares the sources with the checksums written last).
#
#   engrave_pages.sh [OUTPUT_FOLDER]
#
# LilyPond engraves every source to PDF and to SVG; Ghostscript's fax device
# rasterises the PDF, one 1-bit Group 4 TIFF per page (NAME-N.tif);
# page_truth.py writes NAME-N.json from NAME-N.svg. Variants of the systems
# page are made by ImageMagick: turned by 0.8 degrees (its truth turned by
# the same formula), with impulse noise, and with dark scan borders. The key
# signature pages are written here: the keys of 0 to 7 sharps and flats in
# treble, bass, alto and tenor clef, one per line, each line's key straight
# after its clef; the key changes get copies with naturals erased. The grouped
# systems (piano systems, a staff group and a choir, and a single staff under
# a brace) are engraved at 300 and 600 dpi, and so are the pages of staff
# detection: an orchestral system of twelve staves, a single staff, a page
# of piano systems. A piano system shows one barline of every type the
# score knows that LilyPond draws. The systems page is also turned by -1.5 and +1.5
# degrees at 300 dpi, and by -0.5 and +0.5 at 600 dpi, where half a degree
# drifts a staff by more than a level staff may. A page of eight piano
# systems as music is usually printed (bar numbers, ledger lines in the
# gaps, dense beams, a last measure of arpeggiated whole notes) and an
# orchestral page of bracketed and braced groups are engraved at 300 and
# 600 dpi and, at 300 dpi, turned by 0.7 degrees and with noise; a denser
# page of ten piano systems (592 stems, runs of sixteenths over eighths) at
# 300 dpi, as many stems as a printed page holds. The
# symbols page (dotted notes, articulations, rests, dynamics, line symbols)
# is engraved at line spacings of 16, 20 and 25 pixels; the rests page
# (every value, dotted, with fermatas over and under) at 300 dpi; every
# truth lists the boxes of its symbols by class. The beams page (groups of 8th, 16th
# and 32nd notes, dotted pairs, rising and falling beams) is engraved at
# staff sizes of 16, 20 and 26 points, at 300 and 600 dpi, with each note's
# written duration as LilyPond's event listener reports it (NAME.notes,
# the notes in the order of their stems). The time signatures page (the
# numeric ones the digit reader knows, common and cut time, a double barline
# and time changes) is engraved at 16, 20 and 26 points, at 300 and 600 dpi;
# the key and time changes page at 300 dpi, and so is the clef changes page
# (treble, bass and alto clefs changing at barlines, on single staves and
# in the lower staff of piano systems). Their truth gives each time
# signature's fraction and style. The chords page (chords with
# seconds, ledger lines, dots, accidentals of every kind and flags, up and
# down, on piano systems and single staves, each head, stem, accidental and
# dot with what LilyPond knows of it) is engraved at staff sizes of 16, 20
# and 26 points, at 300 and 600 dpi. The beam links page (beamed groups of
# two to eight notes with one to four lines, rests under beams, kneed
# beams, beams crossing between the staves of piano systems) is engraved
# at 300 and 600 dpi. The arpeggios page (arpeggiated chords in the upper
# staff, in the lower staff and connected through both staves of piano
# systems) is engraved at 300 and 600 dpi. The dynamics page (the nine
# recognised dynamics marks and sustain pedal marks under notes, each truth
# mark with its text) is engraved at line spacings of 16, 20 and 25 pixels.
# The line-symbol pages (hairpins above and below;
# first and second endings; tuplet brackets above and below, curved ones and
# beamed triplets with their 3; ties and slurs), one kind a page, at 300 dpi.
# The chord diagrams page (fret-diagram markups of six and five strings over
# single staves, text and beamed notes above others) at 300 dpi, and a copy
# with a barre's bracket and a grid of 16 strings drawn onto it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "${1:-$here/pages}"
out=$(cd "${1:-$here/pages}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here"/*.ly "$here"/*.ily .

# Keys by number of sharps (positive) or flats (negative), as LilyPond names
# their major keys.
keys=(c g d a e b fis cis f bes es as des ges ces)
alterations=(0 1 2 3 4 5 6 7 -1 -2 -3 -4 -5 -6 -7)
# Ten staves a page, at their natural spacing and without page numbers:
# left to itself the PDF backend fills and breaks pages unlike the SVG
# backend, and a page number moves the systems below it, so the truth
# would no longer lie on the page.
staves=0
staff() { # clef key [staff-options]
  if ((staves > 0 && staves % 10 == 0)); then
    echo '\pageBreak'
  fi
  staves=$((staves + 1))
  echo "\\score { \\new Staff ${3:-} { \\clef $1 \\key $2 \\major c'1 } }"
}
{
  echo '\include "truth_attributes.ily"'
  echo '\paper { ragged-bottom = ##t print-page-number = ##f }'
  for clef in treble bass alto tenor; do
    for i in "${!keys[@]}"; do
      # The program looks for a seventh flat on the upper F in treble and
      # bass clef, where engravers differ; LilyPond is told to put it there.
      with=''
      if [[ ${alterations[$i]} == -7 && $clef == treble ]]; then
        with="\\with { \\override KeySignature.flat-positions = #'((-2 . 4)) }"
      elif [[ ${alterations[$i]} == -7 && $clef == bass ]]; then
        with="\\with { \\override KeySignature.flat-positions = #'((-4 . 2)) }"
      fi
      staff "$clef" "${keys[$i]}" "$with"
    done
  done
  # Then the seventh flat where LilyPond puts it by default, on the lower
  # F: an octave from where the program looks in these two clefs.
  staff treble ces
  staff bass ces
} > keys.ly

# LilyPond starts slowly and engraves quickly, so each backend runs once
# over every source: the PDFs and the SVGs in two runs side by side.
sources=(systems groups keys key_changes staves bar_types piano piano_dense orchestra
         symbols_16 symbols_20 symbols_25 rests key_time_changes
         time_signatures_16 time_signatures_20 time_signatures_26
         chords_16 chords_20 chords_26 beam_links arpeggios dynamics_16 dynamics_20 dynamics_25
         line_symbols chord_diagrams clef_changes)
lilypond -s "${sources[@]/%/.ly}" &
pdfs=$!
lilypond -s -dbackend=svg "${sources[@]/%/.ly}" &
svgs=$!
wait "$pdfs"
wait "$svgs"

# The beam pages by runs of their own: the event listener appends to its
# listing, so the SVG run writes in a folder of its own.
beams=(beams_16 beams_20 beams_26)
mkdir beams-svg
beam_sources=("${beams[@]/%/.ly}")
lilypond -s "${beam_sources[@]}" &
pdfs=$!
(cd beams-svg && lilypond -s -dbackend=svg "${beam_sources[@]/#/../}")
wait "$pdfs"
for name in "${beams[@]}"; do
  mv "beams-svg/$name.svg" .
  mv "$name-unnamed-staff.notes" "$name.notes"
done

rasterise() { # source-name dpi...
  local name=$1
  shift
  [[ -f $name.svg ]] && mv "$name.svg" "$name-1.svg"
  for dpi in "$@"; do
    local suffix=""
    [[ $dpi != 300 ]] && suffix="_$dpi"
    gs -q -dSAFER -dBATCH -dNOPAUSE -r"$dpi" -sDEVICE=tiffg4 \
      -sOutputFile="$name$suffix-%d.tif" "$name.pdf"
    for svg in "$name"-*.svg; do
      local page=${svg%.svg}
      page=${page##*-}
      python3 "$here/page_truth.py" "$svg" "$dpi" "$name$suffix-$page.json"
    done
  done
}

jobs=()
rasterise systems 300 600 & jobs+=($!)
rasterise groups 300 600 & jobs+=($!)
rasterise keys 300 & jobs+=($!)
rasterise key_changes 300 & jobs+=($!)
rasterise staves 300 600 & jobs+=($!)
rasterise bar_types 300 & jobs+=($!)
rasterise piano 300 600 & jobs+=($!)
rasterise piano_dense 300 & jobs+=($!)
rasterise orchestra 300 600 & jobs+=($!)
for spacing in 16 20 25; do
  rasterise "symbols_$spacing" 300 & jobs+=($!)
  rasterise "dynamics_$spacing" 300 & jobs+=($!)
done
rasterise rests 300 & jobs+=($!)
rasterise key_time_changes 300 & jobs+=($!)
rasterise clef_changes 300 & jobs+=($!)
rasterise beam_links 300 600 & jobs+=($!)
rasterise arpeggios 300 600 & jobs+=($!)
rasterise line_symbols 300 & jobs+=($!)
rasterise chord_diagrams 300 & jobs+=($!)
for size in 16 20 26; do
  rasterise "time_signatures_$size" 300 600 & jobs+=($!)
  rasterise "chords_$size" 300 600 & jobs+=($!)
done
for name in "${beams[@]}"; do
  rasterise "$name" 300 600 & jobs+=($!)
done
for job in "${jobs[@]}"; do wait "$job"; done

# Variants of the systems page.
convert systems-1.tif -virtual-pixel white -distort SRT 0.8 -threshold 50% -alpha off \
  -type bilevel -compress Group4 systems_rotated-1.tif
python3 "$here/page_truth.py" systems-1.svg 300 systems_rotated-1.json --rotate 0.8
convert systems-1.tif -attenuate 0.4 +noise Impulse -threshold 50% -alpha off -type bilevel \
  -compress Group4 systems_noisy-1.tif
cp systems-1.json systems_noisy-1.json
convert systems-1.tif -fill black -draw "rectangle 0,0 2479,59" -draw "rectangle 0,0 44,3507" \
  -alpha off -type bilevel -compress Group4 systems_border-1.tif
cp systems-1.json systems_border-1.json
turn() { # input.tif dpi degrees output
  convert "$1" -virtual-pixel white -filter point -distort SRT "$3" -alpha off -type bilevel \
    -compress Group4 "$4.tif"
  python3 "$here/page_truth.py" systems-1.svg "$2" "$4.json" --rotate "$3"
}
turn systems-1.tif 300 -1.5 systems_tilt_n15-1 &
turn systems-1.tif 300 1.5 systems_tilt_p15-1 &
turn systems_600-1.tif 600 -0.5 systems_600_tilt_n05-1 &
turn systems_600-1.tif 600 0.5 systems_600_tilt_p05-1 &
wait

# Key changes with naturals erased: the erased natural's box is painted
# white but for the staff lines' rows, and without touching its
# neighbours. Line 1 (four sharps to C) loses its third natural, then its
# third and fourth.
# Variants of the pages as music is usually printed: turned by 0.7
# degrees, and with impulse noise, as a scanner leaves them.
for name in piano orchestra; do
  convert "$name-1.tif" -virtual-pixel white -distort SRT 0.7 -threshold 50% -alpha off \
    -type bilevel -compress Group4 "${name}_rotated-1.tif"
  python3 "$here/page_truth.py" "$name-1.svg" 300 "${name}_rotated-1.json" --rotate 0.7
  convert "$name-1.tif" -attenuate 0.4 +noise Impulse -threshold 50% -alpha off -type bilevel \
    -compress Group4 "${name}_noisy-1.tif"
  cp "$name-1.json" "${name}_noisy-1.json"
done

# Drawn onto the chord diagrams page: the bracket of a barre over all six
# strings of the second diagram (G), and above the third measure a grid of
# 16 strings 10 pixels apart with five fret lines, more strings than a
# diagram record holds.
grid=(-draw "rectangle 747,70 863,71" -draw "rectangle 747,70 748,80" -draw "rectangle 862,70 863,80")
for string in $(seq 0 15); do
  grid+=(-draw "rectangle $((1100 + 10 * string)),110 $((1101 + 10 * string)),215")
done
for fret in 0 1 2 3 4; do
  grid+=(-draw "rectangle 1100,$((110 + 25 * fret)) 1251,$((111 + 25 * fret))")
done
convert chord_diagrams-1.tif -fill black "${grid[@]}" -alpha off -type bilevel -compress Group4 \
  chord_diagrams_drawn-1.tif
cp chord_diagrams-1.json chord_diagrams_drawn-1.json

erase() { # output input.tif truth.json cancellation naturals...
  local output=$1 input=$2 truth=$3 key=$4
  shift 4
  local draw
  mapfile -t draw < <(python3 "$here/page_truth.py" --erase "$input" "$truth" "$key" "$@")
  convert "$input" "${draw[@]}" -alpha off -type bilevel -compress Group4 "$output.tif"
  python3 "$here/page_truth.py" --erase-truth "$truth" "$key" "$@" > "$output.json"
}
erase key_changes_one_missing-1 key_changes-1.tif key_changes-1.json 0 2
erase key_changes_two_missing-1 key_changes-1.tif key_changes-1.json 0 2 3

cp ./*.tif ./*.json ./*.notes "$out"/
(cd "$here" && sha256sum ./*.ly ./*.ily page_truth.py engrave_pages.sh) > "$out/sources.sha256"
