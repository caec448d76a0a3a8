// The result of every operation that can fail.
#pragma once

#include <type_traits>

namespace arx {

// clang-format off
enum class [[nodiscard]] Status {
  kOk = 0,
  kFailed = -1,         // memory or a thread could not be had, or the input cannot be processed
  kStopTracking = -12,  // the tracker has no reference to follow, so no further frame can be tracked
  kInvalid = -22,       // the call does not fit the object's state
};
// clang-format on

[[nodiscard]] constexpr bool failed(Status status) { return status != Status::kOk; }

constexpr Status firstFailure(Status first, Status second) { return failed(first) ? first : second; }

// Runs `work`, which returns a Status or nothing. Our code throws nothing, but the standard containers do
// when memory runs out; thread bodies and exported functions stop that here.
template <typename Work>
Status withoutExceptions(Work&& work) noexcept {
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      return Status::kOk;
    } else {
      return work();
    }
  } catch (...) {
    return Status::kFailed;
  }
}

}  // namespace arx

// Returns from the calling function with the status of `expression` if that is a failure.
#define RETURN_IF_FAILED(expression)                                                        \
  do {                                                                                      \
    if (const ::arx::Status status_ = (expression); ::arx::failed(status_)) return status_; \
  } while (false)
