/*
 * Checks how a chord's lyric is stored, styled, serialised and removed. The text lives in a table
 * of the stave and the chord record holds only an index into it, with 0 for no lyric. Adding or
 * removing one entry can therefore shift another chord's index, and several tests watch a second
 * chord for that. The tests work through cursors on a fresh stave, while the last one goes through
 * functions that take a score context and need a host lookup installed first.
 */
#include "support/stave_stream_fixture.h"
#include "store/chord_cursor.h"
#include "store/chord_lyrics.h"
#include "store/record_text.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

struct LyricStave : OneStave {
    // Reads the raw index from the record, past the cursor, so a test can tell a stored index from
    // the text it leads to.
    int lyricOf(int chord) { return reinterpret_cast<ChordRecord*>(writer.At(chord))->m_nLyric; }
};

// Installs a lookup that finds the host of the fixture's version.
struct HostLookup {
    // The lambda holds the stave by reference, so the stave must outlive this object. Declaring it
    // after the stave ensures that, as locals are destroyed in reverse order.
    explicit HostLookup(LyricStave& s)
        : previous(SetScoreHostLookup([&s](ScoreContext* context) -> IScoreHost* {
              return context == s.score.context ? &s.host : nullptr;
          }))
    {
    }
    ~HostLookup() { SetScoreHostLookup(previous); }
    ScoreHostLookup previous;
};

} // namespace

TEST(ChordLyrics, SettingALyricStoresItsIndexInTheChord)
{
    LyricStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    CChordCursor cursor(&s.host, 0, chord);
    EXPECT_EQ(cursor.SetLyric("la"), 4);
    EXPECT_EQ(s.lyricOf(chord), 4);
    EXPECT_STREQ(cursor.GetLyric(), "la");
    EXPECT_EQ(cursor.SetLyricAttr(1), 1);
    EXPECT_EQ(cursor.SetLyric("lo"), 4) << "same length: same index";
    CChordCursor other(&s.host, 0, s.writer.Chord(300, {StemPlan{}}));
    other.SetLyric("mi");
    // An entry takes its text length plus 5, so "la" takes 7. Removing it moves "mi" down from 11
    // to 4, and "long" is appended behind it at 4 + 7 = 11.
    const int longer = cursor.SetLyric("long");
    EXPECT_EQ(longer, 4 + 7) << "a new entry after the removal";
    EXPECT_EQ(cursor.GetLyricAttr(), 1) << "the style is kept";
    EXPECT_STREQ(other.GetLyric(), "mi");
}

// An empty table has length 4, which is why the first entry gets index 4 and why the length must
// return to 4 after a removal.
TEST(ChordLyrics, NullRemovesTheLyricAndChangesNothingWithoutOne)
{
    LyricStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    CChordCursor cursor(&s.host, 0, chord);
    EXPECT_EQ(cursor.SetLyric(nullptr), 0);
    EXPECT_EQ(s.stave()->m_nTextTableLength, 4);
    EXPECT_EQ(s.lyricOf(chord), 0);
    cursor.SetLyric("ah");
    EXPECT_EQ(cursor.SetLyric(nullptr), 0);
    EXPECT_EQ(s.lyricOf(chord), 0);
    EXPECT_EQ(s.stave()->m_nTextTableLength, 4);
}

TEST(ChordLyrics, StyleIndexes)
{
    LyricStave s;
    CChordCursor cursor(&s.host, 0, s.writer.Chord(100, {StemPlan{}}));
    const int count = s.host.GetTextStyles()->GetCount();
    // Getting the argument back is no proof that it was stored: the style still reads 0
    // afterwards.
    EXPECT_EQ(cursor.SetLyricAttr(2), 2) << "no lyric: the argument back";
    EXPECT_EQ(cursor.GetLyricAttr(), 0);
    EXPECT_EQ(cursor.GetLyricFont(), nullptr);
    cursor.SetLyric("ba");
    EXPECT_EQ(cursor.SetLyricAttr(1), 1);
    // The count is one past the last valid style index, so it is refused with 0.
    EXPECT_EQ(cursor.SetLyricAttr(count), 0);
    EXPECT_EQ(cursor.GetLyricAttr(), 1) << "the old style stays";
    EXPECT_EQ(cursor.GetLyricFont(), s.host.GetTextStyles()->GetAt(1));
}

TEST(ChordLyrics, TheSerialisedChordCarriesItsLyric)
{
    struct Row {
        const char* name;
        const char* lyric;
        int length;
    };
    // The length is the 24 bytes of the record, the text and a closing zero: 24 + 0 + 1 = 25 and
    // 24 + 2 + 1 = 27.
    const Row rows[] = {{"without lyric", nullptr, 25}, {"with \"la\"", "la", 27}};
    for (const Row& row : rows) {
        LyricStave s;
        CChordCursor cursor(&s.host, 0, s.writer.Chord(100, {StemPlan{}}));
        cursor.SetLyric(row.lyric);
        // A null buffer only asks for the length, which then sizes the real one.
        ASSERT_EQ(cursor.Serialize(nullptr), row.length) << row.name;
        // The filler is not zero, so the check of the last byte proves that the terminator was
        // written.
        std::vector<std::uint8_t> data(row.length, 0xEE);
        EXPECT_EQ(cursor.Serialize(data.data()), row.length) << row.name;
        EXPECT_EQ(std::memcmp(data.data(), cursor.GetObject(), 24), 0) << row.name;
        EXPECT_EQ(data.back(), 0) << row.name;
        if (row.lyric != nullptr) {
            EXPECT_EQ(std::memcmp(&data[24], row.lyric, 2), 0) << row.name;
        }
        EXPECT_EQ(cursor.GetSerializedSize(data.data(), data.size()), row.length) << row.name;
    }
}

// Deleting a chord used to leave its lyric in the table, and in every file
// written afterwards.
TEST(ChordLyrics, DeletingAChordRemovesItsLyric)
{
    LyricStave s;
    const int first = s.writer.Chord(100, {StemPlan{}});
    const int second = s.writer.Chord(200, {StemPlan{}});
    CChordCursor(&s.host, 0, first).SetLyric("gone");
    CChordCursor(&s.host, 0, second).SetLyric("kept");
    CChordCursor doomed(&s.host, 0, first);
    EXPECT_EQ(doomed.DeleteChord(), 1);
    EXPECT_EQ(s.stave()->m_nTextTableLength, 4 + 9);
    // The second chord has moved into the deleted one's offset, so first now addresses it and
    // second is stale. Its index falls by the 9 of "gone", from 13 to 4.
    EXPECT_EQ(s.lyricOf(first), 4) << "the other chord's index came down";
    EXPECT_STREQ(CChordCursor(&s.host, 0, first).GetLyric(), "kept");
}

TEST(ChordLyrics, EntryPointsByScoreVersion)
{
    LyricStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    const int grace = s.writer.Chord(200, {StemPlan{}}, true);
    CChordCursor(&s.host, 0, chord).SetLyric("\x04\x0etra");
    CChordCursor(&s.host, 0, grace).SetLyric("la");

    // Has to come before the lookup is installed, or it would find the host.
    EXPECT_EQ(GetChordLyricAt(s.score.context, 0, chord), nullptr) << "no lookup installed";
    HostLookup lookup(s);
    EXPECT_STREQ(GetChordLyricAt(s.score.context, 0, chord), "\x04\x0etra");
    EXPECT_EQ(GetChordLyricAt(s.score.context, 0, grace), nullptr) << "grace chords refused";
    EXPECT_EQ(GetChordLyricAt(s.score.context, 4, chord), nullptr);
    EXPECT_EQ(GetChordLyricAt(nullptr, 0, chord), nullptr);

    char* out = nullptr;
    // The result is a separate allocation, also handed out through the last argument, and the
    // caller frees it once. The two leading bytes that GetChordLyricAt returns are left out.
    char* text = GetChordLyricText(s.score.context, 0, chord, &out);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(out, text);
    EXPECT_STREQ(text, "tra") << "a hyphenated syllable: its text alone";
    std::free(text);

    CChordCursor(&s.host, 0, chord).SetLyric("\x04\x0d");
    // Cleared so that the pointer just freed cannot be taken for a new result.
    out = nullptr;
    EXPECT_EQ(GetChordLyricText(s.score.context, 0, chord, &out), nullptr) << "empty";
    EXPECT_EQ(out, nullptr);
}
