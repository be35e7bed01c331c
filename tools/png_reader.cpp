/*
 * decodePng reads only the header first, so a picture too large on a side is refused before
 * stb_image allocates its pixels; it then decodes as three channels and copies them into the
 * RgbImage. scaledImage resamples bilinearly, aligning pixel centres and repeating edge pixels,
 * and copies unchanged when the size already matches.
 */
#include "png_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// A system header: its own warnings stay quiet.
#include <stb_image.h>

namespace {

// Larger pictures than any display are refused before they are decoded.
constexpr int kMaxSide = 16384;

}  // namespace

bool decodePng(std::string_view bytes, RgbImage& image, std::string& problem) {
    // stb_image takes the length as an int, so larger inputs cannot be passed.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        problem = "the file is too large";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        problem = std::string("not a PNG image that can be read (") + stbi_failure_reason() + ")";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        problem = "the picture is larger than " + std::to_string(kMaxSide) + " pixels on a side";
        return false;
    }
    // Asking for 3 channels converts grey and alpha pictures to RGB; `channels` still reports the
    // file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 3);
    if (pixels == nullptr) {
        problem = std::string("not a PNG image that can be read (") + stbi_failure_reason() + ")";
        return false;
    }
    image.width = width;
    image.height = height;
    // The pixels are copied because the buffer belongs to stb_image and is freed with its own
    // function.
    image.pixels.assign(pixels,
                        pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    stbi_image_free(pixels);
    return true;
}

RgbImage scaledImage(const RgbImage& image, int width, int height) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (image.width == width && image.height == height) {
        out.pixels = image.pixels;
        return out;
    }
    // Source pixels per output pixel: scaling 1920 wide to 960 gives sx = 2.
    const float sx = static_cast<float>(image.width) / static_cast<float>(width);
    const float sy = static_cast<float>(image.height) / static_cast<float>(height);
    auto at = [&](int x, int y, int k) {
        // Clamping makes x0 + 1 or y0 + 1 past the edge repeat the last row or column.
        x = std::clamp(x, 0, image.width - 1);
        y = std::clamp(y, 0, image.height - 1);
        return static_cast<float>(
            image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)) *
                             3 +
                         static_cast<std::size_t>(k)]);
    };
    for (int y = 0; y < height; ++y) {
        // Pixel centres are aligned: with sy = 2, output row 0 gives fy = 0.5, y0 = 0, wy = 0.5,
        // an even mix of source rows 0 and 1.
        const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        const float wy = fy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
            const int x0 = static_cast<int>(std::floor(fx));
            const float wx = fx - static_cast<float>(x0);
            for (int k = 0; k < 3; ++k) {
                const float top = at(x0, y0, k) + (at(x0 + 1, y0, k) - at(x0, y0, k)) * wx;
                const float bottom = at(x0, y0 + 1, k) + (at(x0 + 1, y0 + 1, k) - at(x0, y0 + 1, k)) * wx;
                out.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                               3 +
                           static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(std::clamp(top + (bottom - top) * wy + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    return out;
}
