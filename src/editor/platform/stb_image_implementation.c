/* stb_image_implementation.c: the one compiled copy of stb_image (Debian's
 * header), decoding PNG, JPEG, BMP, TGA and friends to RGBA for textures,
 * theme tiles and icons. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>
