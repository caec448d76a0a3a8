// Assertions on a Status, and failures on demand.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/fault_injection.h"
#include "platform/status.h"

#define ASSERT_OK(expression) ASSERT_EQ(expression, ::arx::Status::kOk)
#define EXPECT_OK(expression) EXPECT_EQ(expression, ::arx::Status::kOk)

namespace arx {

inline void PrintTo(Status status, std::ostream* out) { *out << "Status " << static_cast<int>(status); }

namespace test {

// Makes the nth allocation or thread start in its scope fail, counted from 1.
class ScopedFailure {
 public:
  ScopedFailure(Resource resource, int nth) : mResource(resource) { injectFailure(resource, nth); }
  ~ScopedFailure() { injectFailure(mResource, 0); }
  ScopedFailure(const ScopedFailure&) = delete;
  ScopedFailure& operator=(const ScopedFailure&) = delete;

  // False while there have been fewer than n requests.
  bool happened() const { return !isFailurePending(mResource); }

 private:
  Resource mResource;
};

}  // namespace test
}  // namespace arx
