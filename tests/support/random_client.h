// Clients and override files made up at random, for the seeded tests and the fuzzers alike.
// Link tarnik_random_client to use them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/choices.h"

namespace arx::test {

struct ClientOutcome {
  std::string story;             // the burst and the calls, the refused ones in brackets
  std::vector<uint8_t> picture;  // empty unless one was delivered
  std::string fault;             // the promise that the library broke; empty for none
};

// The life of one instance, on any board, in the hands of a client that may do anything short of passing a
// bad pointer. Its frames are read-only, exactly sized and gone after each call; its output is filled with
// `blank` beforehand. No frame or output has more than `maxPixels`.
ClientOutcome runRandomClient(Choices choices, int maxPixels, uint8_t blank = 0);

// An orderly burst under override files of any values. `rawText`, if any, is the whole of one of the files.
// Returns whether it was fused.
bool runRandomOverrides(Choices choices, std::string_view rawText = {});

}  // namespace arx::test
