// The preset avatar images: real PNG files, the same picture for the same address, and usable as
// the signed-in user's avatar.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// Reads the four bytes starting at `at` as a big-endian unsigned 32-bit number, which is the byte
// order PNG uses for chunk lengths, CRCs and the IHDR sizes. Each char goes through unsigned char
// first, so a byte above 0x7f is not sign-extended into the high bits. Nothing here checks bounds,
// so the caller must keep at + 3 inside the string. For example, the bytes 00 00 00 80 give 128.
std::uint32_t u32_at(const std::string& s, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// One PNG chunk: its four-letter type and its payload, without the length and CRC fields that
// frame it in the file.
struct Chunk {
    std::string type;
    std::string data;
};

// Splits a PNG file into chunks, checking the signature and every chunk's CRC; empty on failure.
std::vector<Chunk> png_chunks(const std::string& file, std::string& problem) {
    std::vector<Chunk> out;
    if (file.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) {
        problem = "no PNG signature";
        return {};
    }
    std::size_t at = 8;
    // Each chunk takes 12 bytes of framing (4 for the length, 4 for the type, 4 for the CRC) plus
    // its payload. A new chunk is read only while those 12 bytes remain, so a shorter trailing
    // fragment ends the loop and is caught by the end check below.
    while (at + 12 <= file.size()) {
        std::uint32_t length = u32_at(file, at);
        // A declared length that runs past the end stops the walk rather than reading out of
        // range. The end check then fails, because `at` falls short of the file size.
        if (at + 12 + length > file.size()) break;
        // Type and payload are taken together, because the PNG CRC covers both of them but not the
        // length field.
        std::string typed = file.substr(at + 4, 4 + length);
        // crc32 with a null buffer returns the initial value, and the next call folds in the type
        // and payload bytes.
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(typed.data()),
                    static_cast<uInt>(typed.size()));
        // The stored CRC sits right after the payload. For a 13-byte IHDR starting at offset 8, it
        // is read at 8 + 8 + 13 = 29.
        if (crc != u32_at(file, at + 8 + length)) {
            problem = "bad CRC in " + typed.substr(0, 4);
            return {};
        }
        out.push_back({typed.substr(0, 4), typed.substr(4)});
        // Skips the framing and the payload. An IHDR at 8 with length 13 moves `at` to 33.
        at += 12 + length;
    }
    // All bytes must be consumed exactly, at least one chunk must exist, and the last chunk must
    // be IEND. Any other result counts as a truncated or padded file.
    if (at != file.size() || out.empty() || out.back().type != "IEND") {
        problem = "the file does not end with IEND";
        return {};
    }
    return out;
}

using PresetAvatars = ServiceTest;

// Each path must return a 128x128, 8-bit RGB PNG with caching and CORS headers. This includes the
// last path, which has no seed at all.
TEST_F(PresetAvatars, PresetAvatarsAreValidPngImages) {
    const char* paths[] = {
        "/9.x/notionists/"
        "png?seed=Sara&backgroundColor=ecfccb,d1fae5,e0e7ff,fae8ff,fee2e2,dbeafe,fef3c7",
        "/9.x/glass/png?seed=Alex",
        "/9.x/shapes/png?seed=Mia",
        "/9.x/shapes/png",
    };
    for (const char* path : paths) {
        auto r = client().Get(path, {{"Origin", k_ui_origin}});
        ASSERT_TRUE(r) << path;
        ASSERT_EQ(r->status, 200) << path << ": " << r->body;
        EXPECT_EQ(r->get_header_value("Content-Type"), "image/png") << path;
        // Only checks that a max-age directive is present, not its value.
        EXPECT_NE(r->get_header_value("Cache-Control").find("max-age"), std::string::npos) << path;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), k_ui_origin) << path;

        std::string problem;
        auto chunks = png_chunks(r->body, problem);
        ASSERT_FALSE(chunks.empty()) << path << ": " << problem;
        // IHDR must come first and hold 13 bytes: width, height, bit depth, colour type, then
        // three method bytes.
        ASSERT_EQ(chunks.front().type, "IHDR");
        const std::string& ihdr = chunks.front().data;
        ASSERT_EQ(ihdr.size(), 13u);
        EXPECT_EQ(u32_at(ihdr, 0), 128u);
        EXPECT_EQ(u32_at(ihdr, 4), 128u);
        EXPECT_EQ(ihdr[8], 8);  // bit depth
        EXPECT_EQ(ihdr[9], 2);  // RGB

        // The image data may be split over several IDAT chunks, and only their concatenation is
        // one zlib stream.
        std::string packed;
        for (const auto& c : chunks) {
            if (c.type == "IDAT") packed += c.data;
        }
        // Each of the 128 rows holds 128 pixels of 3 bytes plus a leading filter byte, so
        // inflating must give exactly (128*3+1)*128 = 49,280 bytes. uncompress reports the real
        // length in `size`, so a shorter image fails the equality check below. A larger image
        // makes uncompress return Z_BUF_ERROR instead of Z_OK.
        std::string pixels((128 * 3 + 1) * 128, '\0');
        uLongf size = pixels.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size,
                             reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                  Z_OK)
            << path;
        EXPECT_EQ(size, pixels.size()) << path;
    }
}

// Requesting the same path twice must give identical bytes. Changing only the seed, or only the
// style, must change them.
TEST_F(PresetAvatars, APresetAlwaysDrawsTheSamePicture) {
    auto get = [this](const std::string& path) {
        auto r = client().Get(path);
        // A failed request yields an empty string. The emptiness assert after the first fetch
        // stops the equality check from passing on two empty bodies.
        return r && r->status == 200 ? r->body : std::string();
    };
    std::string sara = get("/9.x/notionists/png?seed=Sara&backgroundColor=ecfccb,d1fae5");
    ASSERT_FALSE(sara.empty());
    EXPECT_EQ(get("/9.x/notionists/png?seed=Sara&backgroundColor=ecfccb,d1fae5"), sara);
    EXPECT_NE(get("/9.x/notionists/png?seed=Alex&backgroundColor=ecfccb,d1fae5"), sara);
    EXPECT_NE(get("/9.x/glass/png?seed=Sara"), get("/9.x/shapes/png?seed=Sara"));
}

// A colour name, an empty entry between commas, and eight hex digits instead of six are each
// refused with 400, and the message must name backgroundColor.
TEST_F(PresetAvatars, BadPresetParametersAreRefused) {
    const char* paths[] = {
        "/9.x/notionists/png?seed=Sara&backgroundColor=red",
        "/9.x/notionists/png?seed=Sara&backgroundColor=ecfccb,,d1fae5",
        "/9.x/glass/png?seed=Sara&backgroundColor=ecfccbff",
    };
    for (const char* path : paths) {
        auto r = client().Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 400) << path;
        EXPECT_NE(message_of(r).find("backgroundColor"), std::string::npos) << path;
    }
    // A 300-character seed is refused as well.
    auto long_seed = client().Get("/9.x/shapes/png?seed=" + std::string(300, 'a'));
    ASSERT_TRUE(long_seed);
    EXPECT_EQ(long_seed->status, 400);
}

// The preset URL points at this service's own origin and port, so it is accepted. It is then
// returned unchanged as avatarUrl and can be fetched as an image.
TEST_F(PresetAvatars, AServicePresetCanBeTheAvatarAndDisplays) {
    std::string token = token_for("operator");
    std::string origin = "http://127.0.0.1:" + std::to_string(m_port);
    std::string preset = origin + "/9.x/glass/png?seed=Kenji";
    auto saved =
        post_json("/api/v1/users/me/avatar/preset", {{"presetUrl", preset}}, bearer(token));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    auto me = client().Get("/api/v1/users/me", bearer(token));
    ASSERT_TRUE(me);
    std::string avatar = body_of(me)["avatarUrl"];
    ASSERT_EQ(avatar, preset);
    // Strips the origin so the stored absolute URL is fetched as a path through the test client.
    auto image = client().Get(avatar.substr(origin.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");

    // Another http address is still refused.
    auto other = post_json("/api/v1/users/me/avatar/preset",
                           {{"presetUrl", "http://x.example/9.x/glass/png?seed=a"}}, bearer(token));
    ASSERT_TRUE(other);
    // An http preset on a different host is rejected with 422.
    EXPECT_EQ(other->status, 422);
}

}  // namespace
}  // namespace sandbox::testing
