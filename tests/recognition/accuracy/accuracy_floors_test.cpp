// The accuracy report's figures on a few pages, held at floors: engraved
// pages, their degraded copies and real scans, each recognised as File >
// Recognize recognises it and scored as the report scores it
// (bench/recognition_accuracy.cpp). The floors are the figures measured
// when they were set, less a hundredth, rounded down to a twentieth; they
// are only ever raised (the test prints today's figures to raise them by).

#include "images/recognition_options.h"
#include "platform/vov_document_block.h"
#include "recognition/accuracy/accuracy_pages.h"
#include "recognition/accuracy/program_recognition.h"
#include "support/scripted_message_box.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{

// The least recall and precision of one kind on one page.
struct KindFloor {
    SymbolKind kind;
    double recall;
    double precision;
};

struct PageFloors {
    const char* page;
    // Of the truth's note heads: found with the right pitch, and with the
    // right pitch and written value.
    double pitch;
    double pitchAndValue;
    std::vector<KindFloor> kinds;
};

std::string FloorName(const ::testing::TestParamInfo<PageFloors>& info)
{
    std::string name = info.param.page;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Engraved pages (each kind as LilyPond printed it), their degraded copies,
// and every real page with its golden notes. Pedal marks, which the default
// options leave unread, have their floors with Pedals checked below.
const std::vector<PageFloors> kPageFloors = {
    {"piano-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Arpeggio, 0.95, 0.95},
         {SymbolKind::Articulation, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"symbols_20-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Flag, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         {SymbolKind::Tie, 0.95, 0.95},
         {SymbolKind::Slur, 0.95, 0.95},
         {SymbolKind::Hairpin, 0.95, 0.95},
         {SymbolKind::Dynamic, 0.95, 0.95},
         {SymbolKind::Tuplet, 0.95, 0.95},
         {SymbolKind::Articulation, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"line_symbols-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Hairpin, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // Bracketed and curved triplets, each written over its three notes, and
    // beamed triplets marked by their numeral alone (the truth lists those
    // numerals), one of them between two staff lines.
    {"line_symbols-3",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Slur, 1.0, 1.0},
         {SymbolKind::Tuplet, 0.95, 0.95},
     }},
    {"line_symbols-4",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Tie, 0.95, 0.95},
         {SymbolKind::Slur, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"dynamics_20-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dynamic, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"dynamics_16-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dynamic, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"dynamics_25-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dynamic, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"chords_20-2",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Flag, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::Dot, 0.65, 0.85},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"key_time_changes-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::KeyChange, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::TimeChange, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         {SymbolKind::Barline, 0.85, 0.95},
     }},
    {"key_changes-1",
     0.95,
     0.70,
     {
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::KeyChange, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
     }},
    // Two of four naturals left cancel nothing: the first line keeps its
    // sharps, its last C is sharp, and only the second line's key changes.
    {"key_changes_two_missing-1",
     0.95,
     0.95,
     {
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::KeyChange, 0.95, 0.95},
     }},
    {"clef_changes-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::ClefChange, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"keys-7",
     0.95,
     0.95,
     {
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    // Short single staves: before staff detection kept them, half their
    // staves were lost and the others began left of their lines.
    {"time_signatures_16-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // Short staves opening with a C clef. A natural before each whole note
    // was read as a half note on a stem (heads 0.50 before) until its
    // upright beside a whole note was no stem and a head's hole stopped at
    // the natural's stroke.
    {"keys-4",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // Systems of several staves; a natural before a whole note after a
    // repeat sign.
    {"systems-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
     }},
    // A lone staff under a brace.
    {"groups-2",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"orchestra_noisy-1",
     0.98,
     0.98,
     {
         {SymbolKind::NoteHead, 0.98, 0.95},
         // The page prints no rest: a whole note lost to specks on its
         // ledger line or in its hole left its measure a whole rest.
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         // The page prints no articulation: no speck is one.
         {SymbolKind::Articulation, 0.95, 0.95},
     }},
    {"arpeggios-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         // The arpeggio beside a chord read as a clef change is kept.
         {SymbolKind::Arpeggio, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"arpeggios_600-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         // The arpeggio beside a chord read as a clef change is kept.
         {SymbolKind::Arpeggio, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"chord_diagrams-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.80, 0.80},
         {SymbolKind::Beam, 0.45, 0.45},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::ChordDiagram, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"rests-1",
     0.95,
     0.95,
     {
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         {SymbolKind::Articulation, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"chords_20-1",
     0.95,
     0.90,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Flag, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
     }},
    // A chord of whole notes stacked a third apart on ledger lines in a
    // piano staff's gap: their lined-up right rims were read as a stem, the
    // chord was lost and its measure filled with a whole rest (rests
    // 1/0.92).
    {"chords_16-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Flag, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // Every time signature the digit reader knows, 9/8, 5/4 and 12/8
    // among them, at the largest staff size.
    {"time_signatures_26-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"orchestra-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"orchestra_600-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"piano_noisy-1",
     0.97,
     0.97,
     {
         {SymbolKind::NoteHead, 0.98, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.90, 0.85},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         // No stem read along an arpeggio beside its chord.
         {SymbolKind::Arpeggio, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
         // The fermatas over the last chords, their dots broken by specks.
         {SymbolKind::Articulation, 0.95, 0.95},
     }},
    // The fermata over the last chord, its crest widened by the turn: no
    // staccato for its dot.
    {"piano_rotated-1", 0.95, 0.95, {{SymbolKind::Articulation, 0.95, 0.95}}},
    // Notes high on ledger lines above a treble staff, nearer the bass
    // staff above, beside its beamed chords.
    {"piano_dense-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
     }},
    // Single staves whose beamed notes climb five and six ledger lines,
    // their stems down into the staff: the beams where they were engraved.
    {"beams_16-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
     }},
    {"beams_20-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
     }},
    {"beams_26-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
     }},
    {"staves-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"time_signatures_20_600-2",
     0.80,
     0.80,
     {
         {SymbolKind::NoteHead, 0.80, 0.95},
         {SymbolKind::Stem, 0.70, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dot, 0.75, 0.95},
     }},
    {"piano_scan300-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Arpeggio, 0.95, 0.95},
         {SymbolKind::Articulation, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"arpeggios_scan400-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         // The arpeggio beside a chord read as a clef change is kept, one
         // crossed by a staff line's fringe passes the wavy-line test, and
         // so does a third's one wave fused with a staff line.
         {SymbolKind::Arpeggio, 0.95, 0.95},
         // No quarter rest read in an arpeggio whose thin end was dropped.
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"symbols_20_scan300-1",
     0.95,
     0.90,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Flag, 0.90, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Dot, 0.90, 0.95},
         {SymbolKind::Tie, 0.95, 0.95},
         {SymbolKind::Slur, 0.95, 0.95},
         {SymbolKind::Hairpin, 0.95, 0.95},
         {SymbolKind::Dynamic, 0.95, 0.95},
         {SymbolKind::Tuplet, 0.95, 0.95},
         {SymbolKind::Articulation, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // The fermata under a whole rest, its dot's top row off its middle.
    {"rests_scan300-1", 0.95, 0.95, {{SymbolKind::Articulation, 0.95, 0.95}}},
    {"line_symbols_scan300-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Hairpin, 0.85, 0.95},
         // A flat decrescendo's lower stroke along a staff line is no slur.
         {SymbolKind::Slur, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // The line-symbol page scanned: a slur from the system's start, into the
    // staff across notches and two staff lines, is traced to its left end.
    {"line_symbols_scan300-4",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Tie, 0.95, 0.95},
         {SymbolKind::Slur, 0.95, 0.95},
     }},
    // The tuplet page scanned: a sloped beam's numeral is looked for clear
    // of the beam, and one a staff line crosses is measured without it, as
    // is the line its box begins on, blurred edge and all.
    {"line_symbols_scan300-3",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Tuplet, 0.95, 0.95},
     }},
    // Turned straight, its first staff's lines, whose ends were followed up
    // a beam onto the next line, are not merged.
    {"beams_20_scan200-1",
     0.95,
     0.90,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
         // No piece of the next stem read as a note's dot.
         {SymbolKind::Dot, 0.80, 0.90},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // A cross-staff stem from a beam to a head in the next staff is no
    // system barline (it emptied a measure, filled with a whole rest).
    {"beam_links_scan200-1",
     0.97,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Beam, 0.95, 0.95},
         {SymbolKind::Flag, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // Half notes on staff lines six rows thick, parting their holes into
    // slivers a few rows tall.
    {"symbols_16_scan400-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
     }},
    {"chords_20_scan300-1",
     0.95,
     0.85,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Stem, 0.95, 0.95},
         {SymbolKind::Flag, 0.90, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
         {SymbolKind::Accidental, 0.95, 0.95},
         {SymbolKind::Dot, 0.95, 0.95},
         // A speck under a ledger line's end is no fermata over the rest.
         {SymbolKind::Articulation, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    // No articulation where none is printed: a pedal release's star was a
    // wedge accent of the chords beside it, and a half note's head, its ink
    // two rows above the chord's box, an accent above its own chord.
    {"dynamics_20_scan300-1",
     0.95,
     0.95,
     {
         {SymbolKind::Articulation, 0.95, 0.95},
     }},
    // Every six-string diagram of the degraded chord diagrams page, its
    // truth box where its ink is.
    {"chord_diagrams_scan300-1",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::ChordDiagram, 0.95, 0.95},
         {SymbolKind::Barline, 0.95, 0.95},
     }},
    {"zizi",
     0.98,
     0.98,
     {
         {SymbolKind::NoteHead, 0.98, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"allegretto",
     0.97,
     0.96,
     {
         {SymbolKind::NoteHead, 0.98, 0.97},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"batuque",
     0.40,
     0.35,
     {
         {SymbolKind::NoteHead, 0.90, 0.90},
         {SymbolKind::Clef, 0.45, 0.45},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"carmen",
     0.93,
     0.92,
     {
         {SymbolKind::NoteHead, 0.90, 0.90},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::KeyChange, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"chula",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"cucaracha",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         // Two voices' quarter rests at one time, one over the other.
         {SymbolKind::Rest, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"hove",
     0.95,
     0.95,
     {
         {SymbolKind::NoteHead, 0.95, 0.95},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"D0392410-1.256",
     0.81,
     0.80,
     {
         {SymbolKind::NoteHead, 0.90, 0.95},
         {SymbolKind::Rest, 0.90, 0.96},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"Dichterliebe01-1",
     0.86,
     0.85,
     {
         {SymbolKind::NoteHead, 0.90, 0.90},
         {SymbolKind::Rest, 0.94, 0.98},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
         {SymbolKind::TimeSignature, 0.95, 0.95},
     }},
    {"Dichterliebe01-2",
     0.95,
     0.94,
     {
         {SymbolKind::NoteHead, 0.96, 0.97},
         {SymbolKind::Rest, 0.95, 0.98},
         {SymbolKind::Clef, 0.95, 0.95},
         {SymbolKind::KeySignature, 0.95, 0.95},
     }},
    {"SchbAvMaSample-1",
     0.97,
     0.96,
     {{SymbolKind::NoteHead, 0.97, 0.97},
      {SymbolKind::Rest, 0.98, 0.98},
      {SymbolKind::Clef, 0.95, 0.95},
      {SymbolKind::KeySignature, 0.95, 0.95},
      {SymbolKind::TimeSignature, 0.95, 0.95}}},
};

class AccuracyFloors : public ::testing::TestWithParam<PageFloors>
{
};

} // namespace

TEST_P(AccuracyFloors, HoldOnThePage)
{
    const PageFloors& floors = GetParam();
    std::vector<std::string> unknown;
    const std::vector<AccuracyPage> pages =
        ChosenPages(KeptPages(ORVANTA_RECOGNITION_PAGES, ORVANTA_SCANS), {floors.page}, unknown);
    ASSERT_EQ(pages.size(), 1U) << floors.page;
    if (pages[0].group == PageGroup::Real && !std::filesystem::exists(pages[0].truth))
        GTEST_SKIP() << "no golden notes yet for " << floors.page;
    ScriptedMessageBox box;
    CProgramMidiLink link;
    CPageFiles files;
    const PageResult result = RecognizeAndScore(pages[0], files);
    ASSERT_TRUE(result.scored) << result.note;
    EXPECT_TRUE(result.note.empty()) << result.note;
    const PageTally& t = result.tally;
    // Today's figures, for raising the floors.
    std::cout << floors.page << ": pitch " << t.PitchShare() << ", pitch and value "
              << t.PitchAndValueShare();
    for (SymbolKind kind : AllSymbolKinds())
        if (t.Measured(kind) && (t.Of(kind).truth > 0 || t.Of(kind).found > 0))
            std::cout << "; " << KindName(kind) << " " << t.Of(kind).matched << " of "
                      << t.Of(kind).truth << " / " << t.Of(kind).found;
    std::cout << "\n";
    EXPECT_GE(t.PitchShare(), floors.pitch);
    EXPECT_GE(t.PitchAndValueShare(), floors.pitchAndValue);
    for (const KindFloor& floor : floors.kinds) {
        const KindTally& k = t.Of(floor.kind);
        EXPECT_TRUE(t.Measured(floor.kind)) << KindName(floor.kind);
        EXPECT_GE(k.Recall(), floor.recall)
            << KindName(floor.kind) << ": " << k.matched << " of " << k.truth;
        EXPECT_GE(k.Precision(), floor.precision)
            << KindName(floor.kind) << ": " << k.matched << " of " << k.found;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, AccuracyFloors, ::testing::ValuesIn(kPageFloors), FloorName);

namespace
{

// The page recognised and scored as File > Recognize does with the option
// bits `on` set and `off` cleared in Recognition Options; the options kept
// are put back after. None when the kept options cannot be read.
std::optional<PageResult> RecognizeWithOptions(const AccuracyPage& page, std::uint16_t on, std::uint16_t off)
{
    const auto kept = g_VovDocBlock.m_abBytes;
    std::optional<RecognitionOptions> options = DecodeRecognitionOptions(g_VovDocBlock.m_abBytes);
    if (!options.has_value())
        return std::nullopt;
    options->m_wFlags = static_cast<std::uint16_t>((options->m_wFlags | on) & ~off);
    EncodeRecognitionOptions(*options, g_VovDocBlock.m_abBytes);
    ScriptedMessageBox box;
    CProgramMidiLink link;
    CPageFiles files;
    PageResult result = RecognizeAndScore(page, files);
    g_VovDocBlock.m_abBytes = kept;
    return result;
}

} // namespace

// The Ave Maria page prints its accompaniment's sextuplet number only in
// its first measures; the later groups are read as sextuplets from their
// measures' time, but only where the user asks for tuplets: with Triplets
// unchecked in Recognition Options those measures overflow and their notes
// stand at the wrong onsets.
TEST(AccuracyOptions, UnnumberedTupletsAreReadOnlyWithTriplets)
{
    std::vector<std::string> unknown;
    const std::vector<AccuracyPage> pages =
        ChosenPages(KeptPages(ORVANTA_RECOGNITION_PAGES, ORVANTA_SCANS), {"SchbAvMaSample-1"}, unknown);
    ASSERT_EQ(pages.size(), 1U);
    if (!std::filesystem::exists(pages[0].truth))
        GTEST_SKIP() << "no golden notes yet for SchbAvMaSample-1";
    const std::optional<PageResult> result = RecognizeWithOptions(pages[0], 0, kRecTriplets);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->scored) << result->note;
    EXPECT_LT(result->tally.PitchAndValueShare(), 0.5);
}

// Voltas are read only where the user asks for them (Endings in Recognition
// Options, off by default). With it checked every ending of the endings page
// and of its degraded copy is found over the measures it holds, and the
// barlines they are written to stay where they stand (an ending marked the
// system's first barline and moved it onto the others). Floors as above.
TEST(AccuracyOptions, EndingsAreReadWithEndings)
{
    for (const char* page : {"line_symbols-2", "line_symbols_scan300-2"}) {
        SCOPED_TRACE(page);
        std::vector<std::string> unknown;
        const std::vector<AccuracyPage> pages =
            ChosenPages(KeptPages(ORVANTA_RECOGNITION_PAGES, ORVANTA_SCANS), {page}, unknown);
        ASSERT_EQ(pages.size(), 1U);
        const std::optional<PageResult> result = RecognizeWithOptions(pages[0], kRecEndings, 0);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->scored) << result->note;
        for (SymbolKind kind : {SymbolKind::Ending, SymbolKind::Barline}) {
            const KindTally& k = result->tally.Of(kind);
            std::cout << page << ": " << KindName(kind) << " " << k.matched << " of " << k.truth
                      << " / " << k.found << "\n";
            EXPECT_GE(k.Recall(), 0.95) << KindName(kind);
            EXPECT_GE(k.Precision(), 0.95) << KindName(kind);
        }
    }
}

// Pedal marks are read only where the user asks for them (Pedals in
// Recognition Options, off by default). With it checked the Ped. and the
// release star of every dynamics page are found, among them the Ped.
// printed right under the mf at a last system's start, and that mf too.
// Floors from the measurement: every pedal mark and every dynamics mark,
// the scanned page's too (among them a star two of whose petals the scan
// ran together).
TEST(AccuracyOptions, PedalsAreReadWithPedals)
{
    for (const char* page : {"dynamics_16-1", "dynamics_20-1", "dynamics_25-1", "dynamics_20_scan300-1"}) {
        SCOPED_TRACE(page);
        std::vector<std::string> unknown;
        const std::vector<AccuracyPage> pages =
            ChosenPages(KeptPages(ORVANTA_RECOGNITION_PAGES, ORVANTA_SCANS), {page}, unknown);
        ASSERT_EQ(pages.size(), 1U);
        const std::optional<PageResult> result = RecognizeWithOptions(pages[0], kRecPedals, 0);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->scored) << result->note;
        const KindTally& pedals = result->tally.Of(SymbolKind::Pedal);
        const KindTally& dynamics = result->tally.Of(SymbolKind::Dynamic);
        std::cout << page << ": pedals " << pedals.matched << " of " << pedals.truth << " / " << pedals.found
                  << ", dynamics " << dynamics.matched << " of " << dynamics.truth << " / " << dynamics.found << "\n";
        EXPECT_GE(pedals.Recall(), 0.95);
        EXPECT_GE(pedals.Precision(), 0.95);
        EXPECT_GE(dynamics.Recall(), 0.99);
        EXPECT_GE(dynamics.Precision(), 0.99);
    }
}
