#include "noise/wavelet/wavelet_filter.h"

#include <ctime>
#include <optional>

#include "noise/wavelet/swt_level.h"
#include "platform/log.h"
#include "runtime/strip_threads.h"

namespace arx {
namespace {

constexpr int kWaveletStrips = 4;
constexpr std::clock_t kClocksPerMillisecond = CLOCKS_PER_SEC / 1000;

// Level `level` with all the coarser ones, which have to be built before it.
template <int level, int levels>
struct LevelChain {
  LevelChain(const WaveletFilterParams& params, const SWTInput& input, NoiseFilter<levels>* parent)
      : coarser(params, input, parent),
        own(NoiseCurve::of(params.thresholds[level], params.slopes[2 * level], params.slopes[2 * level + 1]),
            input, coarser.head(), parent) {}

  ISWTLevel* head() { return &own; }

  LevelChain<level + 1, levels> coarser;
  SWTLevel<level, levels> own;
};

template <int levels>
struct LevelChain<levels, levels> {
  LevelChain(const WaveletFilterParams&, const SWTInput&, NoiseFilter<levels>*) {}

  ISWTLevel* head() { return nullptr; }
};

// All that one thread needs for its rows. Strips share nothing but the two planes.
template <int levels>
class NoiseFilterStrip {
 public:
  NoiseFilterStrip(const SWTInput& input, Plane<uint8_t> destination, const WaveletFilterParams& params)
      : mOutput(input, destination), mLevels(params, input, &mOutput) {}
  NoiseFilterStrip(const NoiseFilterStrip&) = delete;
  NoiseFilterStrip& operator=(const NoiseFilterStrip&) = delete;

  // A strip has read each of its own rows for the last time before it writes it, so only its neighbours'
  // rows need saving when the filter runs in place.
  Status prepare(bool inPlace) {
    RETURN_IF_FAILED(mOutput.allocate());
    for (ISWTLevel* level = mLevels.head(); level; level = level->getNextLevel()) {
      RETURN_IF_FAILED(level->allocate());
    }
    return inPlace ? mLevels.own.preserveSurroundings() : Status::kOk;
  }

  // The body of the strip's thread.
  void thread_func() {
    for (int row = 0; row < mLevels.own.totalRows(); ++row) mLevels.own.enqueueLine();
    for (ISWTLevel* level = mLevels.head(); level; level = level->getNextLevel()) level->calcRemainder();
  }

 private:
  NoiseFilter<levels> mOutput;
  LevelChain<0, levels> mLevels;
};

template <int levels>
Status filterInStrips(ConstPlane<uint8_t> source, Plane<uint8_t> destination,
                      const WaveletFilterParams& params) {
  if (source.empty()) return Status::kOk;

  // A strip lower than the filter's reach would work mostly on its neighbours' rows.
  constexpr int kReach = (1 << levels) - 1;
  const int count = source.height / kWaveletStrips >= kReach ? kWaveletStrips : 1;

  std::array<std::optional<NoiseFilterStrip<levels>>, kWaveletStrips> strips;
  for (int index = 0; index < count; ++index) {
    const StripShare rows = stripShareOf(source.height, source.height / count, {index, count});
    strips[index].emplace(SWTInput{source, rows.offset, rows.length}, destination, params);
    RETURN_IF_FAILED(strips[index]->prepare(source.data == destination.data));
  }
  return vkt_create_threads_and_wait(count,
                                     [&](vexa_pthread_arg_t strip) { strips[strip.index]->thread_func(); });
}

}  // namespace

Status NoiseFilterSubtractive(ConstPlane<uint8_t> source, Plane<uint8_t> destination,
                              const WaveletFilterParams& params) {
  const std::clock_t start = std::clock();
  VEXA_LOG(kInfo, kTagNoise, "Noise FILTER params coef [%hi][%hi][%hi] num levels %d \n",
           params.thresholds[0], params.thresholds[1], params.thresholds[2], params.levels);
  if (params.levels != 2 && params.levels != 3) {
    VEXA_LOG(kError, kTagNoise, "%s: Only supporting 2 and 3 level filter\n", __func__);
    return Status::kFailed;
  }

  RETURN_IF_FAILED(params.levels == 3 ? filterInStrips<3>(source, destination, params)
                                      : filterInStrips<2>(source, destination, params));

  VEXA_LOG(kInfo, kTagNoise, "Time taken for NoiseFilterSubtractive is %ld \n",
           static_cast<long>((std::clock() - start) / kClocksPerMillisecond));
  return Status::kOk;
}

}  // namespace arx
