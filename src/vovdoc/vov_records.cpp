/*
 * Converts the bodies of object records between their packed form in a score file and a fixed byte
 * layout in memory. One template, fields(), lists each kind's fields in file order, and the
 * accessor handed to it decides the direction: FieldReader fills the record from a source,
 * FieldWriter puts it on the file. Version tests inside fields() choose which bytes an older file
 * holds and which values are filled in for it, so later code sees one layout. Reading runs either
 * straight from the file or over bytes already in memory, where an incomplete body is reported to
 * the caller. ConvertOldCurve is a separate step on a record already read, since it works on the
 * points that fields() stored.
 */
#include "vov_records.h"

#include "geometry/bezier_curve.h"
#include "platform/vov_document_tables.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"
#include "vovdoc/vov_field_sources.h"
#include "vovdoc/vov_format.h"

#include <cstring>

namespace
{

constexpr std::uint16_t kNoLink = 0xFFFF; // -1: no partner recorded

// Field access for reading: each call takes the next field from `in`, the
// file or the bytes ahead of its position (vov_field_sources.h).
template <class Source> struct FieldReader {
    // Held by reference, so the position the fields advance is the caller's own. Offsets into `r`
    // count from the start of the record with its header, which is why bodies begin at 8 or 16 and
    // not at 0.
    Source& in;
    std::uint8_t* r;
    static constexpr bool kReading = true;

    void b(int at) { r[at] = in.Byte("record field"); }
    void w(int at)
    {
        const std::uint16_t v = in.Word("record field");
        std::memcpy(r + at, &v, 2);
    }
    // memcpy because offsets need not be aligned: d(18) stores four bytes at an address that is no
    // multiple of four from the record's start.
    void d(int at)
    {
        const std::uint32_t v = in.DWord("record field");
        std::memcpy(r + at, &v, 4);
    }
    // A word field that the file holds as one byte.
    void wb(int at) { setw(at, in.Byte("record field")); }
    void skip(int count) { in.Skip(static_cast<std::size_t>(count), "record field"); }
    void s(int at, int capacity)
    {
        in.String(reinterpret_cast<char*>(r + at), capacity, "record string");
    }
    // The set calls take nothing from `in`. They fill fields that the file does not hold, or
    // replace one just read, without moving the position.
    void setb(int at, std::uint8_t v) { r[at] = v; }
    void setw(int at, std::uint16_t v) { std::memcpy(r + at, &v, 2); }
    std::uint8_t getb(int at) const { return r[at]; }
    std::uint16_t getw(int at) const
    {
        std::uint16_t v;
        std::memcpy(&v, r + at, 2);
        return v;
    }
};

// Field access for writing: each call puts the field on the file.
struct FieldWriter {
    CVovFile& file;
    const std::uint8_t* r;
    static constexpr bool kReading = false;

    void b(int at) { file.WriteByte(r[at]); }
    void w(int at) { file.WriteWord(getw(at)); }
    void d(int at)
    {
        std::uint32_t v;
        std::memcpy(&v, r + at, 4);
        file.WriteDWord(v);
    }
    // Only the low byte reaches the file: a word of 0x0103 is written as 0x03.
    void wb(int at) { file.WriteByte(static_cast<std::uint8_t>(getw(at))); }
    // Zeros stand in for the discarded bytes, so the body keeps the length that the reader skips
    // over.
    void skip(int count)
    {
        for (int i = 0; i < count; ++i)
            file.WriteByte(0);
    }
    void s(int at, int capacity)
    {
        WriteStringField(file, reinterpret_cast<const char*>(r + at), capacity);
    }
    // Empty on purpose: the record being written is const and already holds its values. fields()
    // can therefore fill in defaults unconditionally, and on writing they cost no bytes and change
    // nothing.
    void setb(int, std::uint8_t) {}
    void setw(int, std::uint16_t) {}
    std::uint8_t getb(int at) const { return r[at]; }
    std::uint16_t getw(int at) const
    {
        std::uint16_t v;
        std::memcpy(&v, r + at, 2);
        return v;
    }
};

// The number goes to the defaults table unchanged. Where setw stores a D() value, the byte is
// widened and the high byte of the word becomes zero.
std::uint8_t D(int n)
{
    return VovDefaultByte(n);
}
std::uint16_t DW(int n)
{
    return VovDefaultWord(n);
}

// Slurs and ties share their curve: start, two inner points, end, then the
// two words after it.
template <class Io> void curveFields(Io& io)
{
    // The loop covers eight words, 22 to 36, which are four x/y pairs. ConvertOldCurve relies on
    // this: the pairs at 30/32 and 34/36 are its points 2 and 3.
    io.w(16);
    io.b(18);
    for (int at = 22; at <= 36; at += 2)
        io.w(at);
    io.w(38);
    io.w(40);
}

// The parts of the line symbols: w8 w10 w12, a discarded byte before 278,
// w14 from 284.
template <class Io> void linePartStart(Io& io, int v)
{
    io.w(8);
    io.w(10);
    io.w(12);
    // The two tests leave a gap: version 270 takes 7 bytes here, 280 takes 6 and 284 takes 8.
    // Below 284 word 14 keeps the zero the record came with.
    if (v < 278)
        io.skip(1);
    if (v >= 284)
        io.w(14);
}

// Words 20 of the line symbols: one byte before 278.
// A partner word, stored from version 291 on; older files record none.
template <class Io> void partnerWord(Io& io, int v, int at)
{
    if (v >= 291)
        io.w(at);
    else
        io.setw(at, kNoLink);
}

template <class Io> void lineWord20(Io& io, int v)
{
    if (v < 278)
        io.wb(20);
    else
        io.w(20);
}

// The order of the io calls is the file format, so it must not be tidied into offset order;
// several kinds store a later offset first. A new stored field needs a version test and a value
// for older files, because one byte too many or too few shifts everything read after it. Get calls
// must follow the call that loads their field.
template <class Io> void fields(Io& io, int type, int v, bool oldPedalPart)
{
    switch (type) {
    case OT_SBEG:
    case OT_SEND:
    case OT_STDR:
        return;
    case OT_BOWG:
    case OT_BRTH:
    case OT_PEDL:
    case OT_FING:
        io.b(16);
        return;
    case OT_CLEF:
    case OT_REPE:
        io.b(16);
        io.b(17);
        return;
    case OT_DYNS:
        io.b(16);
        io.b(17);
        // Byte 17 is still taken from older files to keep the position right, then replaced by the
        // velocity derived from byte 16.
        if (v < 290)
            io.setb(17, static_cast<std::uint8_t>(GetDynamicsVelocity(io.getb(16))));
        return;
    case OT_VRTE:
    case OT_GRCN:
        io.d(18);
        io.b(16);
        io.b(17);
        if (v >= 266)
            io.w(22);
        return;
    case OT_STEM:
        for (int at = 16; at <= 21; ++at)
            io.b(at);
        if (v <= 272) {
            const std::uint8_t x = [&] {
                io.b(22);
                return io.getb(22);
            }();
            // One stored byte carries two fields, each ending up in the top two bits of its own
            // byte. With x = 0xB0, byte 22 becomes 0x80, and 0xB0 << 2 = 0x2C0 is cut to 0xC0 for
            // byte 23.
            io.setb(22, x & 0xC0);
            io.setb(23, static_cast<std::uint8_t>((x & 0xF0) << 2));
            io.b(26);
            io.b(25);
        } else if (v <= 288) {
            for (int at = 22; at <= 26; ++at)
                io.b(at);
            io.b(29);
        } else {
            for (int at = 22; at <= 28; ++at)
                io.b(at);
            io.b(30);
            io.b(29);
        }
        if (v >= 293)
            io.b(31);
        if (v >= 296) {
            for (int at = 32; at <= 35; ++at)
                io.b(at);
        } else {
            // Bytes 32 to 35 take the defaults 104 to 107, one each.
            for (int at = 32; at <= 35; ++at)
                io.setb(at, D(104 + at - 32));
        }
        return;
    case OT_NOTE:
        for (int at = 8; at <= 12; ++at)
            io.b(at);
        if (v < 290)
            io.wb(16);
        else
            io.w(16);
        if (v >= 274) {
            io.b(14);
            io.b(15);
        } else {
            io.setb(14, 85);
            io.setb(15, 0);
        }
        // Byte 13 is not in the file in any version; it starts as a copy of byte 14, so it must
        // come after both branches above.
        io.setb(13, io.getb(14));
        return;
    case OT_TMSG:
        io.w(16);
        io.b(18);
        io.b(19);
        return;
    case OT_KYSG:
        io.w(16);
        for (int at = 18; at <= 22; ++at)
            io.b(at);
        return;
    case OT_BARL:
        io.w(18);
        io.w(20);
        for (int at = 22; at <= 25; ++at)
            io.b(at);
        return;
    case OT_TEMK:
        io.w(16);
        io.w(18);
        return;
    case OT_TEMP:
        io.b(16);
        io.b(17);
        // The tempo is stored from 290 on and looked up from byte 16 before that. The lookup
        // writes through io.r, which is const in FieldWriter, so it has to be compiled for reading
        // only.
        if (v >= 290) {
            io.d(18);
        } else if constexpr (Io::kReading) {
            const std::uint32_t bpm = static_cast<std::uint32_t>(GetTempoMarkBpm(io.getb(16)));
            std::memcpy(io.r + 18, &bpm, 4);
        }
        return;
    case OT_ARPG:
        io.w(16);
        io.b(18);
        io.b(19);
        io.b(20);
        if (v >= 299)
            io.b(22);
        else
            io.setb(22, D(109));
        return;
    case OT_BEAM:
        io.w(16);
        io.b(18);
        io.b(19);
        if (v >= 280) {
            io.w(20);
            io.w(22);
        }
        return;
    case OT_BEAM_PART:
        io.w(8);
        io.b(10);
        io.b(11);
        return;
    case OT_TUPL:
        io.w(16);
        io.b(18);
        io.b(19);
        if (v >= 280) {
            io.w(20);
            io.w(22);
        }
        for (int at = 24; at <= 29; ++at)
            io.b(at);
        return;
    case OT_TUPL_PART:
        io.w(8);
        for (int at = 10; at <= 15; ++at)
            io.b(at);
        return;
    case OT_SLUR:
    case OT_SLUR_END:
        curveFields(io);
        partnerWord(io, v, 20);
        if (v >= 295)
            io.b(19);
        else
            io.setb(19, D(99));
        return;
    case OT_TIEB:
    case OT_TIE_END:
        curveFields(io);
        // partnerWord does not fit here, as it starts at 291. In a version 292 file it would take
        // two bytes that belong to whatever follows the tie.
        if (v >= 294)
            io.w(20);
        else
            io.setw(20, kNoLink);
        return;
    case OT_TRIL:
        io.w(16);
        io.b(18);
        if (v >= 292)
            io.b(19);
        else
            io.setb(19, D(98));
        partnerWord(io, v, 20);
        return;
    case OT_TRIL_END:
        io.w(16);
        io.b(18);
        partnerWord(io, v, 20);
        return;
    case OT_DYNA:
    case OT_DYNA_END: {
        io.w(16);
        io.b(18);
        if (v >= 290) {
            io.b(19);
        } else {
            // Bit 0 of byte 18 picks the default, and the pairs differ by kind: when set, 49 for
            // OT_DYNA and 50 for OT_DYNA_END; when clear, 52 and 51.
            const bool first = (io.getb(18) & 1) != 0;
            if (type == OT_DYNA)
                io.setb(19, first ? D(49) : D(52));
            else
                io.setb(19, first ? D(50) : D(51));
        }
        partnerWord(io, v, 20);
        return;
    }
    case OT_REPT:
    case OT_REPT_END:
        io.w(16);
        io.b(18);
        return;
    case OT_SFZD:
        io.w(16);
        io.w(18);
        lineWord20(io, v);
        // Words 22 and 24 have no place in the file for this kind and get fixed values on reading.
        io.setw(22, 0);
        io.setw(24, kNoLink);
        return;
    case OT_ALL8:
        io.w(16);
        io.w(18);
        lineWord20(io, v);
        partnerWord(io, v, 24);
        return;
    case OT_CRES:
        io.w(16);
        io.w(18);
        lineWord20(io, v);
        if (v >= 290)
            io.w(22);
        else
            io.setw(22, (io.getw(20) & 1) != 0 ? D(53) : D(56));
        partnerWord(io, v, 24);
        return;
    case OT_ACCT:
        io.w(16);
        io.w(18);
        lineWord20(io, v);
        if (v >= 290)
            io.w(22);
        else
            io.setw(22, io.getw(20) == 8 ? DW(94) : DW(90));
        io.setw(24, kNoLink);
        return;
    case OT_RITT:
        io.w(16);
        io.w(18);
        lineWord20(io, v);
        if (v >= 297)
            io.w(22);
        else
            io.setw(22, DW(100));
        io.setw(24, kNoLink);
        return;
    case OT_SFZD_PART:
        linePartStart(io, v);
        io.setw(16, 0);
        io.setw(18, kNoLink);
        return;
    case OT_ALL8_PART:
        linePartStart(io, v);
        partnerWord(io, v, 18);
        return;
    case OT_CRES_PART:
        linePartStart(io, v);
        if (v >= 290)
            io.w(16);
        else
            io.setw(16, (io.getw(14) & 1) != 0 ? D(54) : D(55));
        partnerWord(io, v, 18);
        return;
    case OT_ACCT_PART:
        linePartStart(io, v);
        if (v >= 290)
            io.w(16);
        else
            io.setw(16, (io.getw(14) & 8) != 0 ? DW(96) : DW(92));
        io.setw(18, kNoLink);
        return;
    case OT_RITT_PART:
        linePartStart(io, v);
        if (v >= 297)
            io.w(16);
        else
            io.setw(16, DW(102));
        io.setw(18, kNoLink);
        return;
    case OT_PEDD:
        io.w(16);
        if (v < 275)
            io.wb(18);
        else
            io.w(18);
        io.b(20);
        return;
    case OT_PEDD_PART:
        // The former layout has its own order and takes 6 bytes against 7, because offset 12 is
        // one byte there. The high byte of word 12 then stays zero from the cleared record.
        if (oldPedalPart) {
            io.w(10);
            io.b(12);
            io.b(14);
            io.w(8);
        } else {
            io.w(8);
            io.w(10);
            io.w(12);
            io.b(14);
        }
        return;
    case OT_GUCH: {
        io.b(16);
        io.b(17);
        io.s(18, 4);
        io.s(22, 6);
        io.s(28, 10);
        io.b(38);
        io.b(39);
        // At most 15 words: they end at byte 70 of the 72-byte record.
        const int words = io.getb(38) >> 4;
        for (int i = 0; i < words; ++i)
            io.w(40 + 2 * i);
        return;
    }
    case OT_TEXT:
        io.w(16);
        io.w(18);
        return;
    // A type without a case takes no bytes and raises no error.
    default:
        return;
    }
}

} // namespace

void ReadObjectFields(CFileFields& in, std::uint8_t* record, int type, int version,
                      bool oldPedalPart)
{
    FieldReader<CFileFields> io{in, record};
    fields(io, type, version, oldPedalPart);
}

// Flattened, so that the place in the bytes stays in registers from field to
// field: the record's byte stores cannot alias a local source.
[[gnu::flatten]] std::size_t ReadObjectFieldsAhead(std::span<const std::uint8_t> ahead,
                                                   std::uint8_t* record, int type, int version,
                                                   bool oldPedalPart)
{
    CBytesAhead in(ahead);
    FieldReader<CBytesAhead> io{in, record};
    fields(io, type, version, oldPedalPart);
    // Completeness is asked once, after the last field, so the record may be partly filled when
    // the mark comes back. Zero could not serve as that mark: OT_SBEG and its like have empty
    // bodies and return 0.
    return in.Complete() ? in.Taken() : kFieldsIncomplete;
}

void WriteObjectFields(CVovFile& file, const std::uint8_t* record, int type)
{
    // The false selects the present pedal part layout; the former one is only ever read.
    FieldWriter io{file, record};
    fields(io, type, kVovWriteVersion, false);
}

namespace
{

CurvePoint curvePoint(SPoint p)
{
    return {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
}

} // namespace

void ConvertOldCurve(std::uint8_t* record, int type)
{
    CurveRecord& curve = CurveView(record);
    CurvePoint* points = curve.m_aPoints;
    // Both ends are copied out first, because points 2 and 3 are overwritten below.
    const SPoint p = {points[2].x, points[2].y};
    const SPoint q = {points[3].x, points[3].y};
    const std::int16_t top = curve.m_Header.m_rcBox.top;
    const bool flag = q.y == top || p.y == top;
    // Coinciding ends make no curve: the inner points stay on them.
    SPoint first = p;
    SPoint second = q;
    ComputeCurveControlPoints(p.x, p.y, q.x, q.y, flag, first, second,
                              type == OT_TIEB || type == OT_TIE_END);
    // The ends are stored as p to q when either lies on the top edge of the box, and as q to p
    // otherwise. Swapping the ends swaps the inner points too, so each stays next to the same end.
    // In the first case q already sits in points[3] and needs no store.
    if (flag) {
        points[0] = curvePoint(p);
        points[1] = curvePoint(first);
        points[2] = curvePoint(second);
    } else {
        points[0] = curvePoint(q);
        points[1] = curvePoint(second);
        points[2] = curvePoint(first);
        points[3] = curvePoint(p);
    }
}

bool CarriesGroupId(int type)
{
    // For slurs and ties the end records count as well. OT_DYNA_END, OT_TRIL_END and OT_REPT_END
    // fall to the default and give false.
    switch (type) {
    case OT_ARPG:
    case OT_BEAM:
    case OT_TUPL:
    case OT_SLUR:
    case OT_SLUR_END:
    case OT_TIEB:
    case OT_TIE_END:
    case OT_REPT:
    case OT_DYNA:
    case OT_TRIL:
        return true;
    default:
        return false;
    }
}

void ReadStringField(CVovFile& file, char* field, int capacity, const char* what)
{
    const std::uint16_t length = file.ReadWord(what);
    // An empty field leaves the buffer as it was, so the caller must have cleared it.
    if (length == 0)
        return;
    // Checked before ReadRaw, since `length` is the number of bytes that go into the field.
    if (length > capacity)
        file.Fail(VovError::Corrupted, what, length);
    file.ReadRaw(field, length, what);
    // The search covers the whole field, not just the bytes read. With a zeroed field of 4, a
    // stored "abc" of length 3 passes because byte 3 is still zero, while "abcd" of length 4
    // fails.
    if (std::memchr(field, 0, static_cast<std::size_t>(capacity)) == nullptr)
        file.Fail(VovError::Corrupted, what, length);
}

void WriteStringField(CVovFile& file, const char* field, int capacity)
{
    // One byte is kept back for the terminator, so what is written fits the same capacity on
    // reading. In a field of 4, "abcd" without a zero goes out as length 4, "abc" and a zero; an
    // empty string goes out as length 1 and a zero.
    const std::size_t length = strnlen(field, static_cast<std::size_t>(capacity - 1));
    file.WriteWord(static_cast<std::uint16_t>(length + 1));
    file.WriteRaw(field, length);
    file.WriteByte(0);
}
