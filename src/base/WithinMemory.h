// A piece of work that may find no memory left, and what to do then.
//
// Invariant: where the build has C++ exceptions, a failed allocation inside
// `body` leaves it as std::bad_alloc and `onLack` gives the result instead;
// where it has none (the browser's module), a failed allocation ends the
// module at once, its host reports nomem, and only `body` is ever run.
#pragma once

#include <new>

namespace pz {

template <class Body, class OnLack>
auto WithinMemory(Body&& body, OnLack&& onLack) -> decltype(body()) {
#if defined(__cpp_exceptions)
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return onLack();
  }
#else
  (void)onLack;
  return body();
#endif
}

}  // namespace pz
