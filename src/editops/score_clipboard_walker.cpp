/*
 * Checks a clipboard block from its first byte to its end mark and notes where each piece lies,
 * copying no content out. WalkScoreClipboard skips the styles, then lets the kind byte choose one
 * of three descents: a score part through pages, systems and staves; a run of systems; or staff
 * content record by record. They advance one shared BlockReader, whose offset moves only after a
 * bounds check and so never passes the block's size. The first failed check fills the caller's
 * ClipboardError and ends the walk. SerialisedRecordLength needs no reader and can measure a lone
 * record.
 */
#include "editops/score_clipboard_walker.h"

#include "editops/score_clipboard_format.h"
#include "store/records/record_view.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

#include <cstring>

namespace
{

// A bounds-checked cursor over the block: every read first checks that the
// field lies within the bytes that remain.
class BlockReader
{
public:
    BlockReader(const std::uint8_t* data, std::size_t size, ClipboardError& error)
        : m_pData(data), m_nSize(size), m_rError(error)
    {
    }

    std::size_t Offset() const { return m_nOffset; }
    std::size_t Remaining() const { return m_nSize - m_nOffset; }
    const std::uint8_t* Here() const { return m_pData + m_nOffset; }

    // The offset and value are appended to the text, giving for example "stave size past the 1200
    // bytes that remain at offset 2931 (value 4000)". The result is false in every case, so a
    // caller can record the fault and leave in one return statement.
    bool Fail(ClipboardFault fault, std::size_t offset, long long value, std::string text)
    {
        m_rError = {fault, offset, value,
                    text + " at offset " + std::to_string(offset) + " (value " +
                        std::to_string(value) + ")"};
        return false;
    }
    // Whether n more bytes lie within the block; fails with Truncated when not.
    bool Need(std::size_t n, const char* what)
    {
        // Compares n with what remains instead of adding it to the offset, so a huge n cannot
        // overflow the sum. The value reported on failure is n, the bytes asked for.
        if (n <= Remaining())
            return true;
        return Fail(ClipboardFault::Truncated, m_nOffset, static_cast<long long>(n),
                    std::string(what) + " needs more bytes than the " +
                        std::to_string(Remaining()) + " that remain");
    }
    template <typename T> bool Read(T& value, const char* what)
    {
        if (!Need(sizeof(T), what))
            return false;
        // Copied bytewise because fields can sit at any alignment: with one style the kind byte is
        // at 134 and the field after it at 135.
        std::memcpy(&value, Here(), sizeof(T));
        m_nOffset += sizeof(T);
        return true;
    }
    bool Skip(std::size_t n, const char* what)
    {
        if (!Need(n, what))
            return false;
        m_nOffset += n;
        return true;
    }
    // Reads the kind byte and checks it is `expected`.
    bool Kind(std::uint8_t expected)
    {
        std::uint8_t kind = 0;
        const std::size_t at = m_nOffset;
        if (!Read(kind, "kind byte"))
            return false;
        if (kind == expected)
            return true;
        return Fail(ClipboardFault::BadKind, at, kind,
                    "kind byte " + std::to_string(kind) + " where " + std::to_string(expected) +
                        " belongs");
    }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nOffset = 0;
    ClipboardError& m_rError;
};

// Both ends are allowed, so a node may be empty or fill all its handle slots. The image counts are
// signed, hence the test for negatives.
bool countInRange(BlockReader& in, int count, int capacity, std::size_t at, const char* what)
{
    if (count >= 0 && count <= capacity)
        return true;
    return in.Fail(ClipboardFault::CountOutOfRange, at, count,
                   std::string(what) + " outside 0.." + std::to_string(capacity));
}

// Accepts a stave by its header alone, then steps over it as one span without visiting its
// records. In the errors, at + 34 is the size word and at + 40 the stave-end offset.
bool walkStave(BlockReader& in, ClipboardSystem& system)
{
    if (!in.Kind(SCK_STAVE))
        return false;
    const std::size_t at = in.Offset();
    if (!in.Need(kStaveHeaderSize, "stave header"))
        return false;
    StaveHeader header;
    std::memcpy(&header, in.Here(), sizeof header);
    const std::size_t size = header.m_nSize;
    if (size > in.Remaining())
        return in.Fail(ClipboardFault::StaveSizeTooLarge, at + 34, static_cast<long long>(size),
                       "stave size past the " + std::to_string(in.Remaining()) +
                           " bytes that remain");
    // Summed as size_t so that large fields cannot wrap round to a matching total. A stave with
    // used 200, free 50 and text table 6 must carry size 300, the 44 header bytes included.
    const std::size_t parts = std::size_t{kStaveHeaderSize} + header.m_nUsed + header.m_nFree +
                              header.m_nTextTableLength;
    if (size < std::size_t{kStaveHeaderSize} || parts != size)
        return in.Fail(ClipboardFault::StaveSizesDisagree, at + 34, static_cast<long long>(size),
                       "stave size is not 44 + used " + std::to_string(header.m_nUsed) +
                           " + free " + std::to_string(header.m_nFree) + " + text table " +
                           std::to_string(header.m_nTextTableLength));
    // Eight bytes from the stave-end offset on must lie in the used area: with 100 used bytes an
    // offset of 92 passes and 93 fails. A stave with no used bytes is exempt.
    if (header.m_nUsed > 0 && std::size_t{header.m_nLastObject} + 8 > header.m_nUsed)
        return in.Fail(ClipboardFault::StaveSizesDisagree, at + 40, header.m_nLastObject,
                       "stave-end offset past the used bytes");
    system.m_aStaves.push_back({at, size});
    return in.Skip(size, "stave block");
}

// A ScoreSystem image and its staves; the kind byte and any run head are
// already read.
bool walkSystemBody(BlockReader& in, std::vector<ClipboardSystem>& out)
{
    // The kind byte is left to the caller because the first system of a run has the tables image
    // between that byte and its system image.
    const std::size_t at = in.Offset();
    if (!in.Need(sizeof(ScoreSystemImage), "system image"))
        return false;
    ScoreSystemImage image;
    std::memcpy(&image, in.Here(), sizeof image);
    if (!countInRange(in, image.m_nStaveCount, kMaxStaves,
                      at + offsetof(ScoreSystemImage, m_nStaveCount), "stave count"))
        return false;
    in.Skip(sizeof image, "system image");
    ClipboardSystem system{at, {}};
    for (int n = 0; n < image.m_nStaveCount; ++n)
        if (!walkStave(in, system))
            return false;
    out.push_back(std::move(system));
    return true;
}

bool walkPage(BlockReader& in, std::vector<ClipboardPage>& out)
{
    if (!in.Kind(SCK_PAGE))
        return false;
    const std::size_t at = in.Offset();
    if (!in.Need(sizeof(ScorePageImage), "page image"))
        return false;
    ScorePageImage image;
    std::memcpy(&image, in.Here(), sizeof image);
    if (!countInRange(in, image.m_nSystemCount, kMaxSystems,
                      at + offsetof(ScorePageImage, m_nSystemCount), "system count"))
        return false;
    in.Skip(sizeof image, "page image");
    ClipboardPage page{at, {}};
    for (int n = 0; n < image.m_nSystemCount; ++n)
        if (!in.Kind(SCK_SYSTEM) || !walkSystemBody(in, page.m_aSystems))
            return false;
    out.push_back(std::move(page));
    return true;
}

bool walkScorePart(BlockReader& in, ScoreClipboardLayout& layout)
{
    layout.m_nTablesOffset = in.Offset();
    if (!in.Skip(sizeof(ScoreTablesImage), "tables image"))
        return false;
    const std::size_t at = in.Offset();
    if (!in.Need(sizeof(ScorePartImage), "score part image"))
        return false;
    ScorePartImage image;
    std::memcpy(&image, in.Here(), sizeof image);
    if (!countInRange(in, image.m_nPageCount, kMaxPages,
                      at + offsetof(ScorePartImage, m_nPageCount), "page count"))
        return false;
    layout.m_nScorePartOffset = at;
    in.Skip(sizeof image, "score part image");
    for (int n = 0; n < image.m_nPageCount; ++n)
        if (!walkPage(in, layout.m_aPages))
            return false;
    return true;
}

bool walkSystemRun(BlockReader& in, ScoreClipboardLayout& layout)
{
    std::uint16_t count = 0;
    const std::size_t countAt = in.Offset();
    if (!in.Read(count, "system count"))
        return false;
    // The run holds at most every system of one score part.
    if (count == 0 || count > kMaxPages * kMaxSystems)
        return in.Fail(ClipboardFault::CountOutOfRange, countAt, count,
                       "system run count outside 1.." + std::to_string(kMaxPages * kMaxSystems));
    if (!in.Kind(SCK_SYSTEM))
        return false;
    layout.m_nTablesOffset = in.Offset();
    if (!in.Skip(sizeof(ScoreTablesImage), "tables image") ||
        !walkSystemBody(in, layout.m_aSystems))
        return false;
    // Starts at 1 since count includes the first system, walked above: a count of 3 leaves two
    // here, each with its own kind byte and no tables.
    for (int n = 1; n < count; ++n)
        if (!in.Kind(SCK_SYSTEM) || !walkSystemBody(in, layout.m_aSystems))
            return false;
    return true;
}

// The "^" part that closes a line group of the start's kind; -1 for a tag
// that starts none.
int groupPartType(int startType)
{
    switch (startType) {
    case OT_ALL8:
        return OT_ALL8_PART;
    case OT_PEDD:
        return OT_PEDD_PART;
    case OT_SFZD:
        return OT_SFZD_PART;
    case OT_RITT:
        return OT_RITT_PART;
    case OT_ACCT:
        return OT_ACCT_PART;
    case OT_CRES:
        return OT_CRES_PART;
    default:
        return -1;
    }
}

std::size_t failRecord(ClipboardError& error, ClipboardFault fault, std::size_t offset,
                       long long value, const std::string& text)
{
    error = {fault, offset, value,
             text + " at offset " + std::to_string(offset) + " (value " + std::to_string(value) +
                 ")"};
    return 0;
}

// A plain record's header: its tag known, its size byte its kind's and
// within the bytes available. The kind's row, -1 after a failure.
int checkRecordHead(const std::uint8_t* data, std::size_t available, std::size_t offset,
                    ClipboardError& error)
{
    if (available < 8) {
        failRecord(error, ClipboardFault::Truncated, offset, static_cast<long long>(available),
                   "record header cut off");
        return -1;
    }
    // The size is tested before the tag, so a record of size 0 is reported as that even when its
    // tag is unknown too.
    const int size = RecordSizeOf(data);
    if (size == 0) {
        failRecord(error, ClipboardFault::ZeroRecordSize, offset + 4, 0, "record of size 0");
        return -1;
    }
    const int type = GetObjectType(data);
    if (type < 0) {
        std::uint32_t tag = 0;
        std::memcpy(&tag, data, 4);
        failRecord(error, ClipboardFault::UnknownTag, offset, tag, "record tag of no kind");
        return -1;
    }
    if (size != g_VovObjTypes[type].m_bSize) {
        failRecord(error, ClipboardFault::RecordSizeMismatch, offset + 4, size,
                   std::string("size byte of a \"") + g_VovObjTypes[type].m_szTag +
                       "\" record is not " + std::to_string(g_VovObjTypes[type].m_bSize));
        return -1;
    }
    if (static_cast<std::size_t>(size) > available) {
        failRecord(error, ClipboardFault::Truncated, offset, size, "record cut off");
        return -1;
    }
    return type;
}

// Returns the position just past the zero byte, counted from data and not from the string's start,
// so it is at once the record's whole length. A 20-byte record followed by the letters "la" has
// its zero at 22 and gives 23; an empty string gives 21.
std::size_t stringEnd(const std::uint8_t* data, std::size_t from, std::size_t available,
                      std::size_t offset, ClipboardError& error)
{
    if (from >= available)
        return failRecord(error, ClipboardFault::UnterminatedText, offset + from, 0,
                          "string cut off");
    const void* zero = std::memchr(data + from, 0, available - from);
    if (zero == nullptr)
        return failRecord(error, ClipboardFault::UnterminatedText, offset + from, 0,
                          "string without its zero byte");
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) + 1;
}

bool walkStaffContent(BlockReader& in, std::vector<ClipboardStaffContent>& out,
                      ClipboardError& error)
{
    ClipboardStaffContent content{};
    content.m_nOffset = in.Offset() - 1;
    if (!in.Read(content.m_nHeight, "stave height") || !in.Read(content.m_nClef, "clef code") ||
        !in.Read(content.m_nKey, "key signature"))
        return false;
    content.m_nRecordsOffset = in.Offset();
    static constexpr std::uint8_t kZeros[kStaffContentTail] = {};
    for (;;) {
        if (!in.Need(4, "staff content record"))
            return false;
        // The tag is looked at before the record is measured, since the closing zeros would
        // otherwise be refused as a faulty record. Content with no records is accepted: the zeros
        // may follow the head directly.
        std::uint32_t tag = 0;
        std::memcpy(&tag, in.Here(), 4);
        if (tag == 0) {
            // The closing zeros: no record starts with a zero tag.
            if (!in.Need(kStaffContentTail, "closing zero bytes"))
                return false;
            if (std::memcmp(in.Here(), kZeros, kStaffContentTail) != 0)
                return in.Fail(ClipboardFault::MissingPadding, in.Offset(), 0,
                               "the 16 bytes after staff content are not zero");
            content.m_nRecordsLength = in.Offset() - content.m_nRecordsOffset;
            in.Skip(kStaffContentTail, "closing zero bytes");
            out.push_back(std::move(content));
            return true;
        }
        const std::size_t length =
            SerialisedRecordLength(in.Here(), in.Remaining(), in.Offset(), error);
        if (length == 0)
            return false;
        // A length here is above 0, so the loop moves forward with every record until the zero tag
        // or a fault. The error passed to SerialisedRecordLength is the object the reader also
        // writes to, so faults from either reach the caller alike.
        content.m_aRecords.push_back({in.Offset(), length});
        in.Skip(length, "staff content record");
    }
}

} // namespace

// Measures one record with whatever trails it. After the head check a chord adds a lyric string, a
// text adds two style bytes and a string, and a line group adds its part records; the remaining
// kinds are just as long as their size byte says. A group part met on its own counts as such a
// plain record.
std::size_t SerialisedRecordLength(const std::uint8_t* data, std::size_t available,
                                   std::size_t offset, ClipboardError& error)
{
    const int type = checkRecordHead(data, available, offset, error);
    if (type < 0)
        return 0;
    const std::size_t size = RecordSizeOf(data);
    switch (type) {
    case OT_VRTE:
        return stringEnd(data, size, available, offset, error);
    case OT_TEXT:
        if (size + 2 > available)
            return failRecord(error, ClipboardFault::Truncated, offset + size,
                              static_cast<long long>(available), "text style cut off");
        return stringEnd(data, size + 2, available, offset, error);
    default:
        break;
    }
    const int partType = groupPartType(type);
    if (partType < 0)
        return size;
    const std::uint16_t count = LineGroupStartView(data).m_wRecords;
    const std::size_t partSize = g_VovObjTypes[partType].m_bSize;
    // The count includes the start record, so count - 1 parts follow: with a 30-byte start,
    // 20-byte parts and a count of 3, 40 more bytes must be there and the result is 70. A count of
    // 0 is refused first because count - 1 would turn into a huge unsigned size. The subtraction
    // available - size cannot wrap, as checkRecordHead has refused a size above available.
    if (count == 0 || (count - 1) * partSize > available - size)
        return failRecord(error, ClipboardFault::BadGroup, offset + 18, count,
                          "group count does not fit the bytes that remain");
    std::size_t at = size;
    // The check above covers the bytes of all the parts, so the loop needs no bounds test of its
    // own.
    for (int n = 1; n < count; ++n, at += partSize) {
        if (GetObjectType(data + at) != partType || RecordSizeOf(data + at) != partSize)
            return failRecord(error, ClipboardFault::BadGroup, offset + at, RecordSizeOf(data + at),
                              std::string("record of a \"") + g_VovObjTypes[type].m_szTag +
                                  "\" group that is not its \"" + g_VovObjTypes[partType].m_szTag +
                                  "\" part");
    }
    return at;
}

bool WalkScoreClipboard(const std::uint8_t* data, std::size_t size, ScoreClipboardLayout& layout,
                        ClipboardError& error)
{
    layout = {};
    error = {};
    BlockReader in(data, size, error);
    if (!in.Read(layout.m_nStyleCount, "style count") ||
        !in.Skip(std::size_t{layout.m_nStyleCount} * kClipboardStyleSize, "text styles"))
        return false;
    layout.m_nContentOffset = in.Offset();
    bool first = true;
    for (;;) {
        std::uint8_t kind = 0;
        const std::size_t at = in.Offset();
        // Tested before the read so that a block that just stops is reported as NoEndMark and not
        // as Truncated. It also means the one-byte read below cannot fail, so its result is not
        // looked at.
        if (in.Remaining() == 0)
            return in.Fail(ClipboardFault::NoEndMark, at, 0, "block ends without its end mark");
        in.Read(kind, "kind byte");
        if (kind == SCK_END) {
            if (first)
                return in.Fail(ClipboardFault::BadKind, at, kind, "block without content");
            if (in.Remaining() != 0)
                return in.Fail(ClipboardFault::TrailingBytes, in.Offset(),
                               static_cast<long long>(in.Remaining()),
                               "bytes after the end mark");
            layout.m_nEndMark = at;
            return true;
        }
        // Kinds 5 and 3 stand alone; kind-1 blocks may repeat.
        const bool allowed = first ? (kind == SCK_SCORE_PART || kind == SCK_SYSTEM ||
                                      kind == SCK_STAFF_CONTENT)
                                   : (kind == SCK_STAFF_CONTENT && layout.m_nKind == 1);
        // After a kind-5 or kind-3 block only the end mark can follow; a kind-1 block can be
        // followed by another or by the end mark. Kinds 2 and 4 are refused here because they
        // occur only inside other blocks.
        if (!allowed)
            return in.Fail(ClipboardFault::BadKind, at, kind,
                           "kind byte " + std::to_string(kind) + " out of place");
        first = false;
        bool ok = false;
        switch (kind) {
        case SCK_SCORE_PART:
            layout.m_nKind = 5;
            ok = walkScorePart(in, layout);
            break;
        case SCK_SYSTEM:
            layout.m_nKind = 3;
            ok = walkSystemRun(in, layout);
            break;
        default:
            layout.m_nKind = 1;
            ok = walkStaffContent(in, layout.m_aStaffContents, error);
            break;
        }
        if (!ok)
            return false;
    }
}
