/*
 * Counts reports down under the link's mutex and wakes the waiters at zero or on an abort.
 * init_link must come before the first report, because it overwrites the count; it also clears an
 * earlier abort.
 */
#include "runtime/stage_link.h"

namespace arx {

void init_link(arx_vexa_link_t& link, int reports) {
  const Mutex::Autolock lock(link.mutex);
  link.pending = reports;
  link.aborted = false;
}

void down_ref_link(arx_vexa_link_t& link) {
  const Mutex::Autolock lock(link.mutex);
  if (--link.pending <= 0) link.cond.broadcast();
}

void abort_link(arx_vexa_link_t& link) {
  const Mutex::Autolock lock(link.mutex);
  link.aborted = true;
  link.cond.broadcast();
}

Status wait_for_link(arx_vexa_link_t* link) {
  if (!link) return Status::kOk;
  const Mutex::Autolock lock(link->mutex);
  link->cond.wait(link->mutex, [link] { return link->pending <= 0 || link->aborted; });
  // An abort wins even if all reports have come.
  return link->aborted ? Status::kFailed : Status::kOk;
}

}  // namespace arx
