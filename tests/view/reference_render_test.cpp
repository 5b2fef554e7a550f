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

#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/pedal_group.h"
#include "store/records/mark_records.h"
#include "store/records/staff_records.h"

#include <QDir>
#include <cstdlib>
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
    explicit Picture(int width) : d(1, width) { d.ratio = {1, kZoomDen}; }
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
