/*
 * Builds the working context of a burst in two steps. The first picks the tuning from the board,
 * the zoom and an ISO that the digital gain may replace, then allocates the frame buffers. The
 * second takes the fusion scale and the output, derives margin, origin and border from the crop
 * record that the first stored, and allocates the planes of the engine version in use. The sensor
 * size kept here belongs to the process, not to a context, and has its own lock.
 */
#include "engine/pipeline/context.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <new>

#include "engine/pipeline/interpolator.h"
#include "image/fixed_point.h"
#include "platform/log.h"
#include "runtime/mutex.h"
#include "runtime/profile/profile.h"
#include "tuning/override_files.h"
#include "tuning/selection.h"
#include "tuning/sets.h"
#include "tuning/settings_dump.h"

namespace arx {
namespace {

constexpr int kTuningDumpLevel = 3;
// A gain of 128 stands for a factor of 1, so 224 gives 1.75.
constexpr float kUnityDigitalGain = 128;
constexpr int kWideFrame = 5312;         // from this width on, the zoom window lies two rows higher
constexpr double kReferenceBorder = 50;  // in frame pixels

Mutex gSensorDimLock;
Size gSensorDim;

// The figures are in multiples of sysinfo's mem_unit; nothing is logged if the call itself fails.
void logMemoryReport() {
  struct sysinfo memory {};
  if (sysinfo(&memory) != 0) return;
  VEXA_LOG(kError, kTagPipeline, "    totalram: %lu\n", memory.totalram);
  VEXA_LOG(kError, kTagPipeline, "    freeram: %lu\n", memory.freeram);
  VEXA_LOG(kError, kTagPipeline, "    sharedram: %lu\n", memory.sharedram);
  VEXA_LOG(kError, kTagPipeline, "    bufferram: %lu\n", memory.bufferram);
  VEXA_LOG(kError, kTagPipeline, "    totalswap: %lu\n", memory.totalswap);
  VEXA_LOG(kError, kTagPipeline, "    totalhigh: %lu\n", memory.totalhigh);
  VEXA_LOG(kError, kTagPipeline, "    freehigh: %lu\n", memory.freehigh);
}

template <typename T>
size_t bytesOf(const Buffer<T>&, size_t count) {
  return count * sizeof(T);
}
template <typename T>
size_t bytesOf(const PlaneBuffer<T>&, Size size) {
  return size.area() * sizeof(T);
}
size_t bytesOf(const Nv21Buffer&, Size size) { return Nv21::packedBytes(size); }

// The default argument is evaluated where the function is called, so the message shows the line of
// the failed allocation, not this one.
Status allocateOrReport(auto& buffer, auto extent, int line = __builtin_LINE()) {
  if (!failed(buffer.allocate(extent))) return Status::kOk;
  VEXA_LOG(kDebug, kTagPipeline, "Line no : %d allocation of %u failed", line,
           static_cast<unsigned>(bytesOf(buffer, extent)));
  logMemoryReport();
  return Status::kFailed;
}

// Needs the version and the tuning in place, as measuresDither() reads both. Each buffer gets the
// first frame's size, and the loop stops at the first failure.
Status arx_alloc_cropped_buffers(arx_vexa_private_t& ctx, const arx_vexa_sr_params_t& params) {
  const ProfileSection section("copy_cropped_data");
  const arx_vexa_buffer_t& first = *params.frames[0];
  VEXA_LOG(kDebug, kTagPipeline, "%s : buf : dim(w: %d, h: %d) crop(l: %d t: %d w: %d h: %d)", __func__,
           first.width, first.height, first.crop_left, first.crop_top, first.crop_width, first.crop_height);

  Status status = ctx.measuresDither() ? ctx.dither_noise.allocate(first.size(), Fill::kZeros) : Status::kOk;
  for (int i = 0; i < params.count && !failed(status); ++i) {
    status = ctx.frames[i].allocate(first.size(), Fill::kZeros);
  }
  if (failed(status)) {
    VEXA_LOG(kError, kTagPipeline, "%s:%d memory allocation failed", __func__, __LINE__);
    return status;
  }

  ctx.crop.width = first.width;
  ctx.crop.height = first.height;
  ctx.crop.uv_offset = static_cast<int64_t>(first.size().area());
  ctx.crop.setCrop(first.crop());
  // The top is made even and kept from going negative. In a wide frame a top of 100 becomes 99 and
  // then 98; a top of 0 stays 0.
  ctx.crop.crop_top = std::max(evenFloor(first.crop_top - (first.width >= kWideFrame ? 1 : 0)), 0);
  return Status::kOk;
}

Status allocateFirstVersionPlanes(arx_vexa_private_t& ctx) {
  const Size size = ctx.out_data.size();
  RETURN_IF_FAILED(allocateOrReport(ctx.accum, Accumulators::packedBytes(size)));
  RETURN_IF_FAILED(allocateOrReport(ctx.ref_samples, ReferenceMaps::packedBytes(ctx.map)));
  for (PlaneBuffer<uint16_t>& errors : ctx.error_maps) RETURN_IF_FAILED(allocateOrReport(errors, ctx.map));
  RETURN_IF_FAILED(allocateOrReport(ctx.class_map, ctx.map));
  RETURN_IF_FAILED(allocateOrReport(ctx.col_offsets, static_cast<size_t>(size.width)));
  for (PlaneBuffer<uint16_t>* weights : {&ctx.weight_map, &ctx.weight_sum}) {
    RETURN_IF_FAILED(allocateOrReport(*weights, ctx.map));
    fillPlane(weights->view(), static_cast<uint16_t>(ctx.initial_weight));
  }
  return Status::kOk;
}

Status allocateSecondVersionPlanes(arx_vexa_private_t& ctx) {
  RETURN_IF_FAILED(allocateOrReport(ctx.plane_b, ctx.out_data.size()));
  return ctx.tuning.enf_postproc_y.enable ? Status::kOk : allocateOrReport(ctx.weight_sum, ctx.map);
}

}  // namespace

// Up to endbv the gain is maxGain and above startbv it is minGain, with a straight line between.
// With gains from 128 to 256 and brightness limits of 0 and 4, a brightness of 1 gives 128 + 96 =
// 224, so 1.75.
float getDGain(int iso, float bv, int isoLimit, const arx_vexa_dgain_params_t& dgain) {
  if (iso < isoLimit) return 0;
  int64_t gain = bv <= dgain.endbv ? dgain.maxGain : dgain.minGain;
  if (bv > dgain.endbv && bv <= dgain.startbv) {
    const auto range = static_cast<float>(int64_t{dgain.maxGain} - dgain.minGain);
    gain += truncateSaturated(range * (dgain.startbv - bv) / (dgain.startbv - dgain.endbv) + 0.5);
  }
  return static_cast<uint16_t>(gain) / kUnityDigitalGain;
}

Status arx_vexa_pre_init(const arx_vexa_sr_params_t& params, int board, PipelineVersion version,
                         std::unique_ptr<arx_vexa_private_t>& ctx) {
  std::unique_ptr<arx_vexa_private_t> made(new (std::nothrow) arx_vexa_private_t);
  if (!made) {
    VEXA_LOG(kError, kTagPipeline, "%s:%d allocation failed", __func__, __LINE__);
    return Status::kFailed;
  }
  const arx_vexa_buffer_t& first = *params.frames[0];
  made->version = version;
  made->zoom = first.zoom;
  made->iso = first.iso;
  VEXA_LOG(kInfo, kTagPipeline, "arx_vexa_pre_init vendor :%d", board);

  const arx_vexa_tuning_set_t& set = get_tuning_set(board);
  made->tuning_version = set.stamp;
  made->dgain = get_dgain_params(board);
  update_dgain(made->dgain);
  // From the limit on, the frame's ISO gives way to the gain times the limit: 1.75 at a limit of
  // 800 makes 1400. The tuning is then selected by this value.
  if (first.iso >= set.dgain_iso_limit) {
    const double gain = getDGain(first.iso, first.bv, set.dgain_iso_limit, made->dgain);
    made->iso = truncateSaturated(gain * set.dgain_iso_limit + 0.5);
  }
  get_tuning(board, made->zoom, made->iso, made->tuning, made->chroma_tables);
  dump_tuning_settings(kTuningDumpLevel, made->dgain, made->iso, made->zoom, made->tuning);

  // Comes before the hand-over, so a failure here destroys the new context and leaves the caller's
  // pointer as it was.
  RETURN_IF_FAILED(arx_alloc_cropped_buffers(*made, params));
  ctx = std::move(made);
  return Status::kOk;
}

Status arx_vexa_init(const arx_vexa_sr_params_t& params, const arx_vexa_sr_result_t& result,
                     arx_vexa_private_t& ctx) {
  ctx.count = params.count;
  ctx.ref = params.reference;
  ctx.scale = params.scale;
  ctx.out_data = result.out->image();
  ctx.map = halfMapSize(result.out->size());

  // The fused image starts on an even grid point before the zoom window, by what the interpolator reads.
  const int step = gridStepOf(ctx.scale);
  const auto marginOf = [step](int windowStart) {
    return fusedStartBefore(windowStart * kPositionOne, step, step);
  };
  // In grid pixels; multiplied by the step it becomes a Q5 frame position. At scale 2 the step is
  // 16, so a margin of 10 lies at 160, which is frame pixel 5.
  ctx.margin = {marginOf(ctx.crop.crop_left), marginOf(ctx.crop.crop_top)};
  // The first engine's fused image starts at the margin; the second's on the even frame pixel before it.
  const auto originOf = [&](int windowStart, int margin) {
    return ctx.version == PipelineVersion::kFirst
               ? margin * step
               : fusedStartBefore(windowStart * kPositionOne, step, kPositionOne) * kPositionOne;
  };
  ctx.origin = {originOf(ctx.crop.crop_left, ctx.margin.x), originOf(ctx.crop.crop_top, ctx.margin.y)};
  const auto onGrid = [&](int position) {
    return static_cast<int>(static_cast<float>(position) * ctx.scale + 0.5);
  };
  // True only if the window's corner rounds to the grid's first pixel. The rim is then 50 frame
  // pixels wide, which is 100 grid pixels at scale 2.
  const bool atCorner = onGrid(ctx.crop.crop_left) == 0 && onGrid(ctx.crop.crop_top) == 0;
  ctx.border = atCorner ? static_cast<int>(ctx.scale * kReferenceBorder) : 0;
  // The chroma is that of the pre-processed reference, but the faces are those of the first frame.
  ctx.lut_choice = selectChromaLUT(ctx.frames[ctx.ref].chroma, &params.frames[0]->faces, ctx.chroma_tables);

  RETURN_IF_FAILED(allocateOrReport(ctx.plane_a, result.out->size()));
  return ctx.version == PipelineVersion::kFirst ? allocateFirstVersionPlanes(ctx)
                                                : allocateSecondVersionPlanes(ctx);
}

// Counts the grid pixels up to the last frame pixel. With 100 frame columns, a step of 16 and an
// origin at 3000, (3168 - 3000) / 16 + 1 gives 11 columns, unless plane_a is narrower.
Size arx_vexa_private_t::fusedOnFrames() const {
  const int step = gridStepOf(scale);
  const auto side = [step](int start, int frameLength, int length) {
    return std::clamp(((frameLength - 1) * kPositionOne - start) / step + 1, 0, length);
  };
  return {side(origin.x, crop.width, plane_a.size().width),
          side(origin.y, crop.height, plane_a.size().height)};
}

void arx_vexa_set_sensor_resolution(Size size) {
  const Mutex::Autolock lock(gSensorDimLock);
  gSensorDim = size;
}

// Returns a copy made under the lock, so width and height come from the same call of the setter.
Size arx_vexa_get_sensor_resolution() {
  const Mutex::Autolock lock(gSensorDimLock);
  return gSensorDim;
}

}  // namespace arx
