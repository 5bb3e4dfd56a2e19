#pragma once
// Buffers that are written whole before they are read: filling them with
// zeros first would cost a pass over memory for nothing. The standard
// library's make_unique_for_overwrite does this too, but not every library
// the project is built with has it yet (the WebAssembly build's).

#include <cstddef>
#include <memory>

namespace tessaline {

// An array of `size` default-initialised elements: for char and the other
// scalar types, memory left as the allocator gave it.
template <typename T>
std::unique_ptr<T[]> MakeUninitializedArray(std::size_t size) {
  return std::unique_ptr<T[]>(new T[size]);
}

}  // namespace tessaline
