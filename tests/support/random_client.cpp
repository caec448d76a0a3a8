/*
 * Plays one client with random habits against the exported functions and reports what it did, what
 * it got and which promise was broken. The burst is drawn first, then the board and its settings,
 * and only then is the instance made and called. Decisions come from one stream of choices, so
 * adding or moving a draw changes everything that follows it. Frames and outputs live in guarded
 * memory that goes away soon after the call that used them, while the face list belongs to the
 * client and is shared by its frames.
 */
#include "support/random_client.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <sstream>
#include <thread>
#include <vector>

#include "image/fixed_point.h"
#include "support/client.h"
#include "support/guarded_bytes.h"

namespace arx::test {
namespace {

constexpr int kLeastFusedSide = 162;            // of the zoom window with its margin
constexpr int kLeastAlignedSide = 340;          // of one with enough corners to align the frames
// Used as a cap on the zoom when a frame size is chosen, so that sizes stop growing beyond it.
constexpr float kGreatestCopyZoom = 10 / 3.0f;  // from here on the margin makes up for the zoom
constexpr int kLargestFramesPerBurst = 3;       // the pixels of a burst, in frames of the largest size

enum class Subject { kShapes, kFlat, kStripes, kNoise };

struct Picture {
  Subject subject = Subject::kShapes;
  Point shift;
  int trait = 0;  // the level of a flat picture, and the width and direction of stripes
};

// The shift must not be negative, as it goes into the remainders that index `shapes`. A trait of
// 37 gives stripes 1 + 37 % 16 = 6 wide in direction 37 / 16 % 3 = 2, the diagonal one.
void paint(Plane<uint8_t> plane, ConstPlane<uint8_t> shapes, const Picture& picture, Random& random) {
  const int stripe = 1 + picture.trait % 16, direction = picture.trait / 16 % 3;
  for (int y = 0; y < plane.height; ++y) {
    uint8_t* const row = plane.row(y);
    const int v = y + picture.shift.y;
    const auto fill = [&](auto valueAt) {
      for (int x = 0; x < plane.width; ++x) row[x] = valueAt(x + picture.shift.x);
    };
    switch (picture.subject) {
      case Subject::kShapes:
        fill([&](int u) { return shapes.at(u % shapes.width, v % shapes.height) + random.next() % 8; });
        break;
      case Subject::kFlat:
        std::fill_n(row, plane.width, picture.trait);
        break;
      case Subject::kStripes:
        fill([&](int u) { return (direction == 0 ? u : direction == 1 ? v : u + v) / stripe % 2 * 255; });
        break;
      case Subject::kNoise:
        fill([&](int) { return random.next(); });
        break;
    }
  }
}

// The pixels of a client's image, and the record that describes them.
struct GuardedImage {
  GuardedImage(const __srimage& description, GuardedBytes::Tight end)
      : memory(Nv21::packedBytes({description.width, description.height}), end), record(description) {
    // The description's own pointer is replaced, so the record points into this object's memory
    // and must not outlive it.
    record.data = memory.bytes().data();
  }

  // Can be called once per image, since the memory is read-only afterwards. The scene is rendered
  // on first use and kept for later images.
  void show(const Picture& picture, uint32_t noiseSeed) const {
    static const Nv21Buffer shapes = Scene({400, 400}).shoot();
    const Nv21 image = Nv21::packed(record.data, {record.width, record.height});
    Random random(noiseSeed);
    paint(image.luma, shapes.luma, picture, random);
    // The chroma moves by whole pairs, so V and U keep their places, and by half the rows: a shift
    // of (5, 3) becomes (4, 1).
    paint(image.chroma, shapes.chroma,
          {picture.subject, {evenFloor(picture.shift.x), picture.shift.y / 2}, picture.trait}, random);
    memory.makeReadOnly();
  }

  const GuardedBytes memory;
  __srimage record;
};

// Good for a single run(), because the story, the counts and the delivered picture are not reset.
class RandomClient {
 public:
  RandomClient(Choices choices, int maxPixels, uint8_t blank)
      : mChoose(choices), mMaxPixels(maxPixels), mBlank(blank) {}

  ClientOutcome run() {
    chooseBurst();
    const int board = mChoose.oneIn(2) ? mChoose.between(0, 5) : mChoose.between(6, 36);
    const char* const scale = mChoose.oneIn(8) ? mChoose.oneOf({"1e-30", "0.3", "1", "2.7", "1e30"}) : "";
    // These settings are made before the client and undone after it is gone, so they hold for the
    // instance's whole life.
    const ScopedProperty number("vexa.targetBoard", std::to_string(board));
    const ScopedProperty flavour("ro.build.flavor", mChoose.oneIn(3) ? "fenmo" : "");
    const ScopedVariable interScale("VEXA_INTER_SCALE", scale);
    mStory << "board " << board << ", scale '" << scale << "', " << mCount << " frames of " << frameSize()
           << " at zoom " << mInfo.zoomratio << " and ISO " << mInfo.iso_modes << ":";

    const Client client(mCount, mChoose.wild());
    mHandle = client.handle;
    require(client.initResult == TARNIK_OK, "TarnikInit failed");
    // One run in five makes calls in any order, another fifth fuses in one call, and the other
    // three fifths add their frames and then process.
    if (mChoose.oneIn(5)) {
      for (int calls = mChoose.between(0, mCount + 8); calls > 0; --calls) callAnything();
    } else if (mChoose.oneIn(4)) {
      fuseInOneCall();
    } else {
      for (int i = 0; i < mCount; ++i) addFrame();
      process();
    }
    return {mStory.str(), mDelivered, mFault};
  }

 private:
  Size frameSize() const { return {mFrame.width, mFrame.height}; }

  void require(bool promise, const char* otherwise) {
    // The first broken promise is kept; later ones do not replace it.
    if (!promise && mFault.empty()) mFault = otherwise;
  }

  int longestSideBeside(int other) const { return std::min<int>(mMaxPixels / other, TARNIK_MAX_SIDE); }

  // Mostly a little above `usual`, which is cheap and can be fused.
  Size chooseSize(int usual) {
    const auto chooseSide = [&](int most) {
      if (mChoose.oneIn(16)) return std::min(mChoose.oneOf({64, 65, 160, 161, 162, 163}), most);
      // The comparison counts as 0 or 1, so this is the greatest side or one less, but never less
      // than the minimum.
      if (mChoose.oneIn(16)) return most - mChoose.between(0, most > TARNIK_MIN_SIDE);
      if (mChoose.oneIn(16)) return mChoose.between(TARNIK_MIN_SIDE, most);
      return std::min(mChoose.between(usual, usual + mChoose.oneOf({30, 250})), most);
    };
    // The second side's limit depends on the first, which keeps the area within mMaxPixels. As the
    // first is at most mMaxPixels / TARNIK_MIN_SIDE, the second can still reach the minimum.
    const int first = chooseSide(longestSideBeside(TARNIK_MIN_SIDE));
    const int second = chooseSide(longestSideBeside(first));
    return mChoose.oneIn(2) ? Size{first, second} : Size{second, first};
  }

  float chooseZoom() {
    if (mChoose.oneIn(4)) return mChoose.oneOf({1.0f, 1.0f, 1.5f, 2.0f, 4.0f, 32.0f});
    // Drawn in thousandths, so 1234 is a zoom of 1.234. The upper end is drawn first, which makes
    // small zooms the most frequent.
    return static_cast<float>(mChoose.between(1000, mChoose.oneOf({1300, 2000, 8000, 32000}))) / 1000;
  }

  // The mask clears the sign bit, so even a wild ISO is not negative.
  int chooseIso() { return mChoose.oneIn(6) ? mChoose.wild() & INT_MAX : mChoose.between(0, 3200); }

  // A value of the geometry: anything at all, or something of the order of `typical`.
  int chooseAround(int typical) { return mChoose.oneIn(6) ? mChoose.wild() : mChoose.between(0, typical); }

  // Fields that are not drawn keep what `frame` already holds, so a second call on a copy of the
  // burst's frame may change just some of them.
  void chooseWindows(__srimage& frame) {
    if (mChoose.oneIn(6)) {
      frame.zoom_width = chooseAround(frame.width + 50);
      frame.zoom_height = chooseAround(frame.height + 50);
    }
    if (mChoose.oneIn(10)) {
      frame.sensor_width = chooseAround(2 * frame.width);
      frame.sensor_height = chooseAround(2 * frame.height);
      // Makes the two widths agree, which independent draws would seldom do.
      if (mChoose.oneIn(2)) frame.zoom_width = frame.sensor_width;
    }
    if (mChoose.oneIn(3)) {
      frame.fov_left = chooseAround(frame.width);
      frame.fov_top = chooseAround(frame.height);
      frame.fov_width = chooseAround(frame.width + 50);
      frame.fov_height = chooseAround(frame.height + 50);
    }
  }

  // The list states the count as drawn, even if negative or huge, while the array holds it clamped
  // to TARNIK_MAX_FACES. Reading more entries than that would run off the array.
  void chooseFaces() {
    const int count = mChoose.oneIn(8) ? mChoose.wild() : mChoose.between(0, 3);
    mFaces = std::vector<__srface>(std::clamp<int>(count, 0, TARNIK_MAX_FACES));
    for (__srface& face : mFaces) {
      const auto edge = [&](int low) {
        return mChoose.oneIn(10) ? mChoose.wild() : mChoose.between(low, low + 1200);
      };
      // The first two edges lie in -1100 to 100 and the last two in -100 to 1100, so a face is
      // mostly the right way round but can be crossed or empty.
      face = {edge(-1100), edge(-1100), edge(-100), edge(-100), {}};
    }
    mFaceList = {count, mFaces.data()};
  }

  void chooseBurst() {
    mInfo = {chooseZoom(), chooseIso()};
    const float copySide = mChoose.oneIn(3) ? kLeastAlignedSide : kLeastFusedSide;
    // The side grows with the zoom so that the zoomed window stays large enough: 162 at zoom 2
    // asks for 324 pixels.
    const Size size = chooseSize(static_cast<int>(copySide * std::min(mInfo.zoomratio, kGreatestCopyZoom)));
    // A frame of a quarter of mMaxPixels allows 3 * 4 = 12 frames, if TARNIK_MAX_FRAMES does. The
    // product is taken in 64 bits because it may not fit an int.
    const int affordable = static_cast<int>(std::min<int64_t>(
        int64_t{kLargestFramesPerBurst} * mMaxPixels / static_cast<int64_t>(size.area()), TARNIK_MAX_FRAMES));
    mCount = std::min(mChoose.oneIn(6) ? mChoose.between(1, TARNIK_MAX_FRAMES) : mChoose.between(3, 6),
                      affordable);
    mFrame = clientImage(size);
    chooseWindows(mFrame);
    if (mChoose.oneIn(2)) {
      chooseFaces();
      mFrame.faces = &mFaceList;
    }
    mPicture = choosePicture();
    mShake = mChoose.oneOf({0, 2, 6, 60});
    mIsFickle = mChoose.oneIn(4);
    mTightEnd = mChoose.oneOf({GuardedBytes::Tight::kFront, GuardedBytes::Tight::kBack});
  }

  Picture choosePicture() {
    using enum Subject;
    const Subject subject = mChoose.oneOf({kShapes, kShapes, kShapes, kFlat, kStripes, kNoise});
    // The range reaches beyond both ends before clamping, so 0 and 255 come up far more often than
    // other levels: 41 draws in 336 each.
    return {subject, {}, std::clamp(mChoose.between(-40, 295), 0, 255)};
  }

  // Whether a fickle client changes its mind about something, in the middle of its burst.
  bool strays() { return mIsFickle && mChoose.oneIn(10); }

  // Works on a copy of mFrame, so a stray size or window lasts for one frame. Stray faces change
  // the shared list instead, and last. Each shot has its own noise seed and a shift of 0 to
  // mShake, over the same picture.
  void shootInto(std::deque<GuardedImage>& frames) {
    __srimage description = mFrame;
    if (strays()) description.height = std::max<int>(description.height - 1, TARNIK_MIN_SIDE);
    if (strays()) chooseWindows(description);
    if (strays()) chooseFaces();
    Picture shown = strays() ? choosePicture() : mPicture;
    shown.shift = {mChoose.between(0, mShake), mChoose.between(0, mShake)};
    frames.emplace_back(description, mTightEnd).show(shown, ++mShots);
  }

  void addFrame() {
    // The frame dies with this call, so the library cannot go on reading it afterwards.
    std::deque<GuardedImage> frame;
    shootInto(frame);
    __srinfo info = mInfo;
    if (strays()) info.zoomratio = mChoose.oneIn(2) ? chooseZoom() : mChoose.oneOf({0.0f, NAN, INFINITY});
    if (strays()) info.iso_modes = mChoose.wild();
    const bool isTaken = TarnikAddFrame(mHandle, &frame[0].record, info) == TARNIK_OK;
    mStory << (isTaken ? " add" : " (add)");
    mAdded += isTaken;
    // mAdded already includes this frame. Taking one beyond mCount, or any after a picture was
    // delivered, breaks the promise.
    require(!isTaken || (mAdded <= mCount && mDelivered.empty()), "a frame too many was taken");
  }

  // `call` hands the output to the library.
  void askForPicture(const char* name, auto call) {
    const Size size = mChoose.oneIn(4) ? frameSize() : chooseSize(TARNIK_MIN_SIDE);
    GuardedImage output(clientImage(size), mTightEnd);
    const std::span<uint8_t> bytes = output.memory.bytes();
    // Bytes that the library leaves unwritten keep `blank`, so runs with different blanks can
    // reveal them.
    std::ranges::fill(bytes, mBlank);
    const bool isFused = call(&output.record) == TARNIK_OK;
    mStory << (isFused ? " " : " (") << name << " " << size << (isFused ? "" : ")");
    if (!isFused) return;
    // Must come before the assignment, as a non-empty mDelivered is the mark of an earlier fusion.
    require(mDelivered.empty(), "a burst was fused twice");
    mDelivered.assign(bytes.begin(), bytes.end());
  }

  void process() {
    askForPicture("process", [&](__srimage* output) { return TarnikProcess(mHandle, output); });
  }

  void fuseInOneCall() {
    // A deque leaves its elements in place as it grows, so the record pointers gathered in
    // `inputs` stay valid.
    std::deque<GuardedImage> frames;
    std::vector<__srimage*> inputs(mCount);
    for (__srimage*& input : inputs) {
      shootInto(frames);
      input = &frames.back().record;
    }
    askForPicture("all", [&](__srimage* output) { return Tarnik(mHandle, inputs.data(), output, mInfo); });
  }

  void readDebugRecord() {
    // The buffer is one byte short, exact or one byte too long, and ends tightly, so a write
    // beyond the stated size is caught.
    const GuardedBytes buffer(sizeof(VexaDebugInfo) + mChoose.between(-1, 1), GuardedBytes::Tight::kBack);
    const int size = static_cast<int>(buffer.bytes().size());
    require(TarnikGetDebugInfo(mHandle, buffer.bytes().data(), size) <= size, "the debug record is too long");
  }

  // Eight draws in twelve add a frame, so a burst can fill up between the odder calls.
  void callAnything() {
    switch (mChoose.between(0, 11)) {
      case 0:
        return process();
      case 1:
        return fuseInOneCall();
      case 2:
        return readDebugRecord();
      case 3:
        return std::this_thread::sleep_for(std::chrono::milliseconds(mChoose.between(0, 20)));
      default:
        return addFrame();
    }
  }

  Choices mChoose;
  const int mMaxPixels;
  const uint8_t mBlank;
  std::ostringstream mStory;
  std::vector<uint8_t> mDelivered;
  std::string mFault;

  int mCount = 0;
  __srinfo mInfo{};
  __srimage mFrame{};
  std::vector<__srface> mFaces;
  // Points into mFaces, and mFrame.faces may point here, so a client must stay where it was made.
  __srfacelist mFaceList{};
  Picture mPicture;
  int mShake = 0;
  bool mIsFickle = false;
  GuardedBytes::Tight mTightEnd{};

  void* mHandle = nullptr;
  int mShots = 0;
  // Counts frames taken by TarnikAddFrame, not those passed to Tarnik.
  int mAdded = 0;
};

}  // namespace

ClientOutcome runRandomClient(Choices choices, int maxPixels, uint8_t blank) {
  const LogCapture quiet;
  return RandomClient(choices, maxPixels, blank).run();
}

}  // namespace arx::test
