// The object behind a client's handle: it takes in the frames of one burst and waits for its engine.
#pragma once

#include <memory>

#include "engine/vexa_zoom.h"
#include "image/buffer.h"
#include "image/frame.h"
#include "interface/target_board.h"
#include "platform/status.h"
#include "runtime/mutex.h"
#include "tarnik/tarnik.h"

namespace arx {

// The client calls from one thread at a time. What is refused is logged and changes nothing.
class VexaInstance {
 public:
  Status start(int frameCount, int hdrMode, TargetBoard board);
  Status addFrame(const __srimage* image, __srinfo info);
  Status process(const __srimage* output);

  // Adds all announced frames, without copying them, and processes them.
  Status processInPlace(const __srimage* const* inputs, const __srimage* output, __srinfo info);

  VexaDebugInfo debugRecord() const {
    return engine->withLock([this] { return debug; });
  }

 private:
  enum class State { kReady = 1, kProcessing = 2 };

  // What the first frame fixes for the whole burst.
  struct BurstFormat {
    Size frame;
    Size sensor;
    arx_vexa_dimensions_t zoomCrop;
  };

  float effectiveZoom(const __srimage& image, __srinfo info) const;
  BurstFormat formatOf(const __srimage& first, __srinfo info) const;
  Status checkFrame(const __srimage& image, __srinfo info, const BurstFormat& burst) const;
  Status fillVexaInput(const __srimage& image, arx_vexa_buffer_t& frame, arx_vexa_rect_t& window);
  void followFieldOfView(const __srimage& image, __srinfo info);
  void dumpFrame(const __srimage& image, const arx_vexa_buffer_t& frame, arx_vexa_rect_t window) const;
  Status waitForEngine();

  static void vexaZoomCallback(Status status, void* user);

  State state = State::kReady;
  int inputNum = 0;  // frames announced
  int added = 0;
  bool copy_frames = true;
  bool fov_enabled = false;
  BurstFormat format;
  PerFrame<Nv21Buffer> crops;  // the copies
  VexaDebugInfo debug{};

  Mutex lock;  // guards the next two
  Condition cond;
  Status error_status = Status::kOk;
  bool callback_done = false;

  std::unique_ptr<ARXVexaZoom> engine;  // last, so that its threads end before anything that they use goes
};

// The form in which handles are logged.
inline unsigned long loggedAddress(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace arx
