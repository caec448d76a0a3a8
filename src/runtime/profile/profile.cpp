/*
 * Keeps a process-wide table of named sections in two lists under one mutex. A start finds its
 * entry or adds one to gStarted, and the first stop after a print moves the entry to gStopped,
 * whose order is that of the table. A print logs gStopped, drops the sections that have ended and
 * hands the rest back to gStarted for the next round. The switch lives outside the mutex in two
 * atomics, so a call costs little while profiling is off.
 */
#include "runtime/profile/profile.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <string>

#include "platform/log.h"
#include "platform/system.h"
#include "runtime/mutex.h"
#include "runtime/system_thread.h"
#include "runtime/timer.h"

namespace arx {
namespace {

struct profile_info_t {
  std::string name;
  int tid = 0;  // of the first start
  Timer timer{};
  int totalMs = 0;
  int count = 0;  // starts that no stop has answered yet
};

// Lists, because moving a section from one to the other must not allocate: destructors stop sections.
using Sections = std::list<profile_info_t>;

std::atomic<bool> gPropertyIsRead = false;
std::atomic<bool> gEnabled = false;

Mutex gMutex;       // guards both lists
Sections gStarted;  // not yet stopped since the last print
Sections gStopped;  // in the order of their first stops

Sections::iterator find(Sections& sections, const char* name) {
  return std::find_if(sections.begin(), sections.end(),
                      [name](const auto& section) { return section.name == name; });
}

// Searches both lists, because a section that was stopped and starts again keeps its place in
// gStopped. The reference stays valid when the entry is spliced later, since list nodes do not
// move.
profile_info_t& findOrAdd(const char* name) {
  for (Sections* sections : {&gStarted, &gStopped}) {
    if (const auto section = find(*sections, name); section != sections->end()) return *section;
  }
  return gStarted.emplace_back(profile_info_t{name, currentThreadId()});
}

void logTable(const Sections& sections) {
  const auto digits = [](int value) { return static_cast<int>(std::to_string(value).size()); };
  int tidWidth = 1, nameWidth = 0, totalWidth = 1;
  for (const profile_info_t& section : sections) {
    tidWidth = std::max(tidWidth, digits(section.tid));
    nameWidth = std::max(nameWidth, static_cast<int>(section.name.size()));
    totalWidth = std::max(totalWidth, digits(section.totalMs));
  }
  constexpr int kFixedWidth = 5;  // two blanks and " ms"
  // With tid 1234, name "warp" and total 56 the rule has 4 + 4 + 2 + 5 = 15 characters, the length
  // of "1234 warp 56 ms".
  const std::string rule(tidWidth + nameWidth + totalWidth + kFixedWidth, '=');
  for (const char* line : {rule.c_str(), "Profile", rule.c_str()}) {
    logMessage(LogLevel::kInfo, kTagProfile, "%s", line);
  }
  for (const profile_info_t& section : sections) {
    logMessage(LogLevel::kInfo, kTagProfile, "%*d %*s %*d ms", tidWidth, section.tid, nameWidth,
               section.name.c_str(), totalWidth, section.totalMs);
  }
  logMessage(LogLevel::kInfo, kTagProfile, "%s", rule.c_str());
}

}  // namespace

void profile_start(const char* name) {
  if (!gPropertyIsRead) {
    // gEnabled is set before gPropertyIsRead, so a thread that finds the second one true also sees
    // the fresh switch.
    gEnabled = systemPropertyInt("persist.vexa.profile") != 0;
    gPropertyIsRead = true;
  }
  if (!gEnabled) return;
  const Mutex::Autolock lock(gMutex);
  profile_info_t& section = findOrAdd(name);
  ++section.count;
  // Started last, so that neither the wait for the lock nor the search counts as time of the
  // section.
  section.timer.start();
}

void profile_stop(const char* name) {
  if (!gEnabled) return;
  const Mutex::Autolock lock(gMutex);
  // Only the first stop since a print moves the entry. Later stops find it in gStopped and leave
  // the order alone.
  if (const auto first = find(gStarted, name); first != gStarted.end()) {
    gStopped.splice(gStopped.end(), gStarted, first);
  }
  const auto section = find(gStopped, name);
  // A name without an entry was never started while profiling was on, or a print has dropped it
  // since.
  if (section == gStopped.end()) return;
  section->timer.stop();
  // Each interval is cut to whole milliseconds before it is added: two of 1.9 ms make 2, not 3.
  section->totalMs += static_cast<int>(section->timer.getElapsedTimeInMilliSec());
  // A surplus stop leaves 0. A negative count would fail the test for 0 in profile_print, and the
  // entry would never be dropped.
  section->count = std::max(section->count - 1, 0);
}

void profile_print() {
  gPropertyIsRead = false;
  const Mutex::Autolock lock(gMutex);
  if (gEnabled && !gStopped.empty()) logTable(gStopped);
  gStopped.remove_if([](const profile_info_t& section) { return section.count == 0; });
  for (profile_info_t& running : gStopped) running.totalMs = 0;
  // The entries that are left keep their count and running timer. Back in gStarted, they take
  // their place in the next table from their next stop.
  gStarted.splice(gStarted.end(), gStopped);
}

}  // namespace arx
