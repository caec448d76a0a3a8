// A camera client for tests: runs bursts through the exported functions. Link tarnik_interface to use it.
#pragma once

#include <gtest/gtest.h>

#include "support/environment.h"
#include "support/planes.h"
#include "support/scene.h"
#include "tarnik/tarnik.h"

namespace arx::test {

// An image as a camera describes it whose sensor has that size.
inline __srimage clientImage(Size size, uint8_t* data = nullptr) {
  __srimage record{};
  record.width = record.stride = record.zoom_width = record.sensor_width = size.width;
  record.height = record.zoom_height = record.sensor_height = size.height;
  record.data = data;
  record.format = TARNIK_FORMAT_NV21;
  return record;
}

inline __srimage clientImage(Nv21 packed) { return clientImage(packed.size(), packed.luma.data); }

// Holds an instance for the length of a scope. The handle is null if TarnikInit failed.
class Client {
 public:
  explicit Client(int frameCount, int hdrMode = 0) : initResult(TarnikInit(&handle, frameCount, hdrMode)) {}
  ~Client() {
    if (handle) TarnikRelease(&handle);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  int add(__srimage frame, __srinfo info) const { return TarnikAddFrame(handle, &frame, info); }

  int process(Nv21 output) const {
    __srimage record = clientImage(output);
    return TarnikProcess(handle, &record);
  }

  VexaDebugInfo debugRecord() const {
    VexaDebugInfo record{};
    TarnikGetDebugInfo(handle, &record, sizeof record);
    return record;
  }

  void* handle = nullptr;
  const int initResult;
};

struct Shot {
  __srinfo info{2.0f, 400};
  __srfacelist* faces = nullptr;
  void (*pause)(int next) = nullptr;  // called before frame `next` is added, and before TarnikProcess
};

// The whole life of an instance. Returns the result of the first call that fails.
inline int fuseInto(Nv21 output, const Burst& burst, const Shot& shot = {}, VexaDebugInfo* record = nullptr) {
  const int count = static_cast<int>(burst.frames.size());
  const Client client(count);
  if (client.initResult != TARNIK_OK) return client.initResult;
  for (int i = 0; i < count; ++i) {
    if (shot.pause) shot.pause(i);
    __srimage frame = clientImage(burst.frames[i]);
    frame.faces = shot.faces;
    if (client.add(frame, shot.info) != TARNIK_OK) return TARNIK_FAILED;
  }
  if (shot.pause) shot.pause(count);
  const int result = client.process(output);
  if (record) *record = client.debugRecord();
  return result;
}

// The same into an image of the frames' size, for a burst that must succeed.
inline Nv21Buffer fuse(const Burst& burst, const Shot& shot = {}, VexaDebugInfo* record = nullptr) {
  Nv21Buffer output = flatImage(burst.frames[0].size(), 1, 1, 1);
  EXPECT_EQ(fuseInto(output, burst, shot, record), TARNIK_OK);
  return output;
}

// Turns on the steps that no set of the first engine runs.
inline void runEveryFilter(const ScopedDeviceRoot& root) {
  root.write("/data/vexa/4x/swt_filter_settings.txt", "0 1 1\n");
  root.write("/data/vexa/4x/skinmedian_settings.txt", "0 1 0 0 0\n");
  root.write("/data/vexa/4x/dither_settings.txt", "0 1\n");
}

}  // namespace arx::test
