// On ARM the address sanitizer covers the lower 3 GB only, as the kernel keeps the rest. qemu has no kernel
// up there, and hands those addresses out once a program has gone through the lower ones, which takes a few
// dozen bursts. Occupying them makes it reuse the lower ones instead.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kKernelStart = 0xC0000000;
constexpr unsigned kVectorPage = 0xFFFF0000;

// A raw system call, because the sanitizer would look for the shadow of the range.
[[gnu::constructor]] void occupyKernelAddresses() {
  syscall(SYS_mmap2, kKernelStart, kVectorPage - kKernelStart, PROT_NONE,
          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}

}  // namespace
