// A countdown that chains sets of strip threads: a barrier within one set, or a signal to later sets.
#pragma once

#include "platform/status.h"
#include "runtime/mutex.h"

namespace arx {

// A link that was never initialised holds nobody up.
struct arx_vexa_link_t {
  Mutex mutex;  // guards the rest
  Condition cond;
  int pending = 0;  // reports still to come
  bool aborted = false;
};

// Makes the link wait for `reports` calls of down_ref_link.
void init_link(arx_vexa_link_t& link, int reports);
void down_ref_link(arx_vexa_link_t& link);

// Releases present and future waiters with a failure, for when a report can no longer come.
void abort_link(arx_vexa_link_t& link);

// Waits for all reports, or fails once the link is aborted. A null link is no obstacle.
Status wait_for_link(arx_vexa_link_t* link);

}  // namespace arx
