// The dynamics recogniser on the music font's own dynamics (Bravura's SMuFL
// glyphs) drawn at the staff's size under a drawn staff, at three staff
// sizes: each mark offered with its box widened by a quarter line spacing
// and held against the glyph drawn. What the rules reach is pinned per
// size; misses are printed with their distance.

#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/localizers/localizer.h"

#include "../symbols/drawn_chord_staff.h"
#include "images/recognition_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

struct DrawnMark {
    const char* text;
    char32_t glyph;
    DynamicsClass cls;
};
// SMuFL code points of the nine marks.
constexpr DrawnMark kMarks[] = {
    {"pp", 0xE52B, DynamicsClass::Pianissimo}, {"p", 0xE520, DynamicsClass::Piano},
    {"mp", 0xE52C, DynamicsClass::Mezzopiano}, {"fp", 0xE534, DynamicsClass::Fortepiano},
    {"mf", 0xE52D, DynamicsClass::Mezzoforte}, {"f", 0xE522, DynamicsClass::Forte},
    {"ff", 0xE52F, DynamicsClass::Fortissimo}, {"sf", 0xE536, DynamicsClass::Sforzato},
    {"sfz", 0xE539, DynamicsClass::Sforzando},
};

// The marks read right of the nine, per staff height (line spacings 16, 20
// and 25; measured). Missed: sfz at every size (57..60 from its prototype,
// radius 20, and 2.4 spacings high, under the 2.8 asked).
const std::map<int, int> kReadPerSize = {{64, 8}, {80, 8}, {100, 8}};
// The pedal marks read right of the two, per staff height (measured: the
// release mark at every size; keyboardPedalPed is 4.1 line spacings wide,
// beyond the wide mark's 3.8).
const std::map<int, int> kPedalsPerSize = {{64, 1}, {80, 1}, {100, 1}};

std::string Read(const CLocalizer& localizer)
{
    for (const DrawnMark& m : kMarks)
        if (const_cast<CLocalizer&>(localizer).Dynamics().Of(m.cls).GetCount() > 0)
            return m.text;
    return "";
}

TEST(DrawnDynamics, BravuraMarksUnderAStaff)
{
    for (const auto& [height, floor] : kReadPerSize) {
        int right = 0;
        for (const DrawnMark& mark : kMarks) {
            CDrawnChordStaff staff(height);
            const int s = staff.Spacing();
            // Two spacings under the bottom line, its baseline there.
            const LRect box = staff.Glyph(mark.glyph, 300, 128 - 5);
            ASSERT_FALSE(box.IsEmpty()) << mark.text;
            staff.Build({});
            PageStaffTable* table = staff.Page().AllocStaffTable();
            table->Count = 1;
            table->Staves[0] = staff.Record();
            CLocalizer localizer;
            std::vector<std::int16_t> profile(static_cast<std::size_t>(staff.Page().Width()) + 16);
            CDynamicsRecognizer recognizer(localizer, staff.Page(), profile);
            const int q = s / 4;
            const LRect offered{box.left - q, box.top - q, box.right + q, box.bottom + q};
            recognizer.Recognize(offered, 0);
            const std::string read = Read(localizer);
            if (read == mark.text) {
                ++right;
                continue;
            }
            CLocalizer fresh;
            CDynamicsRecognizer probe(fresh, staff.Page(), profile);
            LRect t = offered;
            const bool trimmed = probe.Trim(t, 0);
            probe.ComputeFeatures(t);
            const CLocDynamicsList& list = fresh.Dynamics().Of(mark.cls);
            std::printf("  height %d: %s read as '%s': trimmed %d, %.2f x %.2f spacings, distance %d (radius %d)\n",
                        height, mark.text, read.c_str(), trimmed ? 1 : 0, double(t.Width()) / s,
                        double(t.Height()) / s, list.Distance(probe.Features()), list.Radius());
        }
        std::printf("staff height %d: %d of 9 Bravura marks read right\n", height, right);
        EXPECT_GE(right, floor) << height;
    }
}

// keyboardPedalPed and keyboardPedalUp with the Pedals option.
TEST(DrawnDynamics, BravuraPedalMarksUnderAStaff)
{
    struct Pedal {
        const char* name;
        char32_t glyph;
        bool wide;
    };
    const Pedal pedals[] = {{"keyboardPedalPed", 0xE650, true}, {"keyboardPedalUp", 0xE655, false}};
    for (const auto& [height, floor] : kPedalsPerSize) {
        int right = 0;
        int taken = 0;
        for (const Pedal& pedal : pedals) {
            CDrawnChordStaff staff(height);
            const int s = staff.Spacing();
            const LRect box = staff.Glyph(pedal.glyph, 300, 128 - 6);
            ASSERT_FALSE(box.IsEmpty()) << pedal.name;
            staff.Build({});
            PageStaffTable* table = staff.Page().AllocStaffTable();
            table->Count = 1;
            table->Staves[0] = staff.Record();
            CLocalizer localizer;
            localizer.SetSettings({.m_wFlags = kRecPedals});
            std::vector<std::int16_t> profile(static_cast<std::size_t>(staff.Page().Width()) + 16);
            CDynamicsRecognizer recognizer(localizer, staff.Page(), profile);
            const int q = s / 4;
            recognizer.Recognize(LRect{box.left - q, box.top - q, box.right + q, box.bottom + q}, 0);
            const int wide = localizer.PedalWide().GetCount();
            const int compact = localizer.PedalCompact().GetCount();
            taken += wide + compact + (Read(localizer).empty() ? 0 : 1);
            if ((pedal.wide ? wide : compact) == 1) {
                ++right;
                continue;
            }
            LRect t{box.left - q, box.top - q, box.right + q, box.bottom + q};
            const bool trimmed = recognizer.Trim(t, 0);
            recognizer.ComputeFeatures(t);
            const auto& f = recognizer.Features().f;
            std::printf("  height %d: %s missed: trimmed %d, %.2f x %.2f spacings, fill %.2f, features %d %d %d %d %d %d\n",
                        height, pedal.name, trimmed ? 1 : 0, double(t.Width()) / s, double(t.Height()) / s,
                        double(recognizer.Features().area) / (double(t.Width()) * t.Height()), f[0], f[1], f[2], f[3],
                        f[4], f[5]);
        }
        std::printf("staff height %d: %d of 2 Bravura pedal marks read right, %d taken\n", height, right, taken);
        EXPECT_GE(right, floor) << height;
        EXPECT_EQ(taken, right) << height << ": a pedal mark taken for another";
    }
}

} // namespace
