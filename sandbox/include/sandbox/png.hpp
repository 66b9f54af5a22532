#pragma once
// A minimal PNG writer for the images the service draws itself.
#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

// An 8-bit RGB picture, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// Encodes the picture as a PNG file (one IDAT chunk, no filtering).
std::string encode_png(const Picture& picture);

}  // namespace sandbox
