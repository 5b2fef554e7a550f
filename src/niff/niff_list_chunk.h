#pragma once
// A LIST chunk: a list type and member chunks one after another, each with
// its own pad byte. The form is the same structure with the id "RIFX".

#include "niff/niff_chunk.h"

class CNiffListChunk : public CNiffChunk
{
public:
    explicit CNiffListChunk(std::uint32_t listType);

    std::uint32_t ListType() const { return m_dwListType; }
    CNiffChunk* FirstMember() const { return m_pFirst; }

    // Appends `child`, which belongs to no list yet, and adds the room it
    // takes in the file (8 + its size + its pad byte) to this list and every
    // list above. Later growth of the child reaches the lists through
    // AddToSize.
    void AddChild(CNiffChunk& child);

    void Write(CNiffOutput& out) const override;

protected:
    CNiffListChunk(std::uint32_t id, std::uint32_t listType);

private:
    std::uint32_t m_dwListType;
    CNiffChunk* m_pFirst = nullptr;
    CNiffChunk* m_pLast = nullptr;
};
