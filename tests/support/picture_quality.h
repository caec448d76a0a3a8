// What both engines owe the picture, checked through the exported functions on the board that is set.
#pragma once

#include <gtest/gtest.h>

#include "support/client.h"

namespace arx::test {

inline Burst repeated(ConstNv21 frame, int count) {
  Burst burst;
  for (int i = 0; i < count; ++i) burst.frames.push_back(copyOf(frame));
  return burst;
}

// Unzoomed, at the ISO for which the tuning expects noise of 6 grey levels.
inline constexpr Shot kUnzoomed{.info = {1.0f, 900}};

// What the board makes of a noiseless frame: the truth, as every run sharpens.
inline Nv21Buffer truthOf(ConstNv21 clean, const Shot& shot = kUnzoomed) {
  return fuse(repeated(clean, 3), shot);
}

// A square crosses a plain lane in front of the scene.
// It must show where the reference has it, and only there.
inline void expectNoGhost(const Scene& scene, int (*referenceOf)(const VexaDebugInfo&)) {
  constexpr int kCount = 5;
  constexpr Rect kLane{8, 64, 268, 64};
  const auto placeOf = [](int frame) { return Rect{16 + 52 * frame, 76, 40, 40}; };
  const struct {
    const char* name;
    Nv21Buffer lane, subject;
  } cases[] = {
      {"as unlike as can be", flatImage(kLane.size(), 0, 2, 253), flatImage({40, 40}, 255, 253, 2)},
      {"unlike in chroma alone", flatImage(kLane.size(), 0, 2, 253), flatImage({40, 40}, 0, 253, 2)},
      {"grey on grey", flatImage(kLane.size(), 100), flatImage({40, 40}, 150)},
  };
  const Burst burst = shootBurst(scene, {.count = kCount, .noise = 3, .maxShift = 0, .maxDegrees = 0});
  const Nv21Buffer clean = scene.shoot();
  for (const auto& c : cases) {
    const auto paint = [&](Nv21 image, int frame) {
      copyImage(c.lane, image.window(kLane));
      copyImage(c.subject, image.window(placeOf(frame)));
    };
    for (int i = 0; i < kCount; ++i) paint(burst.frames[i], i);
    VexaDebugInfo record{};
    const Nv21Buffer fused = fuse(burst, kUnzoomed, &record);
    paint(clean, referenceOf(record));
    for (int i = 0; i < kCount; ++i) {
      const Rect place = placeOf(i), inside{place.left + 8, place.top + 8, 24, 24};
      EXPECT_TRUE(sameImage(fused.window(inside), clean.window(inside), 3)) << c.name << ", frame " << i;
    }

    // Leaving the other frames out altogether would be no achievement.
    const Rect still{0, kLane.bottom() + 32, clean.size().width, 64};
    const Nv21Buffer truth = truthOf(clean), alone = truthOf(burst.frames[referenceOf(record)]);
    EXPECT_GT(psnr(fused.luma.window(still), truth.luma.window(still)),
              psnr(alone.luma.window(still), truth.luma.window(still)) + 1)
        << c.name;
  }
}

}  // namespace arx::test
