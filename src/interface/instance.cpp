/*
 * Takes in the frames of one burst, hands them to the engine and blocks until the engine reports
 * the result. start creates the engine and must come first. addFrame checks each frame, lets the
 * first one fix the burst's format, and passes on a record that points at a copy or at the
 * client's own pixels. process closes the burst and waits for vexaZoomCallback, which shares
 * callback_done and error_status with it under `lock`. The state goes from ready to processing and
 * not back, so an instance serves a single burst.
 */
#include "interface/instance.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/factory.h"
#include "engine/pipeline/context.h"
#include "image/fixed_point.h"
#include "interface/debug_record.h"
#include "interface/frame_geometry.h"
#include "platform/log.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/dump/text_dumps.h"
#include "runtime/profile/profile.h"
#include "runtime/timer.h"

namespace arx {
namespace {

constexpr float kDefaultInterScale = 1.5f;
constexpr float kAssumedBrightness = 100.0f;  // the client sends none
constexpr double kTeleCameraZoomLead = 1.5;   // a zoom this far beyond the field of view means the tele lens
constexpr int kOutputDumpLevel = 1;
constexpr int kInputDumpLevel = 2;

float chooseInterScale() {
  const char* text = std::getenv("VEXA_INTER_SCALE");
  // strtof returns 0 for text that is no number, so this case, an unset variable, a negative value
  // and an infinite one all end in the default.
  const float scale = text ? std::strtof(text, nullptr) : 0;
  if (!std::isfinite(scale) || scale <= 0) return kDefaultInterScale;
  std::printf("\nIntermediate Scale factor is %f\n", scale);
  return scale;
}

Size sizeOf(const __srimage& image) { return {image.width, image.height}; }
ConstNv21 pixelsOf(const __srimage& image) { return ConstNv21::packed(image.data, sizeOf(image)); }

bool isUsable(const __srimage& image) {
  const auto isSide = [](int side) { return side >= TARNIK_MIN_SIDE && side <= TARNIK_MAX_SIDE; };
  return isSide(image.width) && isSide(image.height) && image.stride >= 0 &&
         image.stride <= TARNIK_MAX_SIDE && image.data;
}

Status checkInput(const __srimage* image, __srinfo info) {
  // Null is handled apart because the message further down reads the image's fields.
  if (!image) {
    VEXA_LOG(kError, kTagInterface, "%s : invalid input inbuf zoomratio : %f iso_modes :%d ", __func__,
             info.zoomratio, info.iso_modes);
    return Status::kFailed;
  }
  // A NaN fails both comparisons and is refused with the values out of range.
  const bool isZoom = info.zoomratio >= float{TARNIK_MIN_ZOOM} && info.zoomratio <= float{TARNIK_MAX_ZOOM};
  if (isUsable(*image) && image->format == TARNIK_FORMAT_NV21 && isZoom && info.iso_modes >= 0) {
    return Status::kOk;
  }
  VEXA_LOG(kError, kTagInterface,
           "%s : invalid input inbuf (w : %d , h: %d s: %d format :%d ) zoomratio : %f iso_modes :%d ",
           __func__, image->width, image->height, image->stride, image->format, info.zoomratio,
           info.iso_modes);
  return Status::kFailed;
}

Status checkOutput(const __srimage* output) {
  if (!output) {
    VEXA_LOG(kError, kTagInterface, "%s : invalid Null output buf", __func__);
    return Status::kFailed;
  }
  if (isUsable(*output)) return Status::kOk;
  VEXA_LOG(kError, kTagInterface, "%s : invalid output buf (w : %d , h: %d s: %d ptr :%p )", __func__,
           output->width, output->height, output->stride, output->data);
  return Status::kFailed;
}

}  // namespace

Status VexaInstance::start(int frameCount, int hdrMode, TargetBoard board) {
  inputNum = frameCount;
  fov_enabled = board.hasFieldOfView;
  debug = makeDebugRecord(board.number, frameCount, hdrMode);
  // The engine gets `this` for its callback and the address of `debug`, so the instance must stay
  // where it is while the engine lives. `debug` is filled beforehand because start receives it.
  engine = createEngine(board.number, vexaZoomCallback, this);
  return engine->start({frameCount, chooseInterScale(), board.number}, &debug);
}

// A field of view replaces the zoom that was asked for.
float VexaInstance::effectiveZoom(const __srimage& image, __srinfo info) const {
  const std::optional<float> ratio = fieldOfViewRatio(image);
  // Cuts the ratio to hundredths: 4000 / 3000 = 1.333 becomes 1.33. With no ratio, or with the
  // field of view disabled, the client's zoom stands.
  return fov_enabled && ratio ? std::floor(*ratio * 100) / 100 : info.zoomratio;
}

VexaInstance::BurstFormat VexaInstance::formatOf(const __srimage& first, __srinfo info) const {
  const Size sensor{first.sensor_width, first.sensor_height};
  return {sizeOf(first), sensor, zoomCropSize(first, sensor, effectiveZoom(first, info))};
}

// The zoom window is worked out from the frame's own values but with the sensor of the first
// frame. It is only tested for emptiness here; the crop that is used for each frame is the
// burst's.
Status VexaInstance::checkFrame(const __srimage& image, __srinfo info, const BurstFormat& burst) const {
  if (sizeOf(image) != burst.frame) {
    VEXA_LOG(kError, kTagInterface, "a frame of %dx%d in a burst of %dx%d", image.width, image.height,
             burst.frame.width, burst.frame.height);
    return Status::kFailed;
  }
  const float zoom = effectiveZoom(image, info);
  if (zoomCropSize(image, burst.sensor, zoom).empty()) {
    VEXA_LOG(kError, kTagInterface, "empty zoom window (window %dx%d, sensor %dx%d, zoom %f)",
             image.zoom_width, image.zoom_height, burst.sensor.width, burst.sensor.height, zoom);
    return Status::kFailed;
  }
  return Status::kOk;
}

Status VexaInstance::addFrame(const __srimage* image, __srinfo info) {
  RETURN_IF_FAILED(checkInput(image, info));
  if (state != State::kReady) {
    VEXA_LOG(kError, kTagInterface, "%s: invalid state: %d", __func__, static_cast<int>(state));
    return Status::kInvalid;
  }
  // This also keeps `added`, the index into `crops`, below the announced number.
  if (added == inputNum) {
    VEXA_LOG(kError, kTagInterface, "more than the %d frames announced", inputNum);
    return Status::kInvalid;
  }
  VEXA_LOG(kDebug, kTagInterface,
           "engine: 0x%08lu inImg(w: %d, h: %d, s: %d, d: %p, f: %d) srInfo(z: %f, i: %d, f: %d)",
           loggedAddress(this), image->width, image->height, image->stride, image->data, image->format,
           info.zoomratio, info.iso_modes, faceCount(*image));

  // If this frame is refused further down, `added` stays 0 and the next frame sets the format
  // anew.
  if (added == 0) format = formatOf(*image, info);
  RETURN_IF_FAILED(checkFrame(*image, info, format));
  arx_vexa_buffer_t frame;
  arx_vexa_rect_t window;
  RETURN_IF_FAILED(fillVexaInput(*image, frame, window));
  // Must follow fillVexaInput, which sets the size and the crop that the faces are placed by.
  frame.faces = convertFaces(*image, format.zoomCrop, frame);
  // A larger value is held at the 16-bit limit: 40000 becomes 32767. checkInput has already
  // refused negative ones.
  frame.iso = saturate<int16_t>(info.iso_modes);
  frame.zoom = effectiveZoom(*image, info);
  frame.bv = kAssumedBrightness;

  if (added == 0) arx_vexa_set_sensor_resolution(format.sensor);
  // May change the engine's board, so it runs before the first frame is handed over.
  if (fov_enabled) followFieldOfView(*image, info);
  recordFaces(frame.faces, debug);
  if (dump_is_wanted(kInputDumpLevel)) dumpFrame(*image, frame, window);

  // An engine whose burst has failed takes no more frames, and it is `process` that reports the failure.
  static_cast<void>(engine->addInputFrame(frame));
  if (added == 0) engine->addDenoiseFrame(frame);
  // Counted last: until here `added` is this frame's number and its slot in `crops`, and after a
  // failed allocation the next frame uses the same slot again.
  ++added;
  return Status::kOk;
}

// Gives the record its pixels and its zoom window. `window` is where the copy was taken, if one was.
Status VexaInstance::fillVexaInput(const __srimage& image, arx_vexa_buffer_t& frame,
                                   arx_vexa_rect_t& window) {
  Size size = format.frame;
  // Unless a copy replaces it below, this is the client's own memory, which must then stay valid
  // until the engine is done with the burst.
  frame.data = image.data;
  // The pipeline works on even sizes, so an odd frame is always copied.
  if (copy_frames || size.width % 2 != 0 || size.height % 2 != 0) {
    size = copySize(format.frame, format.zoomCrop);
    // Set only when a copy is made; `window` is in pixels of the client's image, while the crop
    // below is in pixels of the copy.
    window = copyWindow(image, size, fov_enabled);
    if (failed(crops[added].allocate(size))) {
      VEXA_LOG(kError, kTagInterface, "%s:%d Memory allocation fail", __func__, __LINE__);
      return Status::kFailed;
    }
    copyImage(pixelsOf(image).window(window), crops[added]);
    frame.data = crops[added].luma.data;
  }
  frame.num = added;
  frame.width = size.width;
  frame.height = size.height;
  // Chroma follows the luma plane without a gap, so its offset is the number of luma pixels: 2224
  // x 1680 gives 3736320.
  frame.uv_offset = static_cast<int64_t>(size.area());
  frame.setCrop(centredCrop(size, format.zoomCrop));
  return Status::kOk;
}

void VexaInstance::followFieldOfView(const __srimage& image, __srinfo info) {
  VEXA_LOG(kDebug, kTagInterface, "FOV Info fov_left %d, fov_top %d, fov_width %d, fov_height %d",
           image.fov_left, image.fov_top, image.fov_width, image.fov_height);
  const float zoom = effectiveZoom(image, info);
  if (const std::optional<float> ratio = fieldOfViewRatio(image)) {
    // With a ratio of 2.0 the board changes for a requested zoom above 3.5. Only the first frame
    // decides, so that the whole burst runs with one tuning. The comparison uses the client's
    // zoom, since the effective zoom is the ratio itself and could not exceed it.
    if (added == 0 && info.zoomratio > *ratio + kTeleCameraZoomLead) {
      const int board = engine->targetBoard();
      engine->setTargetBoard(teleCameraBoard(board));
      VEXA_LOG(kDebug, kTagInterface, "Update tuning from %d to %d", board, engine->targetBoard());
    }
    VEXA_LOG(kDebug, kTagInterface, "Update zoomratio from %f to %f", info.zoomratio, zoom);
  }
  if (added == 0) {
    const Rect fov{image.fov_left, image.fov_top, image.fov_width, image.fov_height};
    dump_sr_extra_info(kInputDumpLevel, fov_enabled, fov, zoom, engine->targetBoard());
  }
}

void VexaInstance::dumpFrame(const __srimage& image, const arx_vexa_buffer_t& frame,
                             arx_vexa_rect_t window) const {
  // Faces and crop are relative to the copy; adding the origin of the copy's window puts them back
  // into the client's image, which is the one that is dumped.
  const auto inClientImage = [window](Rect rect) {
    return lls::Rect{window.left + rect.left, window.top + rect.top, window.left + rect.right(),
                     window.top + rect.bottom()};
  };
  dump_sr_info(kInputDumpLevel, format.frame, frame.zoom, frame.iso);
  if (frame.num == 0) {
    dump_sr_crop_info(kInputDumpLevel, {image.width, image.height, image.width, image.height});
    const lls::Rect crop = inClientImage(frame.crop());
    const int board = engine->targetBoard();
    dump_lls_info(
        kInputDumpLevel,
        {.short_iso = static_cast<uint32_t>(frame.iso), .hdr_mode = static_cast<uint32_t>(debug.hdr_mode)},
        {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), crop.left, crop.top,
         crop.right, crop.bottom},
        {.sensor = board, .is_dual = fov_enabled, .full = format.sensor, .main_sensor_type = board});
  }
  dump_nv21(kInputDumpLevel, pixelsOf(image), formatText("%03d", frame.num));

  std::array<lls::Rect, kMaxFaces> faces;
  // The array is large enough because convertFaces stores no more than kMaxFaces.
  std::ranges::transform(frame.faces.list(), faces.begin(), inClientImage);
  dump_face_info(kInputDumpLevel, std::span(faces).first(frame.faces.count));
}

Status VexaInstance::process(const __srimage* output) {
  const ProfileSection section("TarnikProcess");
  Timer timer;
  timer.start();
  // A refused output leaves the state ready, so the client can call again with another buffer.
  RETURN_IF_FAILED(checkOutput(output));
  // One frame is enough: a burst may be closed with fewer frames than were announced.
  if (state != State::kReady || added == 0) {
    VEXA_LOG(kError, kTagInterface, "%s: invalid state: %d %d", __func__, static_cast<int>(state), added);
    return Status::kInvalid;
  }
  VEXA_LOG(kDebug, kTagInterface, "engine: 0x%08lu outImg(w: %d, h: %d, s: %d, d: %p, f: %d)",
           loggedAddress(this), output->width, output->height, output->stride, output->data, output->format);
  VEXA_LOG(kDebug, kTagInterface, "PROFILE: Start processing");
  // Set before the engine is told, so that further frames and a second call are refused from here
  // on, even if the burst fails.
  state = State::kProcessing;

  arx_vexa_buffer_t record;
  record.width = output->width;
  record.height = output->height;
  record.setCrop(Rect::of(record.size()));
  record.data = output->data;
  engine->done(&record);
  // `record` is a local variable whose address the engine has been given, so this function must
  // not return before the callback has come.
  const Status status = waitForEngine();

  VEXA_LOG(kDebug, kTagInterface, "PROFILE: Processing done %f ms", timer.getElapsedTimeInMilliSec());
  // Dumped after the wait, when the engine has reported its end; the dump is made on failure too,
  // as the status is not looked at.
  dump_nv21(kOutputDumpLevel, record.image(), "output");
  dump_out_info(kOutputDumpLevel, record.size());
  return status;
}

Status VexaInstance::processInPlace(const __srimage* const* inputs, const __srimage* output, __srinfo info) {
  // The engine reads a frame until the burst ends, so none is queued before all of them are known to be good.
  if (added > 0) {
    VEXA_LOG(kError, kTagInterface, "%s: invalid state: %d %d", __func__, static_cast<int>(state), added);
    return Status::kInvalid;
  }
  for (int i = 0; i < inputNum; ++i) {
    // A null array is treated like a null frame and refused by checkInput. The first pass checks
    // inputs[0], so formatOf can read it from then on.
    RETURN_IF_FAILED(checkInput(inputs ? inputs[i] : nullptr, info));
    RETURN_IF_FAILED(checkFrame(*inputs[i], info, formatOf(*inputs[0], info)));
  }
  RETURN_IF_FAILED(checkOutput(output));

  // Frames with an odd side are copied even so, since fillVexaInput tests for them separately.
  copy_frames = false;
  // The returns inside the lambda leave only the lambda, so the step after it runs on failure too.
  // If process was not reached or refused, the state is still ready there: the engine is stopped
  // and the instance closed to more frames.
  const Status status = withoutExceptions([&] {
    for (int i = 0; i < inputNum; ++i) RETURN_IF_FAILED(addFrame(inputs[i], info));
    return process(output);
  });
  // Memory ran out halfway, and the client is about to take its frames back.
  if (std::exchange(state, State::kProcessing) == State::kReady) static_cast<void>(engine->stop());
  return status;
}

Status VexaInstance::waitForEngine() {
  const Mutex::Autolock guard(lock);
  VEXA_LOG(kDebug, kTagInterface, "vexa->error_status(%d)", static_cast<int>(error_status));
  // The condition is tested before sleeping, so a callback that came earlier is not missed, and
  // again after each wake-up, so a spurious one does no harm. The status is final only once
  // callback_done is set.
  cond.wait(lock, [this] { return callback_done; });
  return error_status;
}

// `user` is the instance that start passed to createEngine. The status and the flag change under
// one lock, so the waiter cannot see the flag without its status. Waking a single waiter is
// enough, as the client calls from one thread at a time.
void VexaInstance::vexaZoomCallback(Status status, void* user) {
  VexaInstance& instance = *static_cast<VexaInstance*>(user);
  const Mutex::Autolock guard(instance.lock);
  instance.error_status = status;
  instance.callback_done = true;
  instance.cond.signal();
}

}  // namespace arx
