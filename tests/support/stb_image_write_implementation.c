/* stb_image_write_implementation.c: the one compiled copy of stb_image_write
 * (Debian's header) for tests that keep a picture of what they checked. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
