// Lets a test make one chosen allocation or thread start fail. Nothing is exported that could arm it.
#pragma once

namespace arx {

enum class Resource { kMemory, kThread };

// Asked before each request for a resource: whether to act as if the system had refused it.
[[nodiscard]] bool isInjectedFailure(Resource resource);

// Makes the nth request from now fail, counted from 1; 0 makes none fail.
void injectFailure(Resource resource, int nth);

// Whether the request that injectFailure chose is yet to come.
[[nodiscard]] bool isFailurePending(Resource resource);

}  // namespace arx
