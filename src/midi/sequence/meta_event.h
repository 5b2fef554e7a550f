#pragma once
// CMetaEvent: the event of status 0xFF: names, texts and lyrics, tempo, time
// and key signatures, SMPTE offset, channel prefix, end of track and the
// others. It answers the timing questions of the song and the player's tempo
// and time-signature words, and holds several lyric syllables (separated by
// 0x19) in one event.

#include "midi/sequence/data_event.h"
#include "midi/sequence/midi_event.h"

#include <cstdint>

enum MidiMetaType : std::uint8_t {
    kMetaSequenceNumber = 0x00,
    kMetaText = 0x01,
    kMetaCopyright = 0x02,
    kMetaTrackName = 0x03,
    kMetaInstrumentName = 0x04,
    kMetaLyric = 0x05,
    kMetaLastText = 0x0F,
    kMetaChannelPrefix = 0x20,
    kMetaEndOfTrack = 0x2F,
    kMetaTempo = 0x51,
    kMetaSmpteOffset = 0x54,
    kMetaTimeSignature = 0x58,
    kMetaKeySignature = 0x59,
    kMetaSequencerSpecific = 0x7F,
};

inline constexpr std::uint8_t kSyllableSeparator = 0x19;
// A key signature holds at most seven sharps or flats.
inline constexpr int kMaxKeyAccidentals = 7;

class CMetaEvent : public CMidiCopyable<CMetaEvent, CMidiDataEvent>
{
public:
    CMetaEvent() : CMidiCopyable(0xFF) {}
    // Copies the data; when the heap block cannot be had the event is left
    // without data (length 0).
    CMetaEvent(std::uint8_t type, std::uint32_t length, const std::uint8_t* data);

    bool IsMetaType(int type) const override { return m_bType == type; }
    std::uint32_t GetPlayMessage(CMidiContext& ctx, int direction) const override;
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;
    bool IsEndOfTrack() const override { return m_bType == kMetaEndOfTrack; }

    // Tempo (four times the microseconds per quarter note), time signature
    // (numerator, denominator power) and key signature (key, minor).
    bool GetTimingValues(CMidiContext& ctx, std::int32_t* time, std::uint32_t* tempo,
                         int* numerator, int* denominatorPower, int* key,
                         bool* minor) const override;
    int IsStatus(CMidiContext& ctx) const override;
    int GetMetaClass() const override;
    bool IsHeaderMeta() const override;
    bool IsEndOfTrackMeta() const override { return m_bType == kMetaEndOfTrack; }
    bool IsTempoOrTimeSig() const override
    {
        return m_bType == kMetaTempo || m_bType == kMetaTimeSignature;
    }
    bool MatchesFilter(std::uint32_t mask) const override { return (mask >> kFilterMeta) & 1; }
    bool IsSameKind(const CMidiEvent& other) const override;
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;
    int GetParamCount() const override;

    // Syllable `n` (from 1) of a lyric: returns n with its start offset and
    // length when it exists, else the number of syllables with length 0.
    int Syllable(int n, std::uint32_t& start, std::uint32_t& length) const;

    std::uint8_t GetType() const { return m_bType; }
    std::uint8_t GetByte(std::uint32_t index) const { return m_Data.At(index); }
    std::uint8_t GetTempoPercentage() const { return m_bTempoPercentage; }
    void SetTempoPercentage(std::uint8_t percentage) { m_bTempoPercentage = percentage; }

    // The stored tempo (three bytes big-endian); 0 when the event holds no
    // tempo.
    std::uint32_t GetStoredTempo() const;
    // The tempo in effect for this event, in microseconds per quarter note:
    // the stored one (a stored 0 counts as the default), or, for a
    // tempo-controller marker of a bound document, the song's tempo at the
    // event's time scaled by the marker's percentage.
    std::uint32_t GetEffectiveTempo(CMidiContext& ctx) const;

private:
    // A time signature that another one at the same tick follows, while the
    // document is bound to a score (the score's own one stands after it).
    bool IsShadowedTimeSig(CMidiContext& ctx) const;

    std::uint8_t m_bType = 0;
    std::uint8_t m_bTempoPercentage = 0;
};
