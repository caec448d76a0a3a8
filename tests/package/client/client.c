/* Fuses a burst of grey frames with the installed library, and fails unless the output is grey too. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tarnik/tarnik.h>

/* Runs the public calls in the order they need: TarnikInit, one TarnikAddFrame per frame,
   TarnikProcess, TarnikRelease. An NV21 image takes 3/2 bytes per pixel, here 192000, and 128 is
   grey in its luma and neutral in its chroma, so one check serves all bytes. */
enum { kWidth = 400, kHeight = 320, kBytes = kWidth * kHeight * 3 / 2, kFrames = 3 };
enum { kGrey = 128, kTolerance = 4 };

/* Static storage starts as zeros, so output bytes that are left unwritten fail the check for grey. */
static uint8_t frameBytes[kBytes], outputBytes[kBytes];

static void require(int holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "%s failed\n", what);
  exit(EXIT_FAILURE);
}

int main(void) {
  __srimage frame = {.width = kWidth, .height = kHeight, .data = frameBytes, .format = TARNIK_FORMAT_NV21};
  frame.stride = frame.zoom_width = frame.sensor_width = kWidth;
  frame.zoom_height = frame.sensor_height = kHeight;
  memset(frameBytes, kGrey, kBytes);

  /* Copied once the frame's geometry is complete; the pixel buffer alone differs. */
  __srimage output = frame;
  output.data = outputBytes;

  const __srinfo info = {.zoomratio = 2, .iso_modes = 100};
  void* instance = NULL;
  require(TarnikInit(&instance, kFrames, 0) == TARNIK_OK, "TarnikInit");
  for (int i = 0; i < kFrames; ++i) {
    require(TarnikAddFrame(instance, &frame, info) == TARNIK_OK, "TarnikAddFrame");
  }
  require(TarnikProcess(instance, &output) == TARNIK_OK, "TarnikProcess");
  require(TarnikRelease(&instance) == TARNIK_OK, "TarnikRelease");

  for (int i = 0; i < kBytes; ++i) require(abs(outputBytes[i] - kGrey) <= kTolerance, "The check for grey");
  return EXIT_SUCCESS;
}
