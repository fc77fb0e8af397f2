#pragma once
// A reference one body (the holder) keeps to another, registered with the body it names. Each
// body keeps the references naming it in an intrusive list, so that before it is deleted its
// owner tells exactly the holders (cBody::TellReferrers) instead of asking every body of the
// world: a death costs what refers to the dying body, whatever the crowd. A body that is
// deleted anyway clears every reference still naming it (without telling its holder), so a
// reference never dangles. Setting, clearing and dropping a reference cost constant time.
// Held by identity: a rename changes nothing. Main thread only, like the bodies it joins.
// The holder must outlive nothing: the reference is one of its members.
#include <cstddef>

class cBody;

// The untyped part: the list node the named body keeps.
class cBodyLink
{
public:
    explicit cBodyLink(cBody* holder) : holder(holder) {}
    ~cBodyLink() { Detach(); }
    cBodyLink(const cBodyLink&) = delete;
    cBodyLink& operator=(const cBodyLink&) = delete;

    cBody* GetHolder() const { return holder; }
    // The body named, as a body; null for none.
    cBody* GetBody() const { return body; }
    // Names exactly that body (a null body never matches).
    bool Is(const cBody* other) const { return other != nullptr && body == other; }

protected:
    // Names target (a body, and the same pointer as the holder's field type), or none.
    void Attach(cBody* target, void* typedTarget);
    void Detach();
    void* GetTyped() const { return typed; }

private:
    friend class cBody;

    cBody* holder;
    cBody* body = nullptr;
    void* typed = nullptr;  // the body as the holder's field type (another address in a class with two bases)
    cBodyLink* previous = nullptr;
    cBodyLink* next = nullptr;
};

// A field that holds a T (a cBody or a class derived from it). Reads like the pointer it
// replaces; assigning needs T complete, reading does not.
template <typename T>
class cBodyRef : public cBodyLink
{
public:
    explicit cBodyRef(cBody* holder) : cBodyLink(holder) {}
    cBodyRef(const cBodyRef&) = delete;
    // Names what the other names; the holder stays.
    cBodyRef& operator=(const cBodyRef& other)
    {
        Attach(other.GetBody(), other.GetTyped());
        return *this;
    }

    cBodyRef& operator=(T* target)
    {
        Attach(target, target);
        return *this;
    }
    cBodyRef& operator=(std::nullptr_t)
    {
        Detach();
        return *this;
    }
    T* Get() const { return static_cast<T*>(GetTyped()); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
};
