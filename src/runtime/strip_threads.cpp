/*
 * Gives the strips of a job a SystemThread each, either in a set that the caller joins later or
 * within a single call of runStrips. The threads hold only a reference to the body, so it must
 * stay in place until they are joined; a set therefore keeps the body itself.
 */
#include "runtime/strip_threads.h"

namespace arx {
namespace {

Status startStrip(SystemThread& thread, const StripBody& body, vexa_pthread_arg_t strip) {
  return thread.start([&body, strip] { return body(strip); });
}

}  // namespace

Status vkt_create_threads(vexa_pthread_t& set, int count, StripBody body) {
  if (set.count != 0 || count > kMaxStripThreads) return Status::kInvalid;
  set.body = std::move(body);
  for (; set.count < count; ++set.count) {
    // The count grows only after a successful start, and while it is not 0 the set cannot be
    // started again.
    RETURN_IF_FAILED(startStrip(set.threads[set.count], set.body, {set.count, count}));
  }
  return Status::kOk;
}

Status vkt_join_threads(vexa_pthread_t& set) {
  Status status = Status::kOk;
  // Goes through the whole array, since joining a thread that was never started gives kOk.
  for (SystemThread& thread : set.threads) status = firstFailure(status, thread.join());
  set.count = 0;
  return status;
}

Status detail::runStrips(int count, const StripBody& body, Caller caller) {
  if (count > kMaxStripThreads) return Status::kInvalid;
  vexa_pthread_t set;
  Status status = Status::kOk;
  for (int index = 0; index < count; ++index) {
    const vexa_pthread_arg_t strip{index, count};
    const bool isCallers = caller == Caller::kTakesLastStrip && index == count - 1;
    // The caller's own strip has the last index, so the other threads are under way before it
    // begins.
    if (isCallers || failed(startStrip(set.threads[index], body, strip))) {
      status = firstFailure(status, body(strip));
    }
  }
  return firstFailure(status, vkt_join_threads(set));
}

}  // namespace arx
