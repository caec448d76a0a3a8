/* The public header must compile on its own as C, and its functions link from there. */
#include "tarnik/tarnik.h"

int initAndReleaseFromC(void) {
  void* instance = 0;
  return TarnikInit(&instance, 1, 0) == TARNIK_OK ? TarnikRelease(&instance) : TARNIK_FAILED;
}
