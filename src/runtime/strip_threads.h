// Spreads one job over short-lived threads. Each finds its share from its index and the count.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "image/frame.h"
#include "platform/status.h"
#include "runtime/system_thread.h"

namespace arx {

// Which strip of how many a body is to do. The job itself is what the body captures.
struct vexa_pthread_arg_t {
  int index = 0;
  int count = 1;
};

// The rows or columns that one strip takes.
struct StripShare {
  int offset, length;
};

// Every strip takes `regular` of `total` while that much is left, and the last one takes the rest.
constexpr StripShare stripShareOf(int total, int regular, vexa_pthread_arg_t strip) {
  const int offset = std::min(strip.index * regular, total);
  const int rest = total - offset;
  return {offset, strip.index == strip.count - 1 ? rest : std::min(regular, rest)};
}

inline constexpr int kMaxStripThreads = kMaxFrames;  // the largest set has a thread per frame

// The work of one strip: any callable that takes a vexa_pthread_arg_t and returns a Status or nothing.
class StripBody {
 public:
  StripBody() = default;

  template <typename Body>
  StripBody(Body body)  // NOLINT(google-explicit-constructor)
      : mBody([body = std::move(body)](vexa_pthread_arg_t strip) {
          return withoutExceptions([&] { return body(strip); });
        }) {}

  Status operator()(vexa_pthread_arg_t strip) const { return mBody(strip); }

 private:
  std::function<Status(vexa_pthread_arg_t)> mBody;
};

// A set of strip threads that is joined later, at the latest by its destructor.
struct vexa_pthread_t {
  StripBody body;
  std::array<SystemThread, kMaxStripThreads> threads;
  int count = 0;  // threads started
};

// Starts `count` threads and returns. It stops at the first that does not start; the caller must then abort
// the links on which the others wait for it, and join them.
Status vkt_create_threads(vexa_pthread_t& set, int count, StripBody body);

// Waits for all threads of the set and returns the first failure among their bodies.
Status vkt_join_threads(vexa_pthread_t& set);

enum class Caller { kWaits, kTakesLastStrip };

namespace detail {
Status runStrips(int count, const StripBody& body, Caller caller);
}  // namespace detail

// Runs `count` strips that do not wait for one another and returns the first failure among their bodies.
// A strip whose thread does not start runs on the calling thread, so every strip is always done.
template <typename Body>
Status vkt_create_threads_and_wait(int count, const Body& body, Caller caller = Caller::kWaits) {
  return detail::runStrips(count, std::cref(body), caller);  // a copy of the body might allocate, and throw
}

}  // namespace arx
