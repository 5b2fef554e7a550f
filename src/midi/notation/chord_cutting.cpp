#include "midi/notation/note_streams.h"

#include <algorithm>
#include <limits>

namespace
{

// Which notes of a chord of `count` notes (highest first) a cut takes.
enum class CutRule { SingleVoice, Voices };

// Walks the chords of the stream (the notes of one start tick), cutting as
// `rule` says with `maxVoices` voices. A cut piece keeps the key, runs from
// the cut to the old end and follows the chord, so that the walk takes the
// pieces as the next chord.
void CutChords(CVoiceStream& stream, CutRule rule, int maxVoices)
{
    std::vector<CConvItem*> chord;
    CConvItem* before = nullptr; // the item before the chord
    CConvItem* first = stream.Head();
    while (first != nullptr) {
        // Notes of length 0 leave at the next pass over the stream; here
        // they would cut their chord at its start.
        if (first->IsNote() && first->GetLength() <= 0) {
            first = first->next;
            stream.TakeAfter(before);
            continue;
        }
        const int tick = first->GetStart();
        chord.clear();
        CConvItem* item = first;
        for (; item != nullptr && item->GetStart() == tick; item = item->next) {
            if (item->GetLength() > 0)
                chord.push_back(item);
        }
        CConvItem* last = item == nullptr ? stream.Tail() : nullptr;
        if (last == nullptr) {
            last = first;
            while (last->next != item)
                last = last->next;
        }
        int cut = std::numeric_limits<int>::max();
        for (CConvItem* note : chord)
            cut = std::min(cut, note->GetEnd());
        if (item != nullptr && item->GetStart() < cut)
            cut = item->GetStart();
        const int count = static_cast<int>(chord.size());
        std::vector<CConvItem*> toCut;
        if (rule == CutRule::SingleVoice) {
            if (count > 1 || (count == 1 && chord[0]->GetEnd() > cut)) {
                for (CConvItem* note : chord) {
                    if (note->GetEnd() > cut)
                        toCut.push_back(note);
                }
            }
        } else if (count > maxVoices || (count == maxVoices && chord.back()->GetEnd() > cut)) {
            int left = count;
            for (std::size_t i = 0; i < chord.size() && left >= maxVoices; ++i) {
                if (chord[i]->GetEnd() > cut) {
                    toCut.push_back(chord[i]);
                    --left;
                }
            }
        }
        CConvItem* tail = last;
        for (CConvItem* note : toCut) {
            auto piece = std::make_unique<CConvNote>(note->GetKey(), cut, note->GetEnd(), 0);
            note->end = cut;
            CConvItem* placed = piece.get();
            stream.InsertAfter(tail, std::move(piece));
            tail = placed;
        }
        before = last;
        first = last->next;
    }
}

} // namespace

void CutChordsSingleVoice(CVoiceStream& stream)
{
    CutChords(stream, CutRule::SingleVoice, 1);
}

void CutChordsForVoices(CVoiceStream& stream, int maxVoices)
{
    CutChords(stream, CutRule::Voices, std::max(1, maxVoices));
}
