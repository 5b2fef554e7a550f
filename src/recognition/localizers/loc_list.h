#pragma once
// CLocList: the base of the localizer's candidate lists. Every item begins
// with the page-wide stave index and its rectangle; the stave and the
// rectangle's left edge are the two ordering keys. A list orders its items
// (ascending stave, within a stave descending left edge), writes them into
// the score stave by stave, and blanks them on the page mask.

#include "platform/rect.h"
#include "store/score_tree.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLocPageMask;
class IScoreHost;

struct CLocItem {
    virtual ~CLocItem() = default;
    std::int32_t m_nStave = 0; // or a value the list gives it
    LRect m_rc;
};

class CLocList
{
public:
    CLocList() = default;
    CLocList(const CLocList&) = delete;
    CLocList& operator=(const CLocList&) = delete;
    virtual ~CLocList() = default;

    // Negative when item i goes before item j: a smaller stave, or the same
    // stave and a larger left edge; else not negative.
    virtual int Compare(int i, int j) const;
    virtual void Swap(int i, int j);
    virtual int GetCount() const { return static_cast<int>(m_Items.size()); }
    // Writes item i into the score; the base writes nothing and returns 0.
    // `score` is the score object holding `context`, null when no open
    // document holds it (LocWriteToScore finds it once for every list).
    virtual int ProcessItem(int i, ScoreContext* context, int cursor, IScoreHost* score);
    virtual void RemoveAll() { m_Items.clear(); }
    // Removes item i; the caller guarantees 0 <= i < GetCount().
    void RemoveAt(int i) { m_Items.erase(m_Items.begin() + i); }
    // Selection sort over Compare and Swap.
    virtual void Sort();
    // Sort, then every item in order, selecting its stave in `cursor` when
    // it differs from the previous item's.
    virtual void WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score);
    // Marks every item's rectangle on the mask.
    virtual void MarkOnMask(CLocPageMask& mask) const;

    // Item i; throws CLocExc_BadNum(i) outside 0..count-1.
    CLocItem& GetItem(int i) const;
    // The first item whose rectangle touches `rect` (closed intervals on
    // both axes; with raiseDivisor > 0 the item's top is first raised by
    // its height / raiseDivisor); null when none.
    CLocItem* FindTouching(const LRect& rect, int raiseDivisor = 0) const;

protected:
    void Append(std::unique_ptr<CLocItem> item) { m_Items.push_back(std::move(item)); }
    void InsertAt(int i, std::unique_ptr<CLocItem> item) { m_Items.insert(m_Items.begin() + i, std::move(item)); }

private:
    std::vector<std::unique_ptr<CLocItem>> m_Items;
};

// A list of items of type `Item`.
template <class Item> class CLocItemList : public CLocList
{
public:
    Item& Get(int i) const { return static_cast<Item&>(GetItem(i)); }
};
