/* miniaudio_implementation.c: compiles miniaudio's implementation for the
 * (older) releases that carry it inside miniaudio.h instead of a miniaudio.c.
 * Only built when a real miniaudio.h is configured; never with the stand-in. */
#define MINIAUDIO_IMPLEMENTATION
#include "miniaudio.h"
