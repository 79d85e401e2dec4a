/*
 * Reads the bound framebuffer into memory and turns the pixels into a PNG file. CaptureFramebuffer
 * checks the size, then passes the result of ReadFramebuffer to WritePNG, which encodes in memory
 * first, so a failed encode never touches the file.
 */
#include "engine/render/gl/ScreenCapture.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace eng::gl {

bool WritePNG(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp) {
    if (width <= 0 || height <= 0 || rgbaBottomUp.size() != size_t(width) * size_t(height) * 4) {
        Log::Error("Cannot write the picture ", file.string(), ": ", width, "x", height, " does not match ",
                   rgbaBottomUp.size(), " bytes of pixels.");
        return false;
    }
    std::string png;
    // The lambda captures nothing, so it converts to the plain function pointer stb expects; the
    // string travels through context.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    // A negative stride walks the rows from the last (the top) to the first.
    const int stride = width * 4;
    // For 2 x 3 pixels the stride is 8, so this starts at byte 16 and the rows follow at 8 and 0.
    const uint8_t* top = rgbaBottomUp.data() + size_t(height - 1) * size_t(stride);
    if (!stbi_write_png_to_func(append, &png, width, height, 4, top, -stride)) {
        Log::Error("Cannot encode the picture ", file.string(), " as PNG.");
        return false;
    }
    if (file.has_parent_path()) {
        std::error_code ec;
        // The error code is not examined; a missing folder shows up as a failed write below.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (!files::WriteWholeFile(file, png)) {
        Log::Error("Cannot write the picture ", file.string(), ".");
        return false;
    }
    return true;
}

std::vector<uint8_t> ReadFramebuffer(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // Rows must come back unpadded to fit the buffer; an alignment of 8 would pad odd widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

bool CaptureFramebuffer(const std::filesystem::path& file, int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Cannot capture ", file.string(), ": nothing has been drawn yet.");
        return false;
    }
    return WritePNG(file, width, height, ReadFramebuffer(width, height));
}

}  // namespace eng::gl
