// A seeded scene, and hand-held bursts of it whose true motion and noise are known.
#pragma once

#include <cstdint>
#include <vector>

#include "image/buffer.h"

namespace arx::test {

// How a frame's content has moved from rest: turned about the frame's centre, then shifted.
struct Pose {
  double dx = 0;
  double dy = 0;
  double degrees = 0;

  // Where a frame of this pose shows what the resting frame shows at `point`.
  Point2f map(Point2f point, Size frameSize) const;
};

// Coloured boxes and discs of many sizes behind a soft lens: corners to track, edges and flat areas.
class Scene {
 public:
  explicit Scene(Size frameSize, uint32_t seed = 1);

  // One frame with luma noise of the given standard deviation, and half as much chroma noise.
  Nv21Buffer shoot(Pose pose = {}, double noise = 0, uint32_t noiseSeed = 1) const;

  Size frameSize() const { return mFrameSize; }

 private:
  Size mFrameSize;
  PlaneBuffer<uint8_t> mLuma, mV, mU;  // full resolution, with a margin around the resting frame
};

struct BurstOptions {
  int count = 5;
  double noise = 4;
  double maxShift = 3;
  double maxDegrees = 0.1;
  int restingFrame = 2;  // has no motion, so it lines up with Scene::shoot()
  uint32_t seed = 1;
};

struct Burst {
  std::vector<Nv21Buffer> frames;
  std::vector<Pose> poses;
};

Burst shootBurst(const Scene& scene, const BurstOptions& options = {});

}  // namespace arx::test
