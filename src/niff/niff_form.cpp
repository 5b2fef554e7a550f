/*
 * Builds the NIFF tree in memory and writes it out once it is filled. Lists are made in the arena
 * and linked under their parents, while a parallel index of pages, systems and staves finds them
 * by number and remembers the current one of each. Later calls fall back on those current ones, so
 * a page has to exist before its systems and a system before its staves. The first error recorded
 * makes the final write refuse.
 */
#include "niff/niff_form.h"

#include "niff/niff_bytes.h"
#include "niff/niff_output.h"

#include <new>

CNiffForm::CNiffForm(std::uint32_t formType) : CNiffListChunk(NiffFourCC("RIFX"), formType)
{
    // When memory runs out here the pointer stays null and the error flag is set, so the
    // constructor itself does not throw for it.
    m_pSetup = NewList(this, NiffFourCC("setp"));
    m_pData = NewList(this, NiffFourCC("data"));
}

// The index goes first; the arena then ends every object of the tree.
CNiffForm::~CNiffForm() = default;

CNiffListChunk* CNiffForm::makeList(std::uint32_t listType)
{
    return m_arena.Make<CNiffListChunk>(listType);
}

// Links a list without entering it in the page index. A null parent is an error here, unlike in
// the chunk creators, where it stands for the current staff.
CNiffListChunk* CNiffForm::NewList(CNiffListChunk* parent, std::uint32_t listType)
{
    if (!parent) {
        OnError(NiffError::NoList);
        return nullptr;
    }
    try {
        CNiffListChunk* list = makeList(listType);
        parent->AddChild(*list);
        return list;
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

CNiffListChunk* CNiffForm::NewPartsList()
{
    return NewList(m_pSetup, NiffFourCC("prts"));
}

CNiffListChunk* CNiffForm::NewInfoList()
{
    return NewList(m_pSetup, NiffFourCC("INFO"));
}

CNiffListChunk* CNiffForm::NewFontsList()
{
    return NewList(m_pSetup, NiffFourCC("fnts"));
}

// The system must be given: null does not mean the current system but records NoList.
CNiffListChunk* CNiffForm::NewGroupList(CNiffListChunk* system)
{
    return NewList(system, NiffFourCC("grup"));
}

// Any negative number means the current page, which is itself -1 before the first AddPage; the
// range test then turns that into null. The pointer goes stale once another page is pushed.
CNiffForm::PageEntry* CNiffForm::pageEntry(int page)
{
    if (page < 0)
        page = m_nCurrentPage;
    return page >= 0 && page < int(m_pages.size()) ? &m_pages[std::size_t(page)] : nullptr;
}

CNiffForm::SystemEntry* CNiffForm::systemEntry(int page, int system)
{
    PageEntry* entry = pageEntry(page);
    if (!entry)
        return nullptr;
    // The current system number is applied to whichever page was asked for. With page 2, system 1
    // current, asking for page 0 and system -1 gives system 1 of page 0, or null if that page has
    // fewer than two.
    if (system < 0)
        system = m_nCurrentSystem;
    return system >= 0 && system < int(entry->systems.size()) ? &entry->systems[std::size_t(system)]
                                                              : nullptr;
}

// Each of the three makes its list, records it in the index and only then
// adds it to its parent, which cannot fail: a failure leaves the tree, the
// index and the current page, system and staff as they were.
CNiffListChunk* CNiffForm::AddPage()
{
    if (!m_pData) {
        OnError(NiffError::NoList);
        return nullptr;
    }
    try {
        CNiffListChunk* page = makeList(NiffFourCC("page"));
        m_pages.push_back({page, {}});
        m_pData->AddChild(*page);
        m_nCurrentPage = int(m_pages.size()) - 1;
        // The new page has no systems yet. Until AddSystem and AddStaff have run, a chunk given no
        // list fails with NoList instead of landing on the previous page's staff.
        m_nCurrentSystem = -1;
        m_nCurrentStaff = -1;
        return page;
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

CNiffListChunk* CNiffForm::AddSystem(int page)
{
    // Resolved to a real number first, because it becomes the current page below: adding a system
    // to page 0 while page 3 is current makes page 0 current.
    const int pageIndex = page < 0 ? m_nCurrentPage : page;
    PageEntry* entry = pageEntry(pageIndex);
    if (!entry) {
        OnError(NiffError::NoList);
        return nullptr;
    }
    try {
        CNiffListChunk* system = makeList(NiffFourCC("syst"));
        entry->systems.push_back({system, {}});
        entry->pPage->AddChild(*system);
        m_nCurrentPage = pageIndex;
        m_nCurrentSystem = int(entry->systems.size()) - 1;
        m_nCurrentStaff = -1;
        return system;
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

// The arguments run system, then page, the reverse of StaffList and SystemList, so that the page
// can be left out.
CNiffListChunk* CNiffForm::AddStaff(int system, int page)
{
    const int pageIndex = page < 0 ? m_nCurrentPage : page;
    const int systemIndex = system < 0 ? m_nCurrentSystem : system;
    SystemEntry* entry = systemEntry(pageIndex, systemIndex);
    if (!entry) {
        OnError(NiffError::NoList);
        return nullptr;
    }
    try {
        CNiffListChunk* staff = makeList(NiffFourCC("staf"));
        entry->staves.push_back(staff);
        entry->pSystem->AddChild(*staff);
        m_nCurrentPage = pageIndex;
        m_nCurrentSystem = systemIndex;
        m_nCurrentStaff = int(entry->staves.size()) - 1;
        return staff;
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

CNiffListChunk* CNiffForm::CurrentStaffList() const
{
    return StaffList(m_nCurrentPage, m_nCurrentSystem, m_nCurrentStaff);
}

// The const lookups take real indexes only: -1 is out of range here and does not mean the current
// page. An unknown page counts 0 systems.
int CNiffForm::SystemCount(int page) const
{
    return page >= 0 && page < PageCount() ? int(m_pages[std::size_t(page)].systems.size()) : 0;
}

int CNiffForm::StaffCount(int page, int system) const
{
    // This one test covers a bad page too, since SystemCount is then 0 and no system number is
    // below it.
    if (system < 0 || system >= SystemCount(page))
        return 0;
    return int(m_pages[std::size_t(page)].systems[std::size_t(system)].staves.size());
}

CNiffListChunk* CNiffForm::PageList(int page) const
{
    return page >= 0 && page < PageCount() ? m_pages[std::size_t(page)].pPage : nullptr;
}

CNiffListChunk* CNiffForm::SystemList(int page, int system) const
{
    if (system < 0 || system >= SystemCount(page))
        return nullptr;
    return m_pages[std::size_t(page)].systems[std::size_t(system)].pSystem;
}

CNiffListChunk* CNiffForm::StaffList(int page, int system, int staff) const
{
    if (staff < 0 || staff >= StaffCount(page, system))
        return nullptr;
    return m_pages[std::size_t(page)].systems[std::size_t(system)].staves[std::size_t(staff)];
}

// Keeps the first error, since later ones are often its consequence: a list lost to OutOfMemory is
// passed on as null and would report NoList.
void CNiffForm::OnError(NiffError error)
{
    if (m_eError == NiffError::None)
        m_eError = error;
}

std::string NiffErrorText(NiffError error)
{
    switch (error) {
    case NiffError::None:
        return {};
    case NiffError::OutOfMemory:
        return "there is not enough memory";
    case NiffError::NoList:
        return "a part of the file was made before the list it belongs to";
    case NiffError::TextOffsetPast2Bytes:
        return "its texts take more room than the 2-byte text offsets of this file type reach";
    case NiffError::ValueTooLarge:
        return "a duration or a time does not fit the file's numbers";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

bool CNiffForm::Write(CNiffByteSink& sink, std::string* error) const
{
    if (HasError()) {
        if (error)
            *error = NiffErrorText(m_eError);
        return false;
    }
    CNiffOutput out(sink);
    // Resolves to the inherited overload that takes a CNiffOutput, which the using declaration in
    // the class keeps visible. Its outcome is read from Finish below.
    Write(out);
    return out.Finish(error);
}
