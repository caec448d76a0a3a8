// The threads of an engine: the handler, which drives its state machine, and those that each run one of its
// steps. A step that fails, or runs out of memory, fails the burst.
#pragma once

#include "platform/status.h"
#include "runtime/mutex.h"
#include "runtime/thread.h"

namespace arx {

class ARXVexaZoom;

class HandlerThread final : public Thread {
 public:
  explicit HandlerThread(ARXVexaZoom& engine) : mEngine(engine) {}

  // Starts the thread unless it is running.
  Status start();

  // Asks for one more handler step, also if one is under way. Both want the engine's lock held.
  void signal();
  void requestExit() override;

 private:
  bool threadLoop() override;

  ARXVexaZoom& mEngine;
  Condition mCond;  // with the engine's lock, which also guards the next two
  bool mWakePending = false;
  bool mExit = false;
};

class PreProcessThread final : public Thread {
 public:
  explicit PreProcessThread(ARXVexaZoom& engine) : mEngine(engine) {}

  // Runs doPreProcess(first).
  Status start(int first);

 private:
  bool threadLoop() override;

  ARXVexaZoom& mEngine;
  int mFirst = 0;
};

// Runs processStage2, and ends the burst with its result.
class Stage2Thread final : public Thread {
 public:
  explicit Stage2Thread(ARXVexaZoom& engine) : mEngine(engine) {}

 private:
  bool threadLoop() override;

  ARXVexaZoom& mEngine;
};

class TrackingThread final : public Thread {
 public:
  explicit TrackingThread(ARXVexaZoom& engine) : mEngine(engine) {}

  // Waits for the thread's previous frame, then runs processStage1(index).
  Status start(int index, const char* name, int nice);

 private:
  bool threadLoop() override;

  ARXVexaZoom& mEngine;
  int mIndex = 0;
};

}  // namespace arx
