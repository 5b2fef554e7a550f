#pragma once
// CMidiCopyable: the copy operations of the song's classes that are copied
// (events, measure rows, the file header, track edit records), written once.
// A class names itself and its base:
//
//   class CNoteEvent : public CMidiCopyable<CNoteEvent, CChannelEvent>
//
// and then answers its own size, clones itself with its copy constructor and
// copies another object of its own class with its copy assignment. A class
// whose copy needs more than its fields (heap data, a link a copy must not
// keep) says so in those two; a copy that cannot get its memory throws
// std::bad_alloc, after which Clone answers null and CopyFrom has changed
// nothing (CMidiDataEvent's assignment gets its copy of the data before it
// changes a field).
//
// Every class that can be the most derived one of an object uses it; a class
// between (CChannelEvent, CMidiDataEvent) is never made on its own.

#include "midi/sequence/midi_object.h"

#include <cassert>
#include <new>
#include <typeinfo>

template <class Derived, class Base> class CMidiCopyable : public Base
{
public:
    using Base::Base;

    std::size_t GetObjectSize() const override { return sizeof(Derived); }

    CMidiObjectPtr Clone() const override
    {
        // A class that took Clone from its base would be copied as the base.
        assert(typeid(*this) == typeid(Derived));
        const auto& self = static_cast<const Derived&>(*this);
        // A failed allocation is tried once more: the first may have failed
        // on a passing shortage.
        std::unique_ptr<Derived> copy = MakeMidiObject<Derived>(self);
        if (copy == nullptr)
            copy = MakeMidiObject<Derived>(self);
        return copy;
    }

    bool CopyFrom(const CMidiObject& source) override
    {
        if (typeid(source) != typeid(*this))
            return false;
        try {
            static_cast<Derived&>(*this) = static_cast<const Derived&>(source);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};
