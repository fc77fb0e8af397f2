#pragma once
// The installation rule of the interfaces through which entities reach the
// layers above them (cGameContext, cBattleHost): an object of tInterface is
// installed from its construction; the newest living one is the one Get()
// gives, and when it goes, the one it replaced comes back, even when objects
// go out of order. Get() is null while none lives. Derive as
// class cName : public cInstalled<cName>.
template <typename tInterface>
class cInstalled
{
public:
    // The chain holds the base part: it is linked while the object is still being built.
    static tInterface* Get() { return static_cast<tInterface*>(current); }

protected:
    cInstalled() : previous(current) { current = this; }
    // Unlinked from the chain of installed objects wherever it stands in it.
    virtual ~cInstalled()
    {
        cInstalled** link = &current;
        while (*link != nullptr && *link != this)
        {
            link = &(*link)->previous;
        }
        if (*link == this)
        {
            *link = previous;
        }
    }
    cInstalled(const cInstalled&) = delete;
    cInstalled& operator=(const cInstalled&) = delete;

private:
    cInstalled* previous;
    static inline cInstalled* current = nullptr;
};
