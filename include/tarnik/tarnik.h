/* Tarnik fuses a hand-held burst of NV21 frames into one zoomed frame, with more detail and less noise than
 * any frame of the burst holds.
 *
 * One instance serves one burst, and is called from one thread at a time. Instances are independent.
 *
 *   void* instance;
 *   TarnikInit(&instance, frameCount, 0);
 *   for (i = 0; i < frameCount; ++i) TarnikAddFrame(instance, &frames[i], info);
 *   TarnikProcess(instance, &output);
 *   TarnikGetDebugInfo(instance, &record, sizeof record);      (optional)
 *   TarnikRelease(&instance);
 *
 * The client owns every image and face list; the library keeps no pointer to one after the call that it was
 * given to. A call that is refused logs the reason and leaves the instance as it was.
 */
#ifndef TARNIK_TARNIK_H_
#define TARNIK_TARNIK_H_

#include <stdint.h>

#if defined(__GNUC__)
#define TARNIK_API __attribute__((visibility("default")))
#else
#define TARNIK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
enum { TARNIK_OK = 0, TARNIK_FAILED = 1, TARNIK_INVALID_BOARD = 2 };

enum { TARNIK_FORMAT_NV21 = 8 };

/* Limits, all inclusive. */
enum {
  TARNIK_MAX_FRAMES = 30,
  TARNIK_MAX_FACES = 10, /* further faces are ignored */
  TARNIK_MIN_SIDE = 64,  /* of a frame and of the output */
  TARNIK_MAX_SIDE = 8000,
  TARNIK_MIN_ZOOM = 1,
  TARNIK_MAX_ZOOM = 32
};

/* A face. Its edges run from -1000 at the left or top of the zoom window to 1000 at its right or bottom. */
typedef struct __srface {
  int32_t left, top, right, bottom;
  uint8_t reserved[80]; /* not read */
} __srface;

typedef struct __srfacelist {
  int32_t count;
  __srface* entries;
} __srfacelist;

/* A frame or the output. Of the output, only the first four fields matter. */
typedef struct __srimage {
  int32_t width; /* also the pitch of both planes */
  int32_t height;
  int32_t stride; /* 0 to TARNIK_MAX_SIDE; checked, but never used for addressing */
  uint8_t* data;  /* `height` rows of luma, then height / 2 rows of V, U pairs; every row has `width` bytes */
  int32_t format; /* TARNIK_FORMAT_NV21 */
  __srfacelist* faces; /* may be null */

  /* The zoom window, centred in the frame: what the output shows. When zoom_width equals sensor_width, the
   * window is the sensor divided by the zoom ratio instead, and at most this size. */
  int32_t zoom_width, zoom_height;
  int32_t sensor_width, sensor_height;

  /* Dual cameras only: the field of view within the frame. A width of 0 means that there is none. */
  int32_t fov_left, fov_top, fov_width, fov_height;
} __srimage;

typedef struct __srinfo {
  float zoomratio;   /* TARNIK_MIN_ZOOM to TARNIK_MAX_ZOOM */
  int32_t iso_modes; /* the ISO, 0 or more; a frame is fused only if it has the ISO of the reference frame */
} __srinfo;

typedef struct __faceroi {
  int16_t l, t, r, b; /* in pixels of the part of the frame that the library works on */
} __faceroi;

typedef struct __faceinfo {
  uint8_t num_faces;
  uint8_t reserved;
  __faceroi faceroi[TARNIK_MAX_FACES];
} __faceinfo;

/* Facts about a burst, 328 bytes. The fields marked (2) come from the second-generation engine, which serves
 * target boards 6 and above; on other boards they are 0. */
typedef struct VexaDebugInfo {
  char TAG[5];          /* "VEXA" */
  char COMMITID[8];     /* without a terminating 0 */
  uint8_t sensor_type;  /* the target board */
  uint8_t operate_mode; /* always 0 */
  uint8_t reserved0;
  int16_t short_iso, long_iso; /* (2) both the ISO that chose the tuning */
  uint32_t exporsure_time_num; /* this and the next three are always 0 */
  int32_t exporsure_time_den;
  int32_t bv_num, bv_den;
  __faceinfo faceinfo;          /* of the last frame added */
  uint8_t bin_load;             /* always 0 */
  uint8_t reserved1;            /* left as it was */
  int32_t hdr_mode;             /* left as it was */
  uint8_t image_num, merge_num; /* both the number of frames announced */
  uint8_t valid_num;            /* (2) frames blended */
  uint8_t refFrameIndex;        /* (2) the frame that the others were aligned to */
  uint8_t blentFramesIdBitMask; /* (2) bit i is set if frame i was blended */
  uint8_t reserved2[3];         /* left as they were */
  float affine_error[5];        /* (2) how badly each of the first five frames fits the reference */
  int32_t blur_scores[5];       /* (2) and how sharp it is */
  int32_t ff_motion;            /* always 0 */
  int32_t tuning_version;       /* (2) */
  float startBV, endBV;         /* (2) the brightness range of the digital gain */
  uint16_t dgainMin, dgainMax;  /* (2) digital gains, in 1/128 */
  uint16_t chroma_dgainMin, chroma_dgainMax;
  uint16_t enf_postproc_y[66]; /* (2) the parameters of the luma post filter */
} VexaDebugInfo;

/* Creates an instance for a burst of 1 to TARNIK_MAX_FRAMES frames and stores it in *handle. An hdr_mode of 1
 * or more selects the HDR tuning on devices that have one.
 *
 * The device decides the target board, and with it the tuning and the engine; the system property
 * "vexa.targetBoard" overrides it. Returns TARNIK_OK, TARNIK_FAILED, or TARNIK_INVALID_BOARD when that
 * property is outside 0 to 36. After a failure *handle is unchanged and there is nothing to release. */
TARNIK_API int TarnikInit(void** handle, int frameCount, int hdr_mode);

/* Adds the next frame, in the order of capture. It copies what it needs and returns while the work goes on in
 * the background. All frames must have the size of the first, whose zoom window holds for the burst.
 * Returns TARNIK_OK, or TARNIK_FAILED for a frame that is refused and does not count. */
TARNIK_API int TarnikAddFrame(void* handle, __srimage* image, __srinfo info);

/* Waits until the zoom window, fused and scaled to the output's size, is in output->data. Call it once.
 *
 * Returns TARNIK_OK, or TARNIK_FAILED when the output is refused or the burst cannot be fused. Boards 0 to 5
 * need three frames, the others all that were announced; and the zoom window with its margin (a tenth of its
 * size, or what brings it to three tenths of the frame) must span 161 pixels each way. */
TARNIK_API int TarnikProcess(void* handle, __srimage* output);

/* Writes a VexaDebugInfo into `buffer`, which needs no alignment. The record is complete once TarnikProcess
 * has returned. Returns its size, or 0 when an argument is null or `size` is too small. */
TARNIK_API int TarnikGetDebugInfo(void* handle, void* buffer, int size);

/* Stops the instance, at any point of its burst, and frees it. *handle keeps its value, which must not be
 * used again. Returns TARNIK_OK, or TARNIK_FAILED when there is no instance. */
TARNIK_API int TarnikRelease(void** handle);

/* TarnikAddFrame for each announced frame and TarnikProcess, in one call on a fresh instance. It reads the
 * frames where they are instead of copying them. If one is refused, none is added. */
TARNIK_API int Tarnik(void* handle, __srimage** inputs, __srimage* output, __srinfo info);

#ifdef __cplusplus
}
#endif

#endif /* TARNIK_TARNIK_H_ */
