// Allocation in the browser's module: memory that runs out ends the module.
//
// Invariant: `operator new` gives memory or does not return. The module has
// no exceptions, and the library's own operator new then hands back a null
// pointer, which the code that asked writes through (the module's data from
// address 0 up is overwritten, and it goes on with it); here a failed
// allocation traps instead, the page sees the trap and reports nomem with
// a fresh module, as the host's invariant says.
#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <new>

namespace {

[[noreturn]] void outOfMemory() { __builtin_trap(); }

void* allocate(std::size_t size) {
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  outOfMemory();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
  std::size_t rounded = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  outOfMemory();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
