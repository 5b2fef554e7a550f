#pragma once
// A stave stream written record by record for the measure conversion's
// tests and benchmarks: "sbeg", chords of stems and notes, marks and
// barlines, "send", and the zero size that ends a stream. Offsets stay valid
// while it grows; pointers do not.

#include "store/records/record_view.h"
#include "store/vov_object.h"

#include <cstdint>
#include <vector>

// One stem of a chord: note value code, dots, staff positions of its notes
// (none: a rest), direction (kStemUp, kStemDown or 0), an explicit voice
// (-1: none) and its box's top and bottom.
struct StemSpec {
    std::uint8_t value = 4;
    std::uint8_t dots = 0;
    std::vector<int> notes{130};
    std::uint8_t direction = kStemUp;
    int voice = -1;
    std::int16_t top = 0;
    std::int16_t bottom = 30;
    std::uint8_t beams = 0; // byte 20; non-zero also sets the beamed bit
};

class MeasureStream
{
public:
    MeasureStream() { Add(OT_SBEG); }

    // Appends a zeroed record of the kind; its offset.
    std::int32_t Add(int type)
    {
        const auto at = static_cast<std::int32_t>(m_aBytes.size());
        m_aBytes.resize(m_aBytes.size() + g_VovObjTypes[type].m_bSize, 0);
        StampObjectType(m_aBytes.data() + at, type);
        return at;
    }
    std::uint8_t* At(std::int32_t offset) { return m_aBytes.data() + offset; }

    std::int32_t Barline() { return Add(OT_BARL); }
    // A chord of the stems; its offset. The offsets of its stems follow in
    // `stems` when given.
    std::int32_t Chord(const std::vector<StemSpec>& specs, bool grace = false,
                       std::vector<std::int32_t>* stems = nullptr)
    {
        const std::int32_t chord = Add(grace ? OT_GRCN : OT_VRTE);
        ChordView(At(chord)).m_bStems = static_cast<std::uint8_t>(specs.size());
        for (const StemSpec& spec : specs) {
            const std::int32_t at = Stem(spec);
            if (stems != nullptr)
                stems->push_back(at);
        }
        return chord;
    }
    std::int32_t Stem(const StemSpec& spec)
    {
        const std::int32_t at = Add(OT_STEM);
        StemRecord& stem = StemView(At(at));
        stem.m_bValue = spec.value;
        stem.m_bDots = spec.dots;
        stem.m_bShape = static_cast<std::uint8_t>(spec.direction | (spec.notes.size() << 4) |
                                                  (spec.beams != 0 ? kStemBeamed : 0));
        stem.m_bVoice = static_cast<std::uint8_t>(spec.voice >= 0 ? 0x40 | spec.voice : 0);
        stem.m_bBeams = spec.beams;
        stem.m_Header.m_rcBox = {0, spec.top, 10, spec.bottom};
        for (int position : spec.notes) {
            const std::int32_t note = Add(OT_NOTE);
            NoteView(At(note)).m_bPosition = static_cast<std::uint8_t>(position);
            NoteView(At(note)).m_bVelocity = 80;
        }
        return at;
    }
    // Closes the stave: "send" and the zero size after it.
    std::uint8_t* Close()
    {
        Add(OT_SEND);
        m_aBytes.resize(m_aBytes.size() + 8, 0);
        return m_aBytes.data();
    }
    std::uint8_t* Data() { return m_aBytes.data(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(m_aBytes.size()); }

private:
    std::vector<std::uint8_t> m_aBytes;
};
