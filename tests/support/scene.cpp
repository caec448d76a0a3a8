/*
 * Draws a random but repeatable scene once, then photographs it under known motion and noise.
 * Scene's constructor paints shapes into full-resolution luma, V and U canvases wider than the
 * frame and softens them. shoot() goes backwards from each output pixel through a Camera to a
 * canvas position, interpolates there, adds noise and packs the result as NV21. shootBurst() draws
 * a pose and a noise seed per frame and keeps the poses beside the frames as ground truth. The
 * seeds fix the results, so the order of the random draws is part of the behaviour.
 */
#include "support/scene.h"

#include <cmath>
#include <numbers>

#include "image/fixed_point.h"
#include "support/planes.h"

// Per-pixel work is in integers: floating point is slow under emulation.
namespace arx::test {
namespace {

// Canvas added on each side of the frame, so that moderate shifts and turns still show drawn
// content. Farther out, sample() repeats the border pixels.
constexpr int kMargin = 64;
constexpr int kPixelsPerShape = 500;
constexpr int kCoordinateBits = 16;
constexpr int kFractionBits = 8;

void blurInPlace(Plane<uint8_t> plane) {
  // The horizontal pass goes to a plane of its own, so writing the result back cannot disturb rows
  // still to be read. Both passes weigh 1, 2, 1, a total of 16, which the shift by 4 removes; the
  // intermediate peak of 4 * 255 = 1020 needs the 16-bit type.
  const auto across = makePlane<uint16_t>(plane.size(), [plane](int x, int y) {
    return plane.clampedAt(x - 1, y) + 2 * plane.at(x, y) + plane.clampedAt(x + 1, y);
  });
  for (int y = 0; y < plane.height; ++y) {
    const uint16_t *above = across.clampedRow(y - 1), *middle = across.row(y),
                   *below = across.clampedRow(y + 1);
    for (int x = 0; x < plane.width; ++x) plane.at(x, y) = roundShift(above[x] + 2 * middle[x] + below[x], 4);
  }
}

// The canvas position that each pixel of a frame shows.
class Camera {
 public:
  Camera(Pose pose, Size size) {
    const double angle = pose.degrees * std::numbers::pi / 180, cosine = std::cos(angle),
                 sine = std::sin(angle);
    const double centreX = size.width / 2.0, centreY = size.height / 2.0;
    // The inverse of Pose::map: take off the centre and the shift, turn by the opposite angle,
    // then put the centre back. mX and mY become the canvas position of pixel (0, 0), and mCos and
    // mSin the steps from there.
    const double x = -centreX - pose.dx, y = -centreY - pose.dy;
    const auto fixed = [](double value) { return std::llround(std::ldexp(value, kCoordinateBits)); };
    mCos = fixed(cosine);
    mSin = fixed(sine);
    mX = fixed(cosine * x + sine * y + centreX + kMargin);
    mY = fixed(cosine * y - sine * x + centreY + kMargin);
  }

  // Bilinear, in Q16.
  int sample(ConstPlane<uint8_t> canvas, int x, int y) const {
    constexpr int kOne = 1 << kFractionBits;
    const int u = static_cast<int>(roundShift(mX + mCos * x + mSin * y, kCoordinateBits - kFractionBits));
    const int v = static_cast<int>(roundShift(mY + mCos * y - mSin * x, kCoordinateBits - kFractionBits));
    // The shift floors negative positions too, so the fraction stays in 0 to 255. For example u =
    // 16768 is column 65 with fx = 128, halfway to column 66.
    const int left = u >> kFractionBits, top = v >> kFractionBits, fx = u & (kOne - 1), fy = v & (kOne - 1);
    const auto across = [&](int row) {
      return canvas.clampedAt(left, row) * (kOne - fx) + canvas.clampedAt(left + 1, row) * fx;
    };
    return across(top) * (kOne - fy) + across(top + 1) * fy;
  }

 private:
  int64_t mCos, mSin, mX, mY;
};

}  // namespace

Point2f Pose::map(Point2f point, Size frameSize) const {
  const double angle = degrees * std::numbers::pi / 180, cosine = std::cos(angle), sine = std::sin(angle);
  const double centreX = frameSize.width / 2.0, centreY = frameSize.height / 2.0;
  const double x = point.x - centreX, y = point.y - centreY;
  return {static_cast<float>(cosine * x - sine * y + centreX + dx),
          static_cast<float>(sine * x + cosine * y + centreY + dy)};
}

Scene::Scene(Size frameSize, uint32_t seed) : mFrameSize(frameSize) {
  const Size canvas{frameSize.width + 2 * kMargin, frameSize.height + 2 * kMargin};
  mLuma =
      makePlane(canvas, [&](int x, int y) { return 70 + 100 * (x + y) / (canvas.width + canvas.height); });
  mV = flatPlane(canvas, kNeutralChroma);
  mU = flatPlane(canvas, kNeutralChroma);

  Random random(seed);
  const int shapes = static_cast<int>(canvas.area()) / kPixelsPerShape;
  for (int shape = 0; shape < shapes; ++shape) {
    const int largest = shape < shapes / 8 ? 80 : 24;  // the large ones first, so that they cover no detail
    // Braces evaluate from left to right, which fixes the draw that each field receives. Boxes may
    // start off the canvas, hence the intersection below.
    const Rect box{random.between(-8, canvas.width), random.between(-8, canvas.height),
                   random.between(5, largest), random.between(5, largest)};
    const int luma = random.between(24, 232), v = random.between(98, 158), u = random.between(98, 158);
    const bool isDisc = random.between(0, 3) == 0;
    const int diameter = std::min(box.width, box.height);
    const Rect visible = intersection(box, mLuma.bounds());
    for (int y = visible.top; y < visible.bottom(); ++y) {
      for (int x = visible.left; x < visible.right(); ++x) {
        // Doubled coordinates keep the centre of an odd diameter whole. The radius in these units
        // is the diameter itself, and the disc sits at the top left of its box.
        const int across = 2 * (x - box.left) - diameter, down = 2 * (y - box.top) - diameter;
        if (isDisc && across * across + down * down > diameter * diameter) continue;
        mLuma.at(x, y) = luma;
        mV.at(x, y) = v;
        mU.at(x, y) = u;
      }
    }
  }
  for (const Plane<uint8_t> plane : {mLuma.view(), mV.view(), mU.view()}) blurInPlace(plane);
}

Nv21Buffer Scene::shoot(Pose pose, double noise, uint32_t noiseSeed) const {
  const Camera camera(pose, mFrameSize);
  Random random(noiseSeed);
  // Scales the bell draws to the wanted deviation in Q16, the scale of Camera::sample, so that
  // expose() rounds signal and noise together.
  const int lumaNoise = static_cast<int>(std::ldexp(noise / Random::kBellSigma, 2 * kFractionBits));
  const auto expose = [&](int sample, int noiseGain) {
    return saturate<uint8_t>(roundShift(sample + noiseGain * random.bell(), 2 * kFractionBits));
  };
  const auto luma =
      makePlane(mFrameSize, [&](int x, int y) { return expose(camera.sample(mLuma, x, y), lumaNoise); });
  const auto chroma = makePlane(Nv21::chromaSize(mFrameSize), [&](int x, int y) {
    // Bytes 6 and 7 of a row both look at canvas column 6 of the frame, one in V and the other in
    // U, because a pair shares one position.
    return expose(camera.sample(x % 2 ? mU : mV, evenFloor(x), 2 * y), lumaNoise / 2);
  });
  return copyOf(ConstNv21{luma, chroma});
}

Burst shootBurst(const Scene& scene, const BurstOptions& options) {
  Random random(options.seed);
  Burst burst;
  for (int frame = 0; frame < options.count; ++frame) {
    // Drawn for the resting frame as well, so that choosing another resting frame leaves the
    // remaining poses and the noise seeds unchanged.
    const Pose shake{random.within(options.maxShift), random.within(options.maxShift),
                     random.within(options.maxDegrees)};
    burst.poses.push_back(frame == options.restingFrame ? Pose{} : shake);
    burst.frames.push_back(scene.shoot(burst.poses.back(), options.noise, random.next()));
  }
  return burst;
}

}  // namespace arx::test
