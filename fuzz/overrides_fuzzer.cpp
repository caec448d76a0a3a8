// The input steers the values in the override files of a burst, and is itself the text of one of them.
#include "support/random_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runRandomOverrides(arx::test::Choices(0, {data, size}), {reinterpret_cast<const char*>(data), size});
  return 0;
}
