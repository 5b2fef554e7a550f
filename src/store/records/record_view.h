#pragma once
// Typed views over a record's bytes in a stave's object stream.
//
// A view is the record's struct (chord_records.h, staff_records.h,
// mark_records.h, span_records.h) laid over the bytes where the record
// lies: the structs are packed, so a view needs no alignment, and reading a
// field reads exactly the bytes the layout table names. Code outside the
// record headers names a field through a view and never an offset.
//
// The caller guarantees that `bytes` is the start of a record of the viewed
// kind that lies whole in its stream; the header view fits every record.

#include "store/records/chord_records.h"
#include "store/records/mark_records.h"
#include "store/records/span_records.h"
#include "store/records/staff_records.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class Record> Record& RecordView(std::uint8_t* bytes)
{
    static_assert(alignof(Record) == 1 && std::is_trivially_copyable_v<Record>);
    return *reinterpret_cast<Record*>(bytes);
}

template <class Record> const Record& RecordView(const std::uint8_t* bytes)
{
    static_assert(alignof(Record) == 1 && std::is_trivially_copyable_v<Record>);
    return *reinterpret_cast<const Record*>(bytes);
}

// The eight bytes every record starts with: tag, size, flags, anchor offset.
inline PartRecordHeader& RecordHeaderOf(std::uint8_t* bytes)
{
    return RecordView<PartRecordHeader>(bytes);
}

inline const PartRecordHeader& RecordHeaderOf(const std::uint8_t* bytes)
{
    return RecordView<PartRecordHeader>(bytes);
}

// The size of the record at `bytes`, its own size byte; 0 marks the end of
// a stream that was never closed. A byte, as it lies, so that it compares
// with sizes of any type.
inline std::uint8_t RecordSizeOf(const std::uint8_t* bytes)
{
    return RecordHeaderOf(bytes).m_bSize;
}

// The record's tag as one value, its first character in the low byte (the
// form ObjTag gives), and the tag written back from that value.
inline std::uint32_t TagValueOf(const std::uint8_t* bytes)
{
    return TagValue(RecordHeaderOf(bytes).m_szTag);
}

inline void SetTagValue(std::uint8_t* bytes, std::uint32_t value)
{
    char* tag = RecordHeaderOf(bytes).m_szTag;
    for (int i = 0; i < 4; ++i)
        tag[i] = static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
}

// The last character of the record's tag: '~' and '^' mark parts, '-' the
// end of a pair.
inline char TagSuffixOf(const std::uint8_t* bytes)
{
    return RecordHeaderOf(bytes).m_szTag[3];
}

// Whether the record at `bytes` is a "~" or "^" part, which has no box.
inline bool IsPartRecord(const std::uint8_t* bytes)
{
    return IsPartTag(RecordHeaderOf(bytes).m_szTag);
}

// The views of the kinds most code reads, by the name of the kind.
inline ChordRecord& ChordView(std::uint8_t* bytes) // "vrte" and "grcn"
{
    return RecordView<ChordRecord>(bytes);
}
inline const ChordRecord& ChordView(const std::uint8_t* bytes)
{
    return RecordView<ChordRecord>(bytes);
}
inline StemRecord& StemView(std::uint8_t* bytes) // "stem"
{
    return RecordView<StemRecord>(bytes);
}
inline const StemRecord& StemView(const std::uint8_t* bytes)
{
    return RecordView<StemRecord>(bytes);
}
inline NoteRecord& NoteView(std::uint8_t* bytes) // "not~"
{
    return RecordView<NoteRecord>(bytes);
}
inline const NoteRecord& NoteView(const std::uint8_t* bytes)
{
    return RecordView<NoteRecord>(bytes);
}
inline ArpeggioRecord& ArpeggioView(std::uint8_t* bytes) // "arpg"
{
    return RecordView<ArpeggioRecord>(bytes);
}
inline const ArpeggioRecord& ArpeggioView(const std::uint8_t* bytes)
{
    return RecordView<ArpeggioRecord>(bytes);
}
inline ClefRecord& ClefView(std::uint8_t* bytes) // "clef"
{
    return RecordView<ClefRecord>(bytes);
}
inline const ClefRecord& ClefView(const std::uint8_t* bytes)
{
    return RecordView<ClefRecord>(bytes);
}
inline KeySignatureRecord& KeySignatureView(std::uint8_t* bytes) // "kysg"
{
    return RecordView<KeySignatureRecord>(bytes);
}
inline const KeySignatureRecord& KeySignatureView(const std::uint8_t* bytes)
{
    return RecordView<KeySignatureRecord>(bytes);
}
inline TimeSignatureRecord& TimeSignatureView(std::uint8_t* bytes) // "tmsg"
{
    return RecordView<TimeSignatureRecord>(bytes);
}
inline const TimeSignatureRecord& TimeSignatureView(const std::uint8_t* bytes)
{
    return RecordView<TimeSignatureRecord>(bytes);
}
inline BarlineRecord& BarlineView(std::uint8_t* bytes) // "barl"
{
    return RecordView<BarlineRecord>(bytes);
}
inline const BarlineRecord& BarlineView(const std::uint8_t* bytes)
{
    return RecordView<BarlineRecord>(bytes);
}
inline BeamRecord& BeamView(std::uint8_t* bytes) // "beam"
{
    return RecordView<BeamRecord>(bytes);
}
inline const BeamRecord& BeamView(const std::uint8_t* bytes)
{
    return RecordView<BeamRecord>(bytes);
}
inline BeamPartRecord& BeamPartView(std::uint8_t* bytes) // "bea~"
{
    return RecordView<BeamPartRecord>(bytes);
}
inline const BeamPartRecord& BeamPartView(const std::uint8_t* bytes)
{
    return RecordView<BeamPartRecord>(bytes);
}
inline TupletRecord& TupletView(std::uint8_t* bytes) // "tupl"
{
    return RecordView<TupletRecord>(bytes);
}
inline const TupletRecord& TupletView(const std::uint8_t* bytes)
{
    return RecordView<TupletRecord>(bytes);
}
inline TupletPartRecord& TupletPartView(std::uint8_t* bytes) // "tup~"
{
    return RecordView<TupletPartRecord>(bytes);
}
inline const TupletPartRecord& TupletPartView(const std::uint8_t* bytes)
{
    return RecordView<TupletPartRecord>(bytes);
}
inline CurveRecord& CurveView(std::uint8_t* bytes) // ties and slurs
{
    return RecordView<CurveRecord>(bytes);
}
inline const CurveRecord& CurveView(const std::uint8_t* bytes)
{
    return RecordView<CurveRecord>(bytes);
}
inline LineRecord& LineView(std::uint8_t* bytes) // trills and hairpins
{
    return RecordView<LineRecord>(bytes);
}
inline const LineRecord& LineView(const std::uint8_t* bytes)
{
    return RecordView<LineRecord>(bytes);
}
inline RepeatEndingRecord& RepeatEndingView(std::uint8_t* bytes) // repeat endings
{
    return RecordView<RepeatEndingRecord>(bytes);
}
inline const RepeatEndingRecord& RepeatEndingView(const std::uint8_t* bytes)
{
    return RecordView<RepeatEndingRecord>(bytes);
}
inline TextRecord& TextView(std::uint8_t* bytes) // "text"
{
    return RecordView<TextRecord>(bytes);
}
inline const TextRecord& TextView(const std::uint8_t* bytes)
{
    return RecordView<TextRecord>(bytes);
}
inline SmallMarkRecord& SmallMarkView(std::uint8_t* bytes) // "repe", "pedl", "fing", "bowg", "brth"
{
    return RecordView<SmallMarkRecord>(bytes);
}
inline const SmallMarkRecord& SmallMarkView(const std::uint8_t* bytes)
{
    return RecordView<SmallMarkRecord>(bytes);
}
inline PedalLineRecord& PedalLineView(std::uint8_t* bytes) // "pedd"
{
    return RecordView<PedalLineRecord>(bytes);
}
inline const PedalLineRecord& PedalLineView(const std::uint8_t* bytes)
{
    return RecordView<PedalLineRecord>(bytes);
}
inline PedalPartRecord& PedalPartView(std::uint8_t* bytes) // "ped^"
{
    return RecordView<PedalPartRecord>(bytes);
}
inline const PedalPartRecord& PedalPartView(const std::uint8_t* bytes)
{
    return RecordView<PedalPartRecord>(bytes);
}
inline ExtenderLineRecord& ExtenderLineView(
    std::uint8_t* bytes) // octave, sforzando, ritardando, accelerando and crescendo lines
{
    return RecordView<ExtenderLineRecord>(bytes);
}
inline const ExtenderLineRecord& ExtenderLineView(const std::uint8_t* bytes)
{
    return RecordView<ExtenderLineRecord>(bytes);
}
inline ExtenderPartRecord& ExtenderPartView(std::uint8_t* bytes) // their "^" parts
{
    return RecordView<ExtenderPartRecord>(bytes);
}
inline const ExtenderPartRecord& ExtenderPartView(const std::uint8_t* bytes)
{
    return RecordView<ExtenderPartRecord>(bytes);
}
inline DynamicRecord& DynamicView(std::uint8_t* bytes) // "dyns"
{
    return RecordView<DynamicRecord>(bytes);
}
inline const DynamicRecord& DynamicView(const std::uint8_t* bytes)
{
    return RecordView<DynamicRecord>(bytes);
}
inline TempoWordRecord& TempoWordView(std::uint8_t* bytes) // "temp"
{
    return RecordView<TempoWordRecord>(bytes);
}
inline const TempoWordRecord& TempoWordView(const std::uint8_t* bytes)
{
    return RecordView<TempoWordRecord>(bytes);
}
inline MetronomeRecord& MetronomeView(std::uint8_t* bytes) // "temk"
{
    return RecordView<MetronomeRecord>(bytes);
}
inline const MetronomeRecord& MetronomeView(const std::uint8_t* bytes)
{
    return RecordView<MetronomeRecord>(bytes);
}
inline LineGroupStartRecord& LineGroupStartView(std::uint8_t* bytes) // "pedd" and extender lines
{
    return RecordView<LineGroupStartRecord>(bytes);
}
inline const LineGroupStartRecord& LineGroupStartView(const std::uint8_t* bytes)
{
    return RecordView<LineGroupStartRecord>(bytes);
}
inline LineGroupPartRecord& LineGroupPartView(std::uint8_t* bytes) // their "^" parts
{
    return RecordView<LineGroupPartRecord>(bytes);
}
inline const LineGroupPartRecord& LineGroupPartView(const std::uint8_t* bytes)
{
    return RecordView<LineGroupPartRecord>(bytes);
}
inline ChordDiagramRecord& ChordDiagramView(std::uint8_t* bytes) // "guch"
{
    return RecordView<ChordDiagramRecord>(bytes);
}
inline const ChordDiagramRecord& ChordDiagramView(const std::uint8_t* bytes)
{
    return RecordView<ChordDiagramRecord>(bytes);
}

// The pairs (ties, slurs, trill lines, hairpins, repeat endings) all begin
// their body alike, so code that handles any pair reads it through LineView.
static_assert(offsetof(CurveRecord, m_wId) == offsetof(LineRecord, m_wId));
static_assert(offsetof(CurveRecord, m_bValue) == offsetof(LineRecord, m_bValue));
static_assert(offsetof(CurveRecord, m_bPlayback) == offsetof(LineRecord, m_bPlayback));
static_assert(offsetof(CurveRecord, m_nVoice) == offsetof(LineRecord, m_nVoice));
static_assert(offsetof(RepeatEndingRecord, m_bValue) == offsetof(LineRecord, m_bValue));

// The single-record marks and the clef keep their variant as the first byte
// of the body, so code that sets any of them writes it through SmallMarkView.
static_assert(offsetof(DynamicRecord, m_bMark) == offsetof(SmallMarkRecord, m_bValue));
static_assert(offsetof(TempoWordRecord, m_bWord) == offsetof(SmallMarkRecord, m_bValue));
static_assert(offsetof(ClefRecord, m_bClef) == offsetof(SmallMarkRecord, m_bValue));

// Pairs and "^" groups keep their id first in the body of their start and
// "-" end.
static_assert(offsetof(LineGroupStartRecord, m_wId) == offsetof(LineRecord, m_wId));

// Whether the record at `bytes` is the "-" end of a pair (a tie, slur,
// trill line, hairpin or repeat ending).
inline bool IsPairEndRecord(const std::uint8_t* bytes)
{
    return RecordHeaderOf(bytes).m_szTag[3] == '-';
}

// The MIDI handle a "barl", "sbeg" or "send" record keeps at the start of
// its body; a record linked to a measure mark keeps the mark's handle at the
// same place.
static_assert(offsetof(BarlineRecord, m_wMidiHandle) == offsetof(StaveEdgeRecord, m_wMidiHandle));
inline std::uint16_t& MidiHandleOf(std::uint8_t* bytes)
{
    return RecordView<StaveEdgeRecord>(bytes).m_wMidiHandle;
}
inline std::uint16_t MidiHandleOf(const std::uint8_t* bytes)
{
    return RecordView<StaveEdgeRecord>(bytes).m_wMidiHandle;
}
