// The reading cursors of a loaded NIFF file, the tag look-ups and the
// string table.

#include "niff/import/niff_import_file.h"
#include "niff/niff_bytes.h"

namespace
{

// Selection arguments.
constexpr int kLast = -1;
// Moves on from the current item; with nothing selected (-1) it gives the first.
constexpr int kNext = -2;
constexpr int kPrevious = -3;
// As an argument it clears the selection; as a result of select it reports an index past the end.
constexpr int kNone = -4;
// Cursor results.
constexpr int kNotOpen = -2;
// Results share numbers with the selection arguments: -2 is both "not open" and "next". A failed
// result must therefore not be passed back in as an index.
constexpr int kNoFreeCursor = -3;

} // namespace

// The gate for the cursor methods: null for a number out of range or a cursor that is not open,
// which callers turn into kNotOpen or an empty result.
NiffCursor* CNiffFile::cursor(int n)
{
    if (n < 0 || n >= kCursorCount || !m_aCursors[std::size_t(n)].bOpen)
        return nullptr;
    return &m_aCursors[std::size_t(n)];
}

const NiffCursor* CNiffFile::cursor(int n) const
{
    if (n < 0 || n >= kCursorCount || !m_aCursors[std::size_t(n)].bOpen)
        return nullptr;
    return &m_aCursors[std::size_t(n)];
}

// Takes the lowest free slot and resets it, so no position from an earlier use survives. With
// every slot taken the result is -3.
int CNiffFile::OpenCursor()
{
    for (int n = 0; n < kCursorCount; ++n)
        if (!m_aCursors[std::size_t(n)].bOpen) {
            m_aCursors[std::size_t(n)] = NiffCursor{};
            m_aCursors[std::size_t(n)].bOpen = true;
            return n;
        }
    return kNoFreeCursor;
}

int CNiffFile::CloseCursor(int n)
{
    NiffCursor* c = cursor(n);
    if (c == nullptr)
        return kNotOpen;
    *c = NiffCursor{};
    return 0;
}

int CNiffFile::CloneCursor(int n)
{
    const NiffCursor* c = cursor(n);
    if (c == nullptr)
        return kNotOpen;
    // The position is copied by value before a slot is opened. The copy carries bOpen set, so
    // writing it over the new slot keeps the clone open; from then on the two cursors move
    // independently.
    const NiffCursor copy = *c;
    const int clone = OpenCursor();
    if (clone >= 0)
        m_aCursors[std::size_t(clone)] = copy;
    return clone;
}

// Turns a selection argument into an index. With a count of 3, index 3 gives -4, while "next" from
// 2 and "previous" from 0 give -1. With a count of 0, "last" also gives -1. Every failure is
// negative, which is all the callers test.
int CNiffFile::select(int i, int current, int count) const
{
    if (i >= 0)
        return i >= count ? kNone : i;
    int result = -1;
    if (i == kLast)
        result = count - 1;
    else if (i == kNext)
        result = current + 1;
    else if (i == kPrevious)
        result = current - 1;
    return result >= 0 && result < count ? result : -1;
}

int CNiffFile::SelectPage(int n, int i)
{
    NiffCursor* c = cursor(n);
    if (c == nullptr)
        return kNotOpen;
    if (i == kNone) {
        c->nPage = c->nSystem = c->nStaff = -1;
        c->chunk = {};
        return -1;
    }
    const int page = select(i, c->nPage, GetPageCount());
    // Leaving before anything is written keeps the cursor where it was, so a loop that steps past
    // the last page still stands on it.
    if (page < 0)
        return page;
    c->nPage = page;
    // System and staff indexes count within their parent, so they mean nothing on a new page and
    // are cleared with the chunk.
    c->nSystem = c->nStaff = -1;
    c->chunk = {};
    return page;
}

int CNiffFile::SelectSystem(int n, int i)
{
    NiffCursor* c = cursor(n);
    if (c == nullptr)
        return kNotOpen;
    if (i == kNone) {
        c->nSystem = c->nStaff = -1;
        c->chunk = {};
        return -1;
    }
    // With no page selected the first one is taken. That page stays selected even if the system
    // asked for does not exist.
    if (c->nPage < 0)
        if (const int page = SelectPage(n, 0); page < 0)
            return page;
    const int system = select(i, c->nSystem, GetSystemCount(c->nPage));
    if (system < 0)
        return system;
    c->nSystem = system;
    c->nStaff = -1;
    c->chunk = {};
    return system;
}

int CNiffFile::SelectStaff(int n, int i)
{
    NiffCursor* c = cursor(n);
    if (c == nullptr)
        return kNotOpen;
    if (i == kNone) {
        c->nStaff = -1;
        c->chunk = {};
        return -1;
    }
    // On a fresh cursor this selects the first page and the first system in turn, so
    // SelectStaff(n, 0) alone reaches the first staff of the file.
    if (c->nSystem < 0)
        if (const int system = SelectSystem(n, 0); system < 0)
            return system;
    const int staff = select(i, c->nStaff, GetStaffCount(c->nPage, c->nSystem));
    if (staff < 0)
        return staff;
    c->nStaff = staff;
    // Clearing the chunk rewinds the walk: selecting the same staff again makes NextStaffChunk
    // start at its first chunk.
    c->chunk = {};
    return staff;
}

// Steps through the chunks of the selected staff, taking the first staff when none is selected.
// The chunk returned also becomes the current one, which GetPlacement and FindTagInCurrent read.
NiffChunk CNiffFile::NextStaffChunk(int n, int i)
{
    NiffCursor* c = cursor(n);
    if (c == nullptr)
        return {};
    if (i == kNone) {
        c->chunk = {};
        return {};
    }
    if (c->nStaff < 0 && SelectStaff(n, 0) < 0)
        return {};
    const NiffStaffEntry* staff = CurrentStaff(n);
    if (staff == nullptr)
        return {};
    // Zero goes to the second child of the staff; other values go one on from the current chunk,
    // or to the first child when there is none. After a walk has run out, a further call therefore
    // starts over.
    if (i == 0)
        c->chunk = m_Image.NextChild(staff->chunk, m_Image.NextChild(staff->chunk, {}));
    else
        c->chunk = m_Image.NextChild(staff->chunk, c->chunk);
    return c->chunk;
}

// This and the two look-ups below check the stored index against the counts again and give null
// when nothing is selected, so the getters need only test for null.
const NiffPageEntry* CNiffFile::CurrentPage(int n) const
{
    const NiffCursor* c = cursor(n);
    if (c == nullptr || c->nPage < 0 || c->nPage >= GetPageCount())
        return nullptr;
    return &m_aPages[std::size_t(c->nPage)];
}

const NiffSystemEntry* CNiffFile::CurrentSystem(int n) const
{
    const NiffPageEntry* page = CurrentPage(n);
    const NiffCursor* c = cursor(n);
    // A page was found only if the cursor is open, so c needs no test of its own.
    if (page == nullptr || c->nSystem < 0 || c->nSystem >= page->nSystemCount)
        return nullptr;
    // Systems of all pages lie in one array. If a page's first system is entry 3, its system 1 is
    // entry 4; staves are found within their system in the same way.
    return &m_aSystems[std::size_t(page->nFirstSystem + c->nSystem)];
}

const NiffStaffEntry* CNiffFile::CurrentStaff(int n) const
{
    const NiffSystemEntry* system = CurrentSystem(n);
    const NiffCursor* c = cursor(n);
    if (system == nullptr || c->nStaff < 0 || c->nStaff >= system->nStaffCount)
        return nullptr;
    return &m_aStaves[std::size_t(system->nFirstStaff + c->nStaff)];
}

NiffChunk CNiffFile::CurrentChunk(int n) const
{
    const NiffCursor* c = cursor(n);
    return c != nullptr ? c->chunk : NiffChunk{};
}

std::pair<int, int> CNiffFile::GetPageSize(int n) const
{
    const NiffPageEntry* page = CurrentPage(n);
    return page != nullptr ? std::pair{page->nWidth, page->nHeight} : std::pair{0, 0};
}

NiffRect CNiffFile::GetSystemRect(int n) const
{
    const NiffSystemEntry* system = CurrentSystem(n);
    return system != nullptr ? system->rect : NiffRect{};
}

NiffRect CNiffFile::GetStaffRect(int n) const
{
    const NiffStaffEntry* staff = CurrentStaff(n);
    return staff != nullptr ? staff->rect : NiffRect{};
}

// The result is -1 both for a closed cursor and for no selected staff.
int CNiffFile::GetStaffPartId(int n) const
{
    const NiffStaffEntry* staff = CurrentStaff(n);
    return staff != nullptr ? staff->nPartId : -1;
}

int CNiffFile::GetStaffNumber(int n) const
{
    const NiffStaffEntry* staff = CurrentStaff(n);
    return staff != nullptr ? staff->nStaffNumber : -1;
}

// Unlike the select methods, the index getters answer -1 for a closed cursor too, the same as for
// no selection.
int CNiffFile::GetPageIndex(int n) const
{
    const NiffCursor* c = cursor(n);
    return c != nullptr ? c->nPage : -1;
}

int CNiffFile::GetSystemIndex(int n) const
{
    const NiffCursor* c = cursor(n);
    return c != nullptr ? c->nSystem : -1;
}

int CNiffFile::GetStaffIndex(int n) const
{
    const NiffCursor* c = cursor(n);
    return c != nullptr ? c->nStaff : -1;
}

// Passing an empty chunk as the previous one asks for the first child.
NiffChunk CNiffFile::FirstSystemChunk(int n) const
{
    const NiffSystemEntry* system = CurrentSystem(n);
    return system != nullptr ? m_Image.NextChild(system->chunk, {}) : NiffChunk{};
}

int CNiffFile::GetSystemCount(int page) const
{
    if (page < 0 || page >= GetPageCount())
        return -1;
    return m_aPages[std::size_t(page)].nSystemCount;
}

int CNiffFile::GetStaffCount(int page, int system) const
{
    // A bad page yields -1 here, so the test below rejects every system number for it too.
    const int systems = GetSystemCount(page);
    if (system < 0 || system >= systems)
        return -1;
    return m_aSystems[std::size_t(m_aPages[std::size_t(page)].nFirstSystem + system)].nStaffCount;
}

int CNiffFile::GetStaffLineCount(int page, int system, int staff) const
{
    // An invalid page or system gives -1 staves, which likewise fails every staff number before
    // the arrays are read.
    const int staves = GetStaffCount(page, system);
    if (staff < 0 || staff >= staves)
        return -1;
    const NiffSystemEntry& entry =
        m_aSystems[std::size_t(m_aPages[std::size_t(page)].nFirstSystem + system)];
    return m_aStaves[std::size_t(entry.nFirstStaff + staff)].nLineCount;
}

int CNiffFile::LookupChunkLength(std::uint32_t id, std::int32_t& size) const
{
    // An entry is 8 bytes, the id and then the size; an incomplete entry at the end is dropped by
    // the division, so 20 bytes hold two.
    const std::uint64_t entries = m_Image.DataLength(m_Clt) / 8;
    // The first entry with the id wins. The result is its index, and size is set to -1 when there
    // is none.
    for (std::uint64_t i = 0; i < entries; ++i)
        if (m_Image.DataLong(m_Clt, 8 * i) == id) {
            size = std::int32_t(m_Image.DataLong(m_Clt, 8 * i + 4));
            return int(i);
        }
    size = -1;
    return -1;
}

std::int32_t CNiffFile::FixedSize(std::uint32_t id) const
{
    std::int32_t size = -1;
    LookupChunkLength(id, size);
    return size;
}

// Returns the first tag with the id; later ones with the same id are reached only through NextTag.
NiffTag CNiffFile::FindTag(NiffChunk chunk, int id) const
{
    for (NiffTag tag = NextTag(chunk, {}); !tag.IsNone(); tag = NextTag(chunk, tag))
        if (m_Image.TagId(tag) == id)
            return tag;
    return {};
}

NiffTag CNiffFile::NextTag(NiffChunk chunk, NiffTag tag) const
{
    // An empty tag asks for the first one. Finding it takes the chunk's fixed size from the length
    // table, since tags follow the fixed data; later tags are found from the tag before.
    if (tag.IsNone())
        return m_Image.FirstTag(chunk, FixedSize(m_Image.Id(chunk)));
    return m_Image.NextTag(tag);
}

NiffTag CNiffFile::FindTagInCurrent(int n, int id) const
{
    return FindTag(CurrentChunk(n), id);
}

// Reads tag 1 of the cursor's current chunk, so the walk must stand on the chunk in question.
// Without the tag both coordinates are 0, and only the result tells that from a real placement at
// 0, 0.
bool CNiffFile::GetPlacement(int n, int& x, int& y) const
{
    const NiffTag tag = FindTagInCurrent(n, 1);
    x = tag.IsNone() ? 0 : m_Image.TagShort(tag, 0);
    y = tag.IsNone() ? 0 : m_Image.TagShort(tag, 2);
    return !tag.IsNone();
}

// An offset outside the string table, negative ones included, gives an empty string. The end of
// the table is passed on as the limit for the text.
std::string CNiffFile::GetString(std::int64_t offset) const
{
    if (m_Strings.IsNone() || offset < 0 || std::uint64_t(offset) >= m_Image.DataLength(m_Strings))
        return {};
    return m_Image.Text(CNiffImage::DataAt(m_Strings) + std::uint64_t(offset), m_Strings.nEnd);
}

std::int64_t CNiffFile::StringOffsetAt(NiffChunk chunk, std::uint64_t offset) const
{
    // The file uses either 4-byte or 2-byte string offsets throughout. The long form is made
    // signed, so a field with all bits set becomes -1, which GetString answers with an empty
    // string.
    if (m_bLongOffsets)
        return std::int32_t(m_Image.DataLong(chunk, offset));
    return m_Image.DataShort(chunk, offset);
}
