// One object on the heap, on the lines that its type asks for, made and
// unmade without the C++ runtime (its operator new would need libstdc++):
// for state that threads share, which a small stack should not hold, and
// for what a C caller is handed.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace common::system {

// A T made from `arguments` in memory of its own; nullptr where there is
// no memory for it.
template <typename T, typename... Arguments>
T* make_on_heap(Arguments&&... arguments)
{
    constexpr std::size_t bytes = (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T);
    void* const memory = std::aligned_alloc(alignof(T), bytes);
    return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

// Unmakes what make_on_heap made; nullptr does nothing.
template <typename T>
void unmake(T* object)
{
    if (object != nullptr) {
        object->~T();
        std::free(object);
    }
}

} // namespace common::system
