#pragma once
// The engine's one growable sequence: child lists, job queues, layer and widget
// lists, name-sorted lists and hash buckets are cArrays of pointers; curve keys,
// holder records and animation keys are cArrays of plain records. Elements are
// copied as raw bytes (no constructor or destructor runs), and an array of
// pointers never deletes what it points to: its holder does. Storage comes from
// the tracked heap in steps of 16 elements and only grows until Free, Shrink (or the
// destructor), so a list refilled every frame stops reallocating once it has
// seen its largest size. Indices are not tested; -1 means "the end" where noted.
// cInlineArray<T, N> is a cArray whose first N elements live inside its holder:
// no heap block until it grows past them, so an object's short lists are in the
// object's own cache lines. It is used wherever a cArray<T>& is asked for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "source/base/cMemHeap.h"
#include "source/base/cSortable.h"

template <typename T>
class cArray
{
    static_assert(std::is_trivially_copyable_v<T>, "cArray moves its elements as raw bytes");

public:
    cArray() = default;
    // Mended: the storage is released here too, so a holder that forgets Free does not leak.
    ~cArray() { Free(); }
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;
    cArray(cArray&& other) noexcept { TakeFrom(other); }
    cArray& operator=(cArray&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            TakeFrom(other);
        }
        return *this;
    }

    // Returns the new element's index.
    int Add(const T& element)
    {
        T copy = element;  // the element may live in our own storage
        Reserve(count + 1);
        data[count] = copy;
        return count++;
    }

    // index -1 appends.
    void InsertAt(int index, const T& element)
    {
        T copy = element;
        if (index == -1)
        {
            index = count;
        }
        Reserve(count + 1);
        std::memmove(static_cast<void*>(data + index + 1), data + index, sizeof(T) * size_t(count - index));
        data[index] = copy;
        count++;
    }

    // index -1 removes the last element.
    void RemoveAt(int index)
    {
        if (index == -1)
        {
            index = count - 1;
        }
        std::memmove(static_cast<void*>(data + index), data + index + 1, sizeof(T) * size_t(count - index - 1));
        count--;
    }

    void RemoveFirst() { RemoveAt(0); }

    // New elements hold whatever the storage held.
    void SetCount(int newCount)
    {
        if (newCount < 0)
        {
            newCount = 0;
        }
        Reserve(newCount);
        count = newCount;
    }

    // Whole elements are compared (a pointer by all its 64 bits); -1 when absent.
    int FindLast(const T& value) const
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (SameElement(data[i], value))
            {
                return i;
            }
        }
        return -1;
    }

    bool Contains(const T& value) const { return FindLast(value) >= 0; }

    // Removes every match, from the back; returns how many.
    int RemoveValue(const T& value)
    {
        T copy = value;
        int removed = 0;
        // Downwards: a removal shifts only the elements above it, so the walk goes on from
        // where it is instead of rescanning from the end.
        for (int i = count - 1; i >= 0; --i)
        {
            if (SameElement(data[i], copy))
            {
                RemoveAt(i);
                removed++;
            }
        }
        return removed;
    }

    int GetCount() const { return count; }
    // Bytes of storage held.
    int GetCapacity() const { return capacity; }
    T& Get(int index) { return data[index]; }
    const T& Get(int index) const { return data[index]; }
    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }
    T* GetData() { return data; }
    const T* GetData() const { return data; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    // Heap storage goes back; an inline array keeps its inline room.
    void Free()
    {
        if (!HoldsInline())
        {
            MemFree(data);
        }
        data = InlineStorage();
        count = 0;
        capacity = inlineBytes;
    }

    // Gives back heap storage beyond room for the larger of count and room elements (in whole
    // steps): the elements move to a block that size, or into an inline array's own room when
    // they fit it, in the same order. Nothing changes where the storage holds no more.
    void Shrink(int room)
    {
        if (HoldsInline() || data == nullptr)
        {
            return;
        }
        const int64_t keep = count > room ? count : room;
        const int64_t steps = (keep + growthStep - 1) / growthStep;
        int64_t needed = keep > 0 ? (steps * growthStep < 16 ? 16 : steps * growthStep) : 0;
        if (keep * int64_t(sizeof(T)) <= inlineBytes)
        {
            needed = 0;
        }
        if (needed * int64_t(sizeof(T)) >= capacity)
        {
            return;
        }
        T* held = data;
        data = needed > 0 ? static_cast<T*>(MemAlloc(size_t(needed) * sizeof(T), __FILE__, __LINE__)) : InlineStorage();
        if (count > 0)
        {
            std::memcpy(static_cast<void*>(data), held, sizeof(T) * size_t(count));
        }
        capacity = needed > 0 ? int(needed * int64_t(sizeof(T))) : inlineBytes;
        MemFree(held);
    }

    // Whether the elements are in the holder's own room (no heap block).
    bool HoldsInline() const { return inlineBytes > 0 && data == InlineStorage(); }

    // Selection sorts of pointers to cSortable objects by priority. The key is the
    // float priority when the first element asks for it, else the int priority.
    // Later drawing and save orders depend on their exact tie behaviour: the
    // ascending sort swaps equal keys, the descending one leaves them.
    void SortAscending()
    {
        SortByPriority([](auto later, auto earlier) { return later <= earlier; });
    }
    void SortDescending()
    {
        SortByPriority([](auto later, auto earlier) { return later > earlier; });
    }

private:
    void Reserve(int newCount)
    {
        if (int64_t(newCount) * int64_t(sizeof(T)) <= capacity)
        {
            return;  // what the storage held takes (an inline room need not be whole steps)
        }
        int64_t needed = 0;
        if (newCount > 0)
        {
            int64_t steps = (int64_t(newCount) + growthStep - 1) / growthStep;
            needed = steps * growthStep;
            if (needed < 16)
            {
                needed = 16;
            }
        }
        int64_t neededBytes = needed * int64_t(sizeof(T));
        if (neededBytes > capacity)
        {
            if (neededBytes > INT32_MAX)
            {
                std::fprintf(stderr, "cArray: %lld bytes exceed an array's storage\n", (long long)neededBytes);
                std::abort();
            }
            if (HoldsInline())
            {
                T* grown = static_cast<T*>(MemAlloc(size_t(neededBytes), __FILE__, __LINE__));
                std::memcpy(static_cast<void*>(grown), data, sizeof(T) * size_t(count));
                data = grown;
            }
            else
            {
                data = static_cast<T*>(MemRealloc(data, size_t(neededBytes), __FILE__, __LINE__));
            }
            capacity = int(neededBytes);
        }
    }

    static bool SameElement(const T& left, const T& right)
    {
        if constexpr (std::is_pointer_v<T> || std::is_arithmetic_v<T> || std::is_enum_v<T>)
        {
            return left == right;
        }
        else
        {
            return std::memcmp(&left, &right, sizeof(T)) == 0;
        }
    }

    template <typename Swaps>
    void SortByPriority(Swaps swaps)
    {
        static_assert(std::is_pointer_v<T> && std::is_base_of_v<cSortable, std::remove_pointer_t<T>>,
                      "the priority sorts order pointers to cSortable objects");
        if (count == 0)
        {
            return;
        }
        if (data[0]->UsesFloatPriority())
        {
            SelectionSort(swaps, [](T element) { return element->GetFloatPriority(); });
        }
        else
        {
            SelectionSort(swaps, [](T element) { return element->GetPriority(); });
        }
    }

    template <typename Swaps, typename Key>
    void SelectionSort(Swaps swaps, Key key)
    {
        for (int p = 0; p < count - 1; ++p)
        {
            for (int j = p + 1; j < count; ++j)
            {
                if (swaps(key(data[j]), key(data[p])))
                {
                    T held = data[p];
                    data[p] = data[j];
                    data[j] = held;
                }
            }
        }
    }

    // Expects this array empty with no heap storage. Heap storage changes hands; elements in
    // the other's inline room are copied (into ours while they fit), as that room cannot move.
    void TakeFrom(cArray& other)
    {
        growthStep = other.growthStep;
        if (other.HoldsInline())
        {
            if (other.count > 0)
            {
                Reserve(other.count);
                std::memcpy(static_cast<void*>(data), other.data, sizeof(T) * size_t(other.count));
            }
            count = other.count;
            other.count = 0;
            return;
        }
        count = other.count;
        capacity = other.capacity;
        data = other.data;
        other.count = 0;
        other.capacity = other.inlineBytes;
        other.data = other.InlineStorage();
    }

    template <typename, int>
    friend class cInlineArray;

    // The room of a cInlineArray, which begins right after this object.
    explicit cArray(int roomBytes) : capacity(roomBytes), inlineBytes(roomBytes), data(InlineStorage()) {}

    T* InlineStorage() const
    {
        return inlineBytes > 0 ? reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + sizeof(cArray))
                               : nullptr;
    }

    int32_t count = 0;
    int32_t capacity = 0;  // bytes
    int32_t growthStep = 16;
    int32_t inlineBytes = 0;  // the holder's room for elements, 0 for a plain cArray
    T* data = nullptr;
};

// A cArray with room for kInline elements inside itself. Moving one that holds its elements
// inline copies them; moving heap storage hands the block over, as for a cArray.
template <typename T, int kInline>
class cInlineArray : public cArray<T>
{
    static_assert(kInline > 0, "an inline array has room for at least one element");
    static_assert(alignof(T) <= alignof(cArray<T>), "the room follows the array's own fields unpadded");

public:
    cInlineArray() : cArray<T>(int(sizeof(room))) { CheckRoom(); }
    cInlineArray(const cInlineArray&) = delete;
    cInlineArray& operator=(const cInlineArray&) = delete;
    cInlineArray(cArray<T>&& other) noexcept : cArray<T>(int(sizeof(room)))
    {
        CheckRoom();
        this->TakeFrom(other);
    }
    cInlineArray(cInlineArray&& other) noexcept : cInlineArray(static_cast<cArray<T>&&>(other)) {}
    cInlineArray& operator=(cArray<T>&& other) noexcept
    {
        cArray<T>::operator=(static_cast<cArray<T>&&>(other));
        return *this;
    }
    cInlineArray& operator=(cInlineArray&& other) noexcept
    {
        return *this = static_cast<cArray<T>&&>(other);
    }

private:
    void CheckRoom() const
    {
        // The base finds the room from its own address: it must begin where the base ends.
        static_assert(sizeof(cArray<T>) % alignof(T) == 0);
        if (static_cast<const void*>(room) != static_cast<const void*>(this->InlineStorage()))
        {
            std::fprintf(stderr, "cInlineArray: the room does not follow the array\n");
            std::abort();
        }
    }

    alignas(T) unsigned char room[sizeof(T) * kInline];
};
