// stb's implementations for the browser build (the desktop links Debian's
// libstb instead): the font baker and the PNG writer.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
