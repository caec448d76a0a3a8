// The property call of the Android side of the platform layer, as the system declares it; for compiling the
// layer where there is no Android. Nothing is linked against this.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The room that a property's value may take, with its terminating zero.
#define PROP_VALUE_MAX 92

// Copies the value of `name` into `value`, which holds PROP_VALUE_MAX bytes; an unset property is "".
// Returns the length of the value.
int __system_property_get(const char* name, char* value);

#ifdef __cplusplus
}
#endif
