/*
 * Reads, writes and interprets events of status 0xFF: a type byte and a block of data whose
 * meaning depends on that type. ReadBody fills both from the file, and the other methods answer
 * from them, mostly by branching on the type first. Tempo takes one path: the three stored bytes
 * go through GetEffectiveTempo, which may put the song's own tempo in their place, and the result
 * feeds the measure table, the player's word, the written file and the displayed parameter. While
 * the context is bound, a time signature followed by another at its tick is left out of the file
 * and reported as no status by IsStatus.
 */
#include "midi/sequence/meta_event.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/midi_track.h"

namespace
{

bool isText(std::uint8_t type)
{
    return type >= kMetaText && type <= kMetaLastText;
}

} // namespace

CMetaEvent::CMetaEvent(std::uint8_t type, std::uint32_t length, const std::uint8_t* data)
    : CMidiCopyable(0xFF), m_bType(type)
{
    if (data != nullptr)
        m_Data.Assign(data, length);
    else
        m_Data.Prepare(length);
}

bool CMetaEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    if ((statusWord & 0xFF) != 0xFF)
        return false;
    try {
        ReadMidiBytes(file, &m_bType, 1);
        const std::uint32_t length = ReadVarLen(file);
        // The end of track's delta is the silence after the last event: the
        // length of the track, which other programs keep and write.
        if (!CMidiEvent::ReadBody(file, statusWord, delta) || !ReadData(file, length))
            return false;
    } catch (const CmmioError&) {
        return false;
    }
    if (m_bType == kMetaLyric) {
        std::uint32_t length = m_Data.Length();
        // Trailing zero bytes are dropped from a lyric, so "la" followed by two zeros shrinks from
        // length 4 to 2. The test for 0 comes first because length is unsigned and length - 1
        // would wrap.
        while (length != 0 && m_Data.At(length - 1) == 0)
            --length;
        m_Data.Truncate(length);
    }
    return true;
}

int CMetaEvent::Syllable(int n, std::uint32_t& start, std::uint32_t& length) const
{
    const std::uint32_t total = m_Data.Length();
    int index = 1;
    std::uint32_t begin = 0;
    // The loop runs one step past the data so that the end closes the last syllable just as a
    // separator does. For "la", 0x19, "le" (5 bytes), n = 2 gives start 3 and length 2, while n =
    // 3 returns 2 with length 0 and leaves start untouched. Empty data counts as one syllable of
    // length 0.
    for (std::uint32_t i = 0; i <= total; ++i) {
        if (i < total && m_Data.At(i) != kSyllableSeparator)
            continue;
        if (index == n) {
            start = begin;
            length = i - begin;
            return n;
        }
        ++index;
        begin = i + 1;
    }
    length = 0;
    return index - 1;
}

bool CMetaEvent::IsShadowedTimeSig(CMidiContext& ctx) const
{
    if (m_bType != kMetaTimeSignature || !ctx.IsBound())
        return false;
    const CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track))
        return false;
    const std::int32_t t = GetAbsoluteTime();
    // The scan begins behind this event and stops at the first different tick, so of several time
    // signatures at one tick only the last is not shadowed.
    std::uint16_t h = track->GetEvents().GetNext(m_wHandle);
    while (const auto* next = static_cast<const CMidiEvent*>(track->GetEvents().Step(h, true))) {
        if (next->GetAbsoluteTime() != t)
            break;
        if (next->IsSameKind(*this))
            return true;
    }
    return false;
}

bool CMetaEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                           std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    // The track writer ends every track itself.
    if (m_bType == kMetaEndOfTrack)
        return true;
    // Skipped events return true before the base class writes anything, so lastTime and lastStatus
    // stay as the previous written event left them.
    if (IsShadowedTimeSig(ctx))
        return true;

    const std::uint8_t* data = m_Data.Block();
    std::uint32_t length = m_Data.Length();
    std::uint8_t tempoBytes[3];
    if (m_bType == kMetaLyric) {
        std::uint32_t start = 0;
        std::uint32_t syllable = 0;
        // A verse this lyric lacks, or holds only as an empty syllable, is not an error: nothing
        // is written for it.
        if (Syllable(verse, start, syllable) != verse || syllable == 0)
            return true;
        data += start;
        length = syllable;
        // A lone underscore keeps its event in the file, but with no text.
        if (length == 1 && data[0] == '_')
            length = 0;
    } else if (m_bType == kMetaTempo && ctx.IsBound()) {
        // The stored bytes may be a controller marker below 4 instead of a real tempo, so the
        // effective value is written. 500000 is 0x07A120 and becomes the bytes 07 A1 20.
        const std::uint32_t tempo = GetEffectiveTempo(ctx);
        tempoBytes[0] = static_cast<std::uint8_t>(tempo >> 16);
        tempoBytes[1] = static_cast<std::uint8_t>(tempo >> 8);
        tempoBytes[2] = static_cast<std::uint8_t>(tempo);
        data = tempoBytes;
        length = 3;
    }
    if (!CMidiEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse))
        return false;
    try {
        WriteMidiByte(file, m_bType);
        WriteVarLen(file, length);
        if (length != 0)
            WriteMidiBytes(file, data, length);
    } catch (const CmmioError&) {
        return false;
    }
    return length == m_Data.Length();
}

std::uint32_t CMetaEvent::GetStoredTempo() const
{
    if (m_bType != kMetaTempo || m_Data.Length() < 3)
        return 0;
    return std::uint32_t{m_Data.At(0)} << 16 | std::uint32_t{m_Data.At(1)} << 8 | m_Data.At(2);
}

std::uint32_t CMetaEvent::GetEffectiveTempo(CMidiContext& ctx) const
{
    std::uint32_t tempo = GetStoredTempo();
    // Values below 4 mark the tempo controller's points: the song's own tempo
    // applies there, scaled by the point's percentage for the value 2.
    if (ctx.IsBound() && GetBar() == -1 && tempo < 4) {
        // GetTempoAt receives tempo by reference, so the marker value is kept aside for the test
        // after it.
        const std::uint32_t stored = tempo;
        ctx.GetSequence().GetTempoAt(ctx, tempo, GetAbsoluteTime());
        // With the song at 500000 microseconds a percentage of 200 gives 250000: a higher
        // percentage means a shorter quarter note. A percentage of 0 leaves the tempo unscaled and
        // avoids a division by zero.
        if (stored == 2 && m_bTempoPercentage != 0)
            tempo = static_cast<std::uint32_t>(std::uint64_t{tempo} * 100 / m_bTempoPercentage);
    }
    // A tempo of 0 would divide by zero wherever a tempo becomes time.
    if (tempo == 0)
        tempo = CMidiContext::kDefaultTempo;
    return tempo & 0xFFFFFF;
}

bool CMetaEvent::GetTimingValues(CMidiContext& ctx, std::int32_t* time, std::uint32_t* tempo,
                                 int* numerator, int* denominatorPower, int* key, bool* minor) const
{
    // Only the outputs belonging to the event's type are set, and a null pointer skips its value.
    // BuildMeasureTable relies on this: it presets 0, -1 and INT_MIN and takes over only what has
    // changed.
    switch (m_bType) {
    case kMetaTempo:
        if (m_Data.Length() < 3)
            return false;
        // Four quarters make the whole note that CMeasureTable::SetRow expects: 500000 becomes
        // 2000000.
        if (tempo != nullptr)
            *tempo = GetEffectiveTempo(ctx) * 4;
        break;
    case kMetaTimeSignature:
        if (m_Data.Length() < 2)
            return false;
        if (numerator != nullptr)
            *numerator = m_Data.At(0);
        if (denominatorPower != nullptr)
            *denominatorPower = m_Data.At(1);
        break;
    case kMetaKeySignature:
        if (m_Data.Length() < 2)
            return false;
        if (key != nullptr)
            *key = static_cast<std::int8_t>(m_Data.At(0));
        if (minor != nullptr)
            *minor = m_Data.At(1) != 0;
        break;
    default:
        return false;
    }
    if (time != nullptr)
        *time = GetAbsoluteTime();
    return true;
}

std::uint32_t CMetaEvent::GetPlayMessage(CMidiContext& ctx, int /*direction*/) const
{
    switch (m_bType) {
    case kMetaTempo:
        if (m_Data.Length() < 3)
            return 0;
        // The tempo fills the low 24 bits; the mask in GetEffectiveTempo keeps it out of the top
        // byte, which tells the words apart.
        return 0x89000000u | GetEffectiveTempo(ctx);
    case kMetaTimeSignature:
        // Data bytes 0, 1 and 3 are packed and byte 2 is left out: 4, 2, 24, 8 gives 0x93040208.
        return 0x93000000u | std::uint32_t{m_Data.At(0)} << 16 | std::uint32_t{m_Data.At(1)} << 8 |
               m_Data.At(3);
    case kMetaLyric:
        return 0x9F000000u;
    default:
        return 0;
    }
}

int CMetaEvent::IsStatus(CMidiContext& ctx) const
{
    return IsShadowedTimeSig(ctx) ? 0 : 1;
}

int CMetaEvent::GetMetaClass() const
{
    switch (m_bType) {
    case kMetaSequenceNumber:
        return 1;
    case kMetaCopyright:
        return 2;
    case kMetaTrackName:
        return 3;
    case kMetaEndOfTrack:
        return 4;
    case kMetaSmpteOffset:
        return 5;
    default:
        return 0;
    }
}

bool CMetaEvent::IsHeaderMeta() const
{
    // These are the types GetMetaClass numbers, except end of track.
    return m_bType == kMetaSequenceNumber || m_bType == kMetaCopyright ||
           m_bType == kMetaTrackName || m_bType == kMetaSmpteOffset;
}

bool CMetaEvent::IsSameKind(const CMidiEvent& other) const
{
    const auto* meta = dynamic_cast<const CMetaEvent*>(&other);
    if (meta == nullptr || other.GetStatus() != 0xFF || meta->m_bType != m_bType)
        return false;
    if (m_bType != kMetaTempo)
        return true;
    // Tempo-controller markers (bar -1) replace only markers that share a
    // bit of their stored value; real tempos replace real tempos.
    const int bar = GetBar();
    const int otherBar = meta->GetBar();
    // A tempo at bar 0 on either side matches any other tempo, marker or not.
    if (bar == 0 || otherBar == 0)
        return true;
    if (bar != -1)
        return otherBar != -1;
    // Stored values 2 and 3 share a bit and match; 1 and 2 do not.
    return otherBar == -1 && (m_Data.At(2) & meta->m_Data.At(2) & 0x03) != 0;
}

int CMetaEvent::GetParamCount() const
{
    if (m_bType == kMetaLyric)
        return 8;
    if (isText(m_bType) || m_bType == kMetaTempo)
        return 5;
    return static_cast<int>(m_Data.Length()) + 4;
}

std::int32_t CMetaEvent::GetParam(CMidiContext& ctx, int column) const
{
    if (column < kParamData2)
        return kNoParam;
    // Lyrics are answered before the length test, so even an empty one shows as text.
    if (m_bType == kMetaLyric)
        return column <= 9 ? kTextParam : kNoParam;
    const std::uint32_t length = m_Data.Length();
    if (column == kParamData2) {
        if (length == 0)
            return kNoParam;
        if (isText(m_bType))
            return kTextParam;
        if (m_bType == kMetaTempo) {
            if (length != 3)
                return kNoParam;
            const std::uint32_t q = GetEffectiveTempo(ctx);
            // Adding half of q rounds beats per minute to the nearest: q = 700000 is 85.7 and
            // gives 86.
            return static_cast<std::int32_t>((q / 2 + 60000000u) / q);
        }
        // The key byte is signed: 0xFD reads as -3, three flats.
        if (m_bType == kMetaKeySignature)
            return static_cast<std::int8_t>(m_Data.At(0));
        return m_Data.At(0);
    }
    const std::uint32_t index = static_cast<std::uint32_t>(column - kParamData2);
    // The column count hides bytes as well: a tempo reports 5 columns, so its raw bytes do not
    // appear from column 5 on.
    if (column <= 9 && column < GetParamCount() && index < length)
        return m_Data.At(index);
    return kNoParam;
}
