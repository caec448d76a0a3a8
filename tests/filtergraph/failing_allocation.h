// Failure on demand for operator new, in the test binary whose sources include failing_allocation.cpp.
#pragma once

namespace arx::test {

// Makes the nth operator new of this thread in its scope throw, counted from 1. Other threads are untouched.
class FailingAllocation {
 public:
  explicit FailingAllocation(int nth);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // False while there have been fewer than n allocations.
  bool happened() const;
};

}  // namespace arx::test
