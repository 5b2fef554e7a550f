// Whole staves drawn through the dispatcher and compared with reference
// pictures: one of every sign, one of every barline type with voltas and
// measure numbers, one with a lyric row. A picture may differ from its
// reference in a few edge pixels (the rasteriser's rounding); a sign drawn in
// the wrong place or not at all changes hundreds.
//
// The pictures were looked at when they were made: every clef, key,
// repeat sign, tempo word, dynamic, trill, hairpin, the arpeggio and the
// pedal line readable in its place; the seventeen barlines with their dots,
// two voltas and the measure numbers; two verses joined by hyphens, an
// extender, melisma dashes and an extender to the row's end.
//
// ORVANTA_WRITE_REFERENCES=1 writes the pictures into the reference folder
// instead of comparing, to be looked at before they are committed.

#include "staff_drawing_fixture.h"

#include "editops/beam_stems.h"
#include "layout/slur_layout.h"
#include "layout/tie_notes.h"
#include "store/beam_groups.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/pedal_group.h"
#include "store/records/mark_records.h"
#include "store/records/staff_records.h"
#include "store/note_heads.h"
#include "store/stem_walks.h"
#include "view/notation_drawing.h"
#include "view/view_options.h"

#include <QDir>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace
{

// A staff of 400 units at 1:4: a space of 25 pixels.
constexpr int kZoomDen = 4;
// The pictures are compared in blocks of 4 x 4 pixels by their mean grey:
// a glyph placed a pixel apart (the rasteriser's rounding of a measured box
// can differ by one) moves a block's mean by at most a quarter of the range,
// a missing or misplaced sign changes whole blocks.
constexpr int kBlock = 4;
constexpr int kGreyTolerance = 96;
// At most this many blocks may differ: fewer than a repeat dot covers.
constexpr std::int64_t kDifferingBlocks = 2;


struct Picture {
    explicit Picture(int width, int systems = 1)
        : d(1, width, kStaffLeft, kStaffTop, kStaffHeight, 600, systems)
    {
        d.ratio = {1, kZoomDen};
    }
    StaffDrawing d;
    void Draw(int margin = 450)
    {
        d.NewImage(margin);
        ASSERT_EQ(d.DrawRow(), 1);
    }
};

void compareWithReference(const QImage& image, const char* name)
{
    const QString path = QString::fromLatin1(ORVANTA_VIEW_REFERENCES) + '/' + name + ".png";
    const char* write = std::getenv("ORVANTA_WRITE_REFERENCES");
    if (write != nullptr && write[0] == '1') {
        QDir().mkpath(QString::fromLatin1(ORVANTA_VIEW_REFERENCES));
        ASSERT_TRUE(image.convertToFormat(QImage::Format_Grayscale8).save(path));
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_Grayscale8);
    const QImage drawn = image.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(drawn.size(), reference.size());
    std::int64_t differing = 0;
    for (int top = 0; top + kBlock <= drawn.height(); top += kBlock) {
        for (int left = 0; left + kBlock <= drawn.width(); left += kBlock) {
            int sum = 0;
            for (int y = top; y < top + kBlock; ++y)
                for (int x = left; x < left + kBlock; ++x)
                    sum += drawn.constScanLine(y)[x] - reference.constScanLine(y)[x];
            differing += std::abs(sum) / (kBlock * kBlock) > kGreyTolerance ? 1 : 0;
        }
    }
    EXPECT_LE(differing, kDifferingBlocks) << name << ": " << differing << " blocks differ";
}

} // namespace

TEST(ReferenceRenders, EverySign)
{
    Picture p(6000);
    StaffDrawing& d = p.d;
    StaveWriter writer = d.Writer();
    int x = 100;
    for (const int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 129, 130}) {
        const int clef = writer.Record(OT_CLEF, StaveBox(x, -300, x + 280, 700));
        writer.At(clef)[16] = static_cast<std::uint8_t>(code);
        x += code == 6 || code == 7 ? 340 : 300;
    }
    // Keys: three sharps, four flats, a change from four sharps to two.
    const struct {
        int previous, naturals, kind, count;
    } keys[] = {{0, 0, 16, 3}, {0, 0, 1, 4}, {16, 2, 16, 2}};
    for (const auto& key : keys) {
        const int record = writer.Record(OT_KYSG, StaveBox(x, -100, x + 500, 500));
        std::uint8_t* k = writer.At(record);
        k[18] = static_cast<std::uint8_t>(key.previous);
        k[19] = static_cast<std::uint8_t>(key.naturals);
        k[20] = static_cast<std::uint8_t>(key.kind);
        k[21] = static_cast<std::uint8_t>(key.count);
        k[22] = 1;
        x += 550;
    }
    const int arpeggio = writer.Record(OT_ARPG, StaveBox(x + 100, -50, x + 180, 450));
    writer.At(arpeggio)[20] = 1;
    // Above the staff: the repeat signs and words, and higher still the
    // tempo words and trills.
    x = 100;
    for (int subtype = 1; subtype <= 12; ++subtype) {
        const int top = subtype % 2 != 0 ? -450 : -750;
        const int record = writer.Record(OT_REPE, StaveBox(x, top, x + 800, top + 200));
        writer.At(record)[16] = static_cast<std::uint8_t>(subtype);
        x += subtype % 2 == 0 ? 1000 : 0;
    }
    x = 100;
    for (int code = 1; code <= 8; code += 3) {
        const int record = writer.Record(OT_TEMP, StaveBox(x, -1150, x + 800, -950));
        writer.At(record)[16] = static_cast<std::uint8_t>(code);
        x += 900;
    }
    for (const int code : {1, 2, 4, 6}) {
        const int record = writer.Record(OT_TRIL, StaveBox(x, -1100, x + 600, -1000));
        writer.At(record)[18] = static_cast<std::uint8_t>(code);
        x += 700;
    }
    // Below it: dynamics, hairpins and a pedal line with a release point.
    x = 100;
    for (int subtype = 3; subtype <= 15; subtype += 2) {
        const int record = writer.Record(OT_DYNS, StaveBox(x, 550, x + 300, 700));
        writer.At(record)[16] = static_cast<std::uint8_t>(subtype);
        x += 600;
    }
    for (const int kind : {1, 2}) {
        const int record = writer.Record(OT_DYNA, StaveBox(x - 2000, 850, x - 1300, 1000));
        writer.At(record)[18] = static_cast<std::uint8_t>(kind);
        x += 800;
    }
    ASSERT_TRUE(d.store.SelectStave(0, 0, 0, 0, 0));
    TestScoreHost host(d.store);
    CPedalGroup pedal(&host, 0);
    // Insertion keeps to the page, which is narrower than this staff.
    ASSERT_GE(pedal.Insert({kStaffLeft + 200, kStaffTop + 850, kStaffLeft + 1200, kStaffTop + 1050},
                           16),
              0);
    ASSERT_GE(pedal.EditAt(kStaffLeft + 600, kStaffTop + 950), 0);
    p.Draw(1300);
    compareWithReference(*d.image, "every_sign");
}

TEST(ReferenceRenders, EveryBarline)
{
    Picture p(7200);
    StaffDrawing& d = p.d;
    StaveWriter writer = d.Writer();
    // Boxes end a space above the bottom line, as on the last staff of a
    // system; the barlines reach down to that line.
    const int types[] = {129, 131, 132, 136, 137, 140, 130, 133, 134,
                         135, 138, 139, 142, 143, 144, 145, 146};
    int x = 20;
    int measure = 1;
    for (const int type : types) {
        const int offset = writer.Record(OT_BARL, StaveBox(x, 0, x + 40, 300));
        auto& bar = *reinterpret_cast<BarlineRecord*>(writer.At(offset));
        bar.m_bKind = static_cast<std::uint8_t>(type);
        bar.m_nMeasure = static_cast<std::int16_t>(measure++);
        if (type == 136) {
            bar.m_bRepeats = 0x01;
            bar.m_bRepeatValue = 2;
        } else if (type == 140) {
            bar.m_bRepeats = 0x13;
            bar.m_bRepeatValue = 1;
        }
        x += 400;
    }
    const int last = writer.Record(OT_BARL, StaveBox(7190, 0, 7200, 300));
    reinterpret_cast<BarlineRecord*>(writer.At(last))->m_bKind = 132;
    p.Draw();
    compareWithReference(*d.image, "every_barline");
}

TEST(ReferenceRenders, ALyricRow)
{
    Picture p(3000);
    StaffDrawing& d = p.d;
    // The reference holds the lyrics alone, without their chords.
    IRendererSeams noChords;
    d.renderer.m_pSeams = &noChords;
    StaveWriter writer = d.Writer();
    const struct {
        const char* first;
        int firstKind;
        const char* second;
        int secondKind;
    } syllables[] = {
        {"Glo", kKindHyphen, "Ky", kKindHyphen},  {"ri", kKindHyphen, "ri", kKindHyphen},
        {"a", kKindExtender, "e", kKindWordEnd},  {"", kKindExtender, "e", kKindHyphen},
        {"in", kKindWordEnd, "lei", kKindHyphen}, {"ex", kKindInsideWord, "son", 11},
        {"", kKindInsideWord, nullptr, 0},        {"cel", kKindHyphen, nullptr, 0},
        {"sis", kKindWordEnd, nullptr, 0},
    };
    int x = 100;
    for (const auto& s : syllables) {
        const int chord = writer.Chord(x, {StemPlan{}});
        reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox.right =
            static_cast<std::int16_t>(x + 40);
        CFormattedText text;
        text.SetLine(0, s.first, s.firstKind);
        if (s.second != nullptr)
            text.SetLine(1, s.second, s.secondKind);
        CChordCursor cursor(&d.score, 1, chord);
        ASSERT_GT(cursor.SetLyric(text.GetText().c_str()), 0);
        x += 300;
    }
    p.Draw();
    compareWithReference(*d.image, "lyric_row");
}

namespace
{

// A voice of a chord: its stem, value and dots, and its notes (staff
// position, accidental code 0 for none).
struct Voice {
    std::uint8_t direction;
    std::uint8_t value;
    int dots = 0;
    std::vector<std::pair<int, int>> notes = {};
};

// The notation drawn by its own routines, laid out by the score's own
// layout, on a picture at 1:4.
struct NotationPicture : Picture {
    explicit NotationPicture(int width, int systems = 1) : Picture(width, systems)
    {
        d.renderer.m_pSeams = &notation;
    }
    // A chord of the voices at x in stave n's stream (its offset), its dots
    // and accidentals written; not laid out yet.
    int Chord(int x, const std::vector<Voice>& voices, bool grace = false, int stave = 0)
    {
        std::vector<StemPlan> plans;
        for (const Voice& voice : voices) {
            StemPlan plan;
            plan.direction = voice.direction;
            plan.value = voice.value;
            plan.voice = static_cast<int>(plans.size());
            plan.notes.clear();
            // Heads stand left of an up stem's line and right of a down
            // stem's, as note entry puts them.
            const std::uint8_t side =
                (voice.direction & kStemDown) != 0 ? kHeadRightOfStem : kHeadLeftOfStem;
            for (const auto& note : voice.notes)
                plan.notes.push_back(NotePlan{note.first, side});
            plans.push_back(plan);
        }
        StaveWriter writer = d.Writer(stave);
        const int chord = writer.Chord(x, plans, grace);
        int at = chord + 24;
        for (const Voice& voice : voices) {
            writer.At(at)[17] = static_cast<std::uint8_t>(voice.dots);
            at += 36;
            for (const auto& note : voice.notes) {
                writer.At(at)[12] = static_cast<std::uint8_t>(note.second);
                at += 18;
            }
        }
        return chord;
    }
    // The offsets of stave n's chords, in stream order.
    std::vector<int> Chords(int stave = 0)
    {
        std::vector<int> chords;
        StaveWriter writer = d.Writer(stave);
        for (int at = 0; !HasTag(writer.At(at), "send"); at += writer.At(at)[4])
            if (HasTag(writer.At(at), "vrte") || HasTag(writer.At(at), "grcn"))
                chords.push_back(at);
        return chords;
    }
    // Lays out every chord of stave n, as an edit would, in cursor 0.
    void LayOut(int stave = 0)
    {
        ASSERT_TRUE(d.store.SelectStave(0, 0, 0, stave, 0));
        for (int chord : Chords(stave))
            ASSERT_EQ(d.score.LayoutNoteColumn(chord, 1, 0, 0), chord);
    }
    // Draws every stave.
    void DrawAll(int staves, int margin = 450)
    {
        d.NewImage(margin);
        for (int n = 0; n < staves; ++n)
            ASSERT_EQ(d.DrawRow(n), 1);
    }
    CNotationDrawing notation{d.score, d.renderer};
};

constexpr std::uint8_t kUp = kStemUp;
constexpr std::uint8_t kDown = kStemDown;
constexpr std::uint8_t kUpFlag = kStemUp | kStemFlagged;
constexpr std::uint8_t kDownFlag = kStemDown | kStemFlagged;
constexpr std::uint8_t kRest = 0;
// Accidental codes.
constexpr int kSharp = 128;
constexpr int kDoubleSharp = 192;
constexpr int kFlat = 32;
constexpr int kDoubleFlat = 48;
constexpr int kNatural = 8;

} // namespace

TEST(ReferenceRenders, ChordsOfOneToFourStems)
{
    NotationPicture p(5600);
    p.Chord(300, {{kUp, 4, 1, {{130, kSharp}}}});
    p.Chord(900, {{kDown, 3, 0, {{138, 0}, {134, kFlat}, {131, kNatural}}}});
    p.Chord(1500, {{kUpFlag, 5, 1, {{135, kSharp}}}, {kDownFlag, 5, 1, {{129, kFlat}}}});
    p.Chord(2200, {{kUp, 4, 0, {{137, kSharp}}},
                   {kUp, 4, 0, {{133, kNatural}}},
                   {kDown, 4, 0, {{127, kDoubleSharp}}}});
    p.Chord(3000, {{kUpFlag, 6, 0, {{140, kFlat}}},
                   {kUp, 3, 0, {{134, kSharp}}},
                   {kDown, 4, 0, {{130, kFlat}}},
                   {kDownFlag, 6, 0, {{124, kNatural}}}});
    p.Chord(3800, {{kUp, 2, 0, {{132, 0}, {128, kDoubleFlat}}}});
    p.Chord(4300, {{kUp, 1, 0, {{130, 0}}}});
    // Rests: whole, half, a dotted quarter, an eighth and a sixteenth.
    int x = 4700;
    for (const auto& [value, dots] : {std::pair{2, 0}, {3, 0}, {4, 1}, {5, 0}, {6, 0}}) {
        p.Chord(x, {{kRest, static_cast<std::uint8_t>(value), dots}});
        x += 180;
    }
    p.LayOut();
    p.DrawAll(1, 700);
    compareWithReference(*p.d.image, "chord_columns");
}

TEST(ReferenceRenders, BeamGroupsOfMixedLevels)
{
    NotationPicture p(3000);
    struct Member {
        int x;
        std::uint8_t direction;
        std::uint8_t value;
        int dots;
        int position;
        int levels; // a first stem's levels to the right; else 0x10 joins left, 0x01 right
    };
    struct Group {
        bool grace;
        std::vector<Member> members;
    };
    const std::vector<Group> groups = {
        // Four eighths.
        {false, {{150, kUp, 5, 0, 130, 0x01}, {350, kUp, 5, 0, 132, 0x11},
                 {550, kUp, 5, 0, 134, 0x11}, {750, kUp, 5, 0, 132, 0x10}}},
        // A dotted eighth and a sixteenth: the second level a part beam.
        {false, {{1000, kUp, 5, 1, 129, 0x01}, {1250, kUp, 6, 0, 131, 0x10}}},
        // 1/32, 1/16, 1/8, 1/16, 1/32 down: the third level stops at the
        // sixteenth, the second at the eighth, both start again after it.
        {false, {{1500, kDown, 7, 0, 135, 0x03}, {1700, kDown, 6, 0, 137, 0x11},
                 {1900, kDown, 5, 0, 136, 0x11}, {2100, kDown, 6, 0, 134, 0x11},
                 {2300, kDown, 7, 0, 133, 0x10}}},
        // Two grace sixteenths.
        {true, {{2600, kUp, 6, 0, 134, 0x02}, {2750, kUp, 6, 0, 135, 0x10}}},
    };
    for (const Group& group : groups)
        for (const Member& m : group.members)
            p.Chord(m.x, {{m.direction, m.value, m.dots, {{m.position, 0}}}}, group.grace);
    ASSERT_TRUE(p.d.store.SelectStave(0, 0, 0, 0, 0));
    // Joined from the last stem back, so that each join leaves the offsets
    // of the stems before it alone.
    std::vector<int> chords = p.Chords();
    std::size_t n = chords.size();
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        for (std::size_t m = g->members.size(); m-- > 0;) {
            const int stem = chords[--n] + 24;
            const Member& member = g->members[m];
            const int joined = m == 0 ? BeamStemFirst(p.d.score, 0, stem, member.levels,
                                                      member.direction)
                                      : BeamStemNext(p.d.score, 0, stem, member.levels,
                                                     member.direction);
            ASSERT_GT(joined, 0) << "member " << m;
        }
    }
    // Each group takes an id and its member count, as the beam tools give
    // them, and is numbered.
    StaveWriter writer = p.d.Writer(0);
    std::vector<int> beams;
    std::int16_t id = 0;
    for (int at = 0; !HasTag(writer.At(at), "send"); at += writer.At(at)[4]) {
        if (HasTag(writer.At(at), "beam")) {
            beams.push_back(at);
            writer.At(at)[18] = static_cast<std::uint8_t>(groups[beams.size() - 1].members.size());
            ++id;
            std::memcpy(writer.At(at) + 16, &id, 2);
        } else if (HasTag(writer.At(at), "bea~")) {
            std::memcpy(writer.At(at) + 8, &id, 2);
        }
    }
    for (int beam : beams)
        ASSERT_TRUE(RenumberBeamGroup(p.d.store.context, 0, beam));
    p.LayOut();
    p.DrawAll(1, 700);
    compareWithReference(*p.d.image, "beam_levels");
}

TEST(ReferenceRenders, TiesAndSlursAcrossASystemBreak)
{
    NotationPicture p(2400, 2);
    // Both systems in black: the active staff is not told apart here.
    p.d.renderer.m_Options.m_wOptions &= static_cast<std::uint16_t>(~kViewShowActiveStaff);
    // A treble clef leads both systems.
    for (int stave : {0, 1}) {
        StaveWriter writer = p.d.Writer(stave);
        writer.At(writer.Record(OT_CLEF, StaveBox(30, -300, 310, 700)))[16] = 1;
    }
    const auto note = [&](int x, std::vector<std::pair<int, int>> notes, int stave) {
        return p.Chord(x, {{kUp, 4, 0, std::move(notes)}}, false, stave);
    };
    // System 1: a tie, a slur over three chords above them, and a last note
    // tied into the next system.
    note(500, {{130, 0}}, 0);
    note(800, {{130, 0}}, 0);
    const int slur = p.d.Writer(0).Record(OT_SLUR);
    note(1100, {{134, 0}}, 0);
    note(1400, {{136, 0}}, 0);
    note(1700, {{135, kSharp}}, 0);
    const int slurEnd = p.d.Writer(0).Record(OT_SLUR_END);
    note(1900, {{128, 0}}, 0);
    // System 2: the tie's end, a slur below over three chords, and a
    // two-note chord tied note by note.
    note(600, {{128, 0}}, 1);
    const int slur2 = p.d.Writer(1).Record(OT_SLUR);
    note(900, {{131, 0}}, 1);
    note(1200, {{129, 0}}, 1);
    note(1500, {{127, 0}}, 1);
    const int slurEnd2 = p.d.Writer(1).Record(OT_SLUR_END);
    note(1900, {{130, 0}, {134, 0}}, 1);
    note(2200, {{130, 0}, {134, 0}}, 1);
    p.LayOut(1);
    p.LayOut(0);
    ASSERT_EQ(LayoutSlur(p.d.score, slur, slurEnd, -1, nullptr, nullptr), slur);

    // Ties are made from the first system on, in cursor 0; each tie moves
    // the records after it, so each note is found again before it is tied.
    const auto tieFrom = [&](int system, int chordIndex, int noteIndex) {
        ASSERT_TRUE(p.d.store.SelectStave(0, 0, 0, system, 0));
        const int chord = p.Chords(system)[static_cast<std::size_t>(chordIndex)];
        StemWalk first;
        ASSERT_EQ(first.Init(&p.d.score, 0, chord), 1);
        for (int n = 0; n < noteIndex; ++n)
            ASSERT_EQ(first.Advance(), 1);
        StemWalk partner;
        ASSERT_EQ(TieNotes(p.d.score, first, partner, 1, nullptr, true), 1);
    };
    tieFrom(0, 0, 0);
    tieFrom(0, 5, 0);
    tieFrom(1, 4, 0);
    tieFrom(1, 4, 1);
    ASSERT_TRUE(p.d.store.SelectStave(0, 0, 0, 1, 0));
    ASSERT_EQ(LayoutSlur(p.d.score, slur2 + 42, slurEnd2 + 42, 1, nullptr, nullptr), slur2 + 42)
        << "after the tie's end record before it";
    p.DrawAll(2, 700);
    compareWithReference(*p.d.image, "ties_and_slurs");
}
