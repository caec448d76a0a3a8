// Spreads one job over short-lived threads. Each finds its share from its index and the count.
#pragma once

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

inline constexpr int kMaxStripThreads = kMaxFrames;  // the largest set has a thread per frame

// The work of one strip, made from any callable that takes a vexa_pthread_arg_t and returns a Status or
// nothing.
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

// Runs `count` strips that do not wait for one another and returns the first failure among their bodies.
// A strip whose thread does not start runs on the calling thread, so every strip is always done.
Status vkt_create_threads_and_wait(int count, const StripBody& body, Caller caller = Caller::kWaits);

}  // namespace arx
