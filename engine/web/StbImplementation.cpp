// The browser build links no system stb library: the implementations the renderer uses (text
// faces, PNG writing) are compiled here, once.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
