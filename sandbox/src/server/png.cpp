/*
 * Encodes an RGB picture as a minimal PNG: the signature, an IHDR chunk, one zlib-compressed IDAT
 * chunk holding every row with filter byte 0, and an empty IEND chunk. put_chunk frames each chunk
 * with its big-endian length and a CRC-32 taken over the type and data, as the PNG format
 * requires.
 */
#include "sandbox/png.hpp"

#include <zlib.h>

#include <string_view>

namespace sandbox {

namespace {

// Writes most significant byte first, the byte order PNG uses for lengths, sizes and CRCs.
void put_u32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>((v >> 24) & 0xff));
    out.push_back(static_cast<char>((v >> 16) & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
    out.push_back(static_cast<char>(v & 0xff));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed.append(data);
    out.append(typed);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string encode_png(const Picture& picture) {
    std::string out("\x89PNG\r\n\x1a\n", 8);

    std::string header;
    put_u32(header, static_cast<std::uint32_t>(picture.width));
    put_u32(header, static_cast<std::uint32_t>(picture.height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    put_chunk(out, "IHDR", header);

    // Each row starts with its filter type (0: none).
    std::string raw;
    // picture.rgb is read as width*height*3 bytes in row order. A picture 4 pixels wide has
    // 12-byte rows, or 13 with the filter byte.
    std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
    raw.reserve((row_bytes + 1) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(picture.rgb.data()) +
                       static_cast<std::size_t>(y) * row_bytes,
                   row_bytes);
    }
    // compressBound gives the worst-case size, and compress2 writes the actual size back into
    // packed_size for the resize below.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
              Z_BEST_COMPRESSION);
    packed.resize(packed_size);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", "");
    return out;
}

}  // namespace sandbox
