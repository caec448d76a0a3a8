// The exported functions. They check the handle, and turn every failure and exception into a result code.
#include "tarnik/tarnik.h"

#include <cstdio>
#include <memory>

#include "interface/debug_record.h"
#include "interface/instance.h"
#include "interface/target_board.h"
#include "platform/log.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"

namespace arx {
namespace {

// Callers fill these structures themselves, so a changed size would make the two sides disagree on
// where the fields lie. The size of __srimage is pinned only where pointers have 4 bytes.
static_assert(sizeof(void*) != 4 || sizeof(__srimage) == 56);
static_assert(sizeof(__srface) == 96);
static_assert(TARNIK_MAX_FRAMES == kMaxFrames && TARNIK_MAX_FACES == kMaxFaces);

constexpr char kLifetimeSection[] = "TarnikInitToRelease";
constexpr int kHighestDebugLevel = 6;

// Runs `work` on the instance behind a handle, for the exported function `caller`.
template <typename Work>
int withInstance(const char* caller, void* handle, Work work) {
  if (!handle) {
    VEXA_LOG(kError, kTagInterface, "%s:%d no engine sent\n", caller, __LINE__);
    return TARNIK_FAILED;
  }
  const Status status = withoutExceptions([&] { return work(*static_cast<VexaInstance*>(handle)); });
  return failed(status) ? TARNIK_FAILED : TARNIK_OK;
}

// The handle is written only once everything has succeeded, so after a failure it keeps the
// caller's old value. A frame count outside 1 to kMaxFrames is refused before anything is set up.
int createInstance(void** handle, int frameCount, int hdrMode) {
  VEXA_LOG(kDebug, kTagInterface, "%s version: %s", "TarnikInit", kLibraryVersion);
  VEXA_LOG(kDebug, kTagInterface, "%s commit id: %s", "TarnikInit", kCommitId);
  if (!handle || frameCount < 1 || frameCount > kMaxFrames) {
    VEXA_LOG(kError, kTagInterface, "invalid handle pointer %p or frame count %d", handle, frameCount);
    return TARNIK_FAILED;
  }
  dump_init_directory("/sdcard/Vexa", OperationMode::kZoom);
  std::printf("cur debug level :%d max : %d\n", dump_get_debug_level(), kHighestDebugLevel);

  const std::optional<TargetBoard> board = chooseTargetBoard(hdrMode);
  // A board out of range has a result code of its own, unlike the other failures here, and ends
  // the call before an instance exists.
  if (!board) return TARNIK_INVALID_BOARD;
  // Owned here until release() hands it to the caller, so a failed start or an exception frees it.
  auto instance = std::make_unique<VexaInstance>();
  if (failed(instance->start(frameCount, hdrMode, *board))) return TARNIK_FAILED;
  VEXA_LOG(kDebug, kTagInterface, "*engine: 0x%08lu, inputNum %d", loggedAddress(instance.get()), frameCount);
  *handle = instance.release();
  return TARNIK_OK;
}

// Deletes the object behind the reference, so nothing may touch `instance` afterwards. It also
// ends the profile section that a successful TarnikInit left open, before the profile is printed.
Status destroyInstance(VexaInstance& instance) {
  delete &instance;
  dump_deinit();  // only now that the engine can request no more dumps
  VEXA_LOG(kDebug, kTagInterface, " TarnikRelease X");
  profile_stop(kLifetimeSection);
  profile_print();
  return Status::kOk;
}

}  // namespace
}  // namespace arx

using arx::kTagInterface;
using arx::Status;
using arx::VexaInstance;

int TarnikInit(void** handle, int frameCount, int hdr_mode) {
  // Stays TARNIK_FAILED when an exception cuts the lambda short before the assignment.
  int result = TARNIK_FAILED;
  const Status status = arx::withoutExceptions([&] {
    arx::profile_start(arx::kLifetimeSection);
    result = arx::createInstance(handle, frameCount, hdr_mode);
    if (result != TARNIK_OK) arx::profile_stop(arx::kLifetimeSection);
  });
  if (failed(status)) VEXA_LOG(kError, kTagInterface, "%s:%d Allocation error\n", __func__, __LINE__);
  return result;
}

int TarnikAddFrame(void* handle, __srimage* image, __srinfo info) {
  return arx::withInstance(__func__, handle,
                           [&](VexaInstance& instance) { return instance.addFrame(image, info); });
}

int TarnikProcess(void* handle, __srimage* output) {
  return arx::withInstance(__func__, handle,
                           [&](VexaInstance& instance) { return instance.process(output); });
}

int Tarnik(void* handle, __srimage** inputs, __srimage* output, __srinfo info) {
  return arx::withInstance(__func__, handle, [&](VexaInstance& instance) {
    return instance.processInPlace(inputs, output, info);
  });
}

// Returns the size of the record, or 0 on failure, instead of a result code. A larger buffer is
// accepted, and the return value is still the record's size.
int TarnikGetDebugInfo(void* handle, void* buffer, int size) {
  constexpr int kRecordSize = sizeof(VexaDebugInfo);
  if (!handle) {
    VEXA_LOG(kError, kTagInterface, "no engine sent\n");
    return 0;
  }
  if (!buffer || size < kRecordSize) {
    VEXA_LOG(kError, kTagInterface, "Invalid data buffer\n");
    return 0;
  }
  arx::copyDebugRecord(static_cast<const VexaInstance*>(handle)->debugRecord(), buffer);
  return kRecordSize;
}

int TarnikRelease(void** handle) {
  // A null handle pointer and a pointer to null both become null here, which withInstance rejects.
  // The caller's own pointer isn't cleared and must not be used after a successful release.
  void* const address = handle ? *handle : nullptr;
  VEXA_LOG(kDebug, kTagInterface, " TarnikRelease E");
  VEXA_LOG(kDebug, kTagInterface, "*engine 0x%08lu", arx::loggedAddress(address));
  return arx::withInstance(__func__, address, arx::destroyInstance);
}
