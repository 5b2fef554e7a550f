// The cursor rules of the voice stream, which the conversion's steps lean
// on: where Append, Next, Unlink and InsertBeforeCursor leave the cursor and
// the item before it.

#include "midi/notation/voice_stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Plays short scripts of cursor moves on an empty voice stream and compares a one-line picture of
// the result with the expected text. The key of a note serves only as its label, so the picture
// can show which item is the cursor, the previous one and the tail. Each script gets a new stream,
// so no case depends on another. Two further tests check what the deleting calls return.
std::unique_ptr<CConvItem> N(int key, int start, int end)
{
    return std::make_unique<CConvNote>(key, start, end, 0);
}

// "keys | cursor key | previous key" with '-' for none.
std::string State(const CVoiceStream& s)
{
    // Reads the links from the head, so taking the picture leaves the cursor where the script put
    // it.
    std::string text;
    for (CConvItem* item = s.Head(); item != nullptr; item = item->next)
        text += std::to_string(item->GetKey()) + " ";
    auto key = [](CConvItem* item) { return item ? std::to_string(item->GetKey()) : "-"; };
    return text + "| " + key(s.Current()) + " | " + key(s.Previous()) + " | tail " + key(s.Tail());
}

// One script with its expected picture, which has to match State character by character, spaces
// included.
struct StreamCase {
    const char* name;
    std::function<void(CVoiceStream&)> steps;
    const char* state;
};

} // namespace

TEST(VoiceStream, CursorRules)
{
    const StreamCase cases[] = {
        {"append to empty: previous is the item", [](CVoiceStream& s) { s.Append(N(1, 0, 1)); },
         "1 | 1 | 1 | tail 1"},
        {"append: previous is the former tail",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 0, 1));
         },
         "1 2 | 2 | 1 | tail 2"},
        {"rewind: cursor and previous on the head",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 0, 1));
             s.Rewind();
         },
         "1 2 | 1 | 1 | tail 2"},
        {"next off the end: no cursor, previous the last",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Rewind();
             // Past the end there is no cursor, but previous still names the last item; an insert
             // made from here goes behind it, as the next case shows.
             s.Next();
         },
         "1 | - | 1 | tail 1"},
        {"insert without a cursor appends",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Rewind();
             s.Next();
             s.InsertBeforeCursor(N(2, 0, 1));
         },
         "1 2 | 2 | 1 | tail 2"},
        {"insert at the head",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Rewind();
             // The cursor moves to the new item, but previous still names 1, which now comes after
             // it. Previous is therefore not always the item in front of the cursor.
             s.InsertBeforeCursor(N(2, 0, 1));
         },
         "2 1 | 2 | 1 | tail 1"},
        {"insert in the middle",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(3, 0, 1));
             s.Rewind();
             s.Next();
             // The cursor is on 3 and previous on 1; the new item is linked between them and
             // becomes the cursor.
             s.InsertBeforeCursor(N(2, 0, 1));
         },
         "1 2 3 | 2 | 1 | tail 3"},
        {"next drops a note of length 0 that has a successor",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 5, 5));
             s.Append(N(3, 0, 1));
             s.Rewind();
             s.Next();
             // The first Next stops on the empty note; this one moves on to 3 and takes the note
             // out of the stream. Previous stays on 1, since 2 no longer exists.
             s.Next();
         },
         "1 3 | 3 | 1 | tail 3"},
        {"next keeps a last note of length 0",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 5, 5));
             s.Rewind();
             s.Next();
             // Nothing follows the empty note, so it stays in the stream and becomes previous.
             s.Next();
         },
         "1 2 | - | 2 | tail 2"},
        {"unlink the head: cursor on the next, previous cleared",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 0, 1));
             s.Rewind();
             s.Unlink();
         },
         "2 | 2 | - | tail 2"},
        {"unlink the tail: cursor back on previous, previous cleared",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 0, 1));
             // After two appends the cursor is on the tail, so it has nowhere to go but back.
             s.Unlink();
         },
         "1 | 1 | - | tail 1"},
        {"unlink the only item empties the stream",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Rewind();
             s.Unlink();
         },
         "| - | - | tail -"},
        {"unlink in the middle: cursor on the next",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 0, 1));
             s.Append(N(3, 0, 1));
             s.Rewind();
             s.Next();
             // Here previous survives, unlike at the head or the tail, because 1 is still directly
             // before the new cursor.
             s.Unlink();
         },
         "1 3 | 3 | 1 | tail 3"},
        {"insert refused when previous is not before the cursor",
         [](CVoiceStream& s) {
             s.Append(N(1, 0, 1));
             s.Append(N(2, 0, 1));
             s.Append(N(3, 0, 1));
             s.Unlink(); // cursor back on 2, previous cleared
             // The cursor is on 2, which is not the head, and previous is empty, so there is no
             // item to link the new one behind. The stream must come out unchanged.
             EXPECT_FALSE(s.InsertBeforeCursor(N(9, 0, 1)));
         },
         "1 2 | 2 | - | tail 2"},
    };
    for (const StreamCase& c : cases) {
        CVoiceStream stream;
        c.steps(stream);
        EXPECT_EQ(State(stream), c.state) << c.name;
    }
}

TEST(VoiceStream, DeleteAllCountsAndEmpties)
{
    CVoiceStream stream;
    for (int i = 0; i < 5; ++i)
        stream.Append(N(i + 1, 0, 1));
    // The result is the number of items deleted.
    EXPECT_EQ(stream.DeleteAll(), 5);
    EXPECT_TRUE(stream.IsEmpty());
    EXPECT_FALSE(stream.Rewind());
}

TEST(VoiceStream, DeleteAtCursorReportsWhatRemains)
{
    CVoiceStream stream;
    stream.Append(N(1, 0, 1));
    stream.Rewind();
    // The result tells whether any item is left, not whether one was deleted.
    EXPECT_FALSE(stream.DeleteAtCursor()); // the head, and nothing left
    stream.Append(N(1, 0, 1));
    stream.Append(N(2, 0, 1));
    // The cursor is on 2 after the appends. Deleting it moves the cursor as Unlink does at the
    // tail: back to 1, with previous cleared.
    EXPECT_TRUE(stream.DeleteAtCursor()); // not the head
    EXPECT_EQ(State(stream), "1 | 1 | - | tail 1");
}
