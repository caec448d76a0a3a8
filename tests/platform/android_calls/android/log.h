// The one logging call that the Android side of the platform layer makes, as the system declares it, so that
// the layer can be compiled where there is no Android. Nothing is linked against this.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Writes one formatted message at `priority` (3 debug, 4 info, 6 error) under `tag`.
int __android_log_print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif
