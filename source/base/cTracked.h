#pragma once
// Class-level new and delete through the tracked heap.
//
// The process-wide operator new stays the C++ library's: SDL, Mesa and libstdc++
// allocate before our start-up and free after our shutdown. Engine types opt in
// instead, so every engine object is accounted to the file and line that made it:
//
//   class cCommandArg : public cTracked { ... };   // a root record: inherit cTracked
//   class cThing { public: QORRIN_TRACKED_NEW ... };  // or put the macro in the class body
//   cCommandArg* arg = QNEW cCommandArg(...);     // records this file and line
//   delete arg;                                    // back to its pool
//
// Derived classes inherit the operators (cSortable, the root of the engine's class
// tree, has them). A class with two tracked bases puts QORRIN_TRACKED_NEW in its own
// body to settle the ambiguity. Plain `new T` also works and is tagged "?".
// Blocks are 16-byte aligned; over-aligned types do not belong here.
#include <cstddef>

#include "source/base/cMemHeap.h"

#define QORRIN_TRACKED_NEW                                                                            \
    static void* operator new(std::size_t size) { return MemAlloc(size, nullptr, 0); }               \
    static void* operator new[](std::size_t size) { return MemAlloc(size, nullptr, 0); }             \
    static void* operator new(std::size_t size, const char* file, int line)                           \
    {                                                                                                 \
        return MemAlloc(size, file, line);                                                            \
    }                                                                                                 \
    static void* operator new[](std::size_t size, const char* file, int line)                         \
    {                                                                                                 \
        return MemAlloc(size, file, line);                                                            \
    }                                                                                                 \
    static void operator delete(void* block) { MemFree(block); }                                     \
    static void operator delete[](void* block) { MemFree(block); }                                   \
    static void operator delete(void* block, const char*, int) { MemFree(block); }                   \
    static void operator delete[](void* block, const char*, int) { MemFree(block); }

// `QNEW cName(args)`: a tracked object tagged with the caller's file and line.
#define QNEW new (__FILE__, __LINE__)

class cTracked
{
public:
    QORRIN_TRACKED_NEW
};
