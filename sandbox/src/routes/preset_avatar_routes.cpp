// The preset avatar images the UI's gallery offers: small pictures drawn from the seed, the same
// seed always giving the same picture, so that a saved preset keeps its look.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/png.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {

namespace {

// Draws a 128-pixel square PNG in one of three styles from a seed in the query. The seed text
// initialises SeedRandom. Each draw function then takes its colours, positions and sizes from
// SeedRandom in a fixed order and paints onto a Canvas, which blends soft-edged shapes into an RGB
// buffer. The finished Picture is PNG-encoded. Because every value comes from that one sequence,
// adding, removing or reordering any random call changes the picture for every existing seed.
constexpr int k_size = 128;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

constexpr std::array<Rgb, 7> k_light = {{{0xec, 0xfc, 0xcb},
                                         {0xd1, 0xfa, 0xe5},
                                         {0xe0, 0xe7, 0xff},
                                         {0xfa, 0xe8, 0xff},
                                         {0xfe, 0xe2, 0xe2},
                                         {0xdb, 0xea, 0xfe},
                                         {0xfe, 0xf3, 0xc7}}};
constexpr std::array<Rgb, 8> k_vivid = {{{0xf9, 0x73, 0x16},
                                         {0x22, 0xc5, 0x5e},
                                         {0x3b, 0x82, 0xf6},
                                         {0xa8, 0x55, 0xf7},
                                         {0xec, 0x48, 0x99},
                                         {0xea, 0xb3, 0x08},
                                         {0x14, 0xb8, 0xa6},
                                         {0xef, 0x44, 0x44}}};
constexpr std::array<Rgb, 5> k_skin = {{{0xff, 0xdb, 0xb4},
                                        {0xf1, 0xc2, 0x96},
                                        {0xe0, 0xac, 0x69},
                                        {0xc6, 0x86, 0x42},
                                        {0x8d, 0x55, 0x24}}};
constexpr std::array<Rgb, 6> k_hair = {{{0x2c, 0x22, 0x2b},
                                        {0x71, 0x3f, 0x1d},
                                        {0xb7, 0x84, 0x4b},
                                        {0xe6, 0xbe, 0x64},
                                        {0xa5, 0x2a, 0x2a},
                                        {0x5a, 0x5a, 0x5a}}};

// A small deterministic generator seeded by the text (FNV-1a, then xorshift).
class SeedRandom {
  public:
    explicit SeedRandom(std::string_view text) {
        for (unsigned char c : text) {
            m_state ^= c;
            m_state *= 1099511628211ULL;
        }
        // A zero state would make xorshift return zero forever, so it is moved to 1.
        if (m_state == 0) m_state = 1;
    }
    std::uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Takes the value modulo n, so n must be nonzero. This holds for the fixed palettes and for
    // background lists, which always hold at least one colour.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    double between(double low, double high) {
        // The result takes 10000 even steps upward from low and never reaches high. For example,
        // between(58, 64) gives 58 up to 63.9994.
        return low + (high - low) * static_cast<double>(next() % 10000) / 10000.0;
    }
    template <class Palette>
    Rgb pick(const Palette& palette) {
        return palette[below(palette.size())];
    }

  private:
    std::uint64_t m_state = 14695981039346656037ULL;
};

class Canvas {
  public:
    // The buffer starts zeroed, and each pixel is blended with alpha 1, which writes the
    // background colour exactly.
    explicit Canvas(Rgb background) {
        m_picture.width = k_size;
        m_picture.height = k_size;
        m_picture.rgb.resize(static_cast<std::size_t>(k_size) * k_size * 3);
        for (int y = 0; y < k_size; ++y) {
            for (int x = 0; x < k_size; ++x) blend(x, y, background, 1.0);
        }
    }

    void blend(int x, int y, Rgb c, double alpha) {
        // Points off the canvas are dropped, so shapes may reach past the edges and are clipped.
        // Alpha above 1 is capped.
        if (x < 0 || y < 0 || x >= k_size || y >= k_size || alpha <= 0) return;
        alpha = std::min(alpha, 1.0);
        auto* p =
            &m_picture
                 .rgb[(static_cast<std::size_t>(y) * k_size + static_cast<std::size_t>(x)) * 3];
        // Rounded weighted average of the old and new channel: under 0 and over 200 at alpha 0.25
        // give 50.
        auto mix = [alpha](std::uint8_t under, std::uint8_t over) {
            return static_cast<std::uint8_t>(std::lround(under * (1 - alpha) + over * alpha));
        };
        p[0] = mix(p[0], c.r);
        p[1] = mix(p[1], c.g);
        p[2] = mix(p[2], c.b);
    }

    // Paints every pixel by the coverage `shape` gives its centre (0 outside, 1 inside), with soft
    // edges when the coverage falls off over a pixel.
    template <class Coverage>
    void paint(Rgb c, double alpha, Coverage shape) {
        for (int y = 0; y < k_size; ++y) {
            for (int x = 0; x < k_size; ++x) {
                // Coverage is sampled once at the pixel centre and then clamped, so shape
                // functions may return any signed distance.
                double cover = std::clamp(shape(x + 0.5, y + 0.5), 0.0, 1.0);
                if (cover > 0) blend(x, y, c, alpha * cover);
            }
        }
    }

    void disc(double cx, double cy, double r, Rgb c, double alpha = 1.0) {
        // Coverage is 1 within r - 0.5 of the centre, 0.5 on the radius, and 0 beyond r + 0.5. A
        // pixel centre 3.2 from a disc of radius 3 gets 0.3.
        paint(c, alpha, [=](double x, double y) { return r + 0.5 - std::hypot(x - cx, y - cy); });
    }

    void box(double x0, double y0, double x1, double y1, Rgb c, double alpha = 1.0) {
        paint(c, alpha, [=](double x, double y) {
            // Coverage is the distance to the nearest side plus half a pixel, so a pixel centred
            // exactly on an edge gets 0.5.
            return std::min({x - x0 + 0.5, x1 - x + 0.5, y - y0 + 0.5, y1 - y + 0.5});
        });
    }

    void triangle(double cx, double cy, double r, Rgb c, double alpha = 1.0) {
        // An upward triangle inside the circle of radius r: three half-planes.
        paint(c, alpha, [=](double x, double y) {
            double dx = x - cx;
            double dy = y - cy;
            // The base lies r/2 below the centre. The slanted sides meet at an apex r above the
            // centre, where left and right are both 0 at dx = 0, dy = -r.
            double bottom = r / 2 - dy;
            double left = (dy * 0.5 + dx * 0.866) + r / 2;
            double right = (dy * 0.5 - dx * 0.866) + r / 2;
            return std::min({bottom, left, right}) + 0.5;
        });
    }

    // The lower half of a ring: a smile.
    void smile(double cx, double cy, double r, double width, Rgb c) {
        paint(c, 1.0, [=](double x, double y) {
            // Image y grows downward, so skipping rows above cy keeps only the lower half of the
            // ring.
            if (y < cy) return 0.0;
            // Coverage falls off with distance from the circle of radius r and reaches 0 half a
            // pixel beyond width/2 on either side.
            return width / 2 + 0.5 - std::abs(std::hypot(x - cx, y - cy) - r);
        });
    }

    // Moves the buffer out, so call this once, after all drawing.
    Picture take() { return std::move(m_picture); }

  private:
    Picture m_picture;
};

enum class Style { people, glass, shapes };

Picture draw_person(SeedRandom& random, Rgb background) {
    Canvas canvas(background);
    Rgb skin = random.pick(k_skin);
    Rgb hair = random.pick(k_hair);
    Rgb shirt = random.pick(k_vivid);
    // Later shapes cover earlier ones, in this order: the shirt disc centred below the canvas, the
    // neck, the hair, the face over the hair, then the eyes, the cheeks at alpha 0.25 and the
    // smile.
    canvas.disc(64, 150, 54, shirt);
    canvas.box(56, 80, 72, 100, skin);
    canvas.disc(64, 52, 34, hair);
    if (random.below(2) == 0) canvas.box(30, 52, 98, 86, hair);  // longer hair
    canvas.disc(64, 62, 28, skin);
    // Both eyes share one height, and the cheeks and smile are placed relative to it.
    double eye_y = random.between(58, 64);
    canvas.disc(53, eye_y, 3, {0x2b, 0x2b, 0x2b});
    canvas.disc(75, eye_y, 3, {0x2b, 0x2b, 0x2b});
    canvas.disc(48, eye_y + 10, 5, {0xf4, 0x72, 0x86}, 0.25);
    canvas.disc(80, eye_y + 10, 5, {0xf4, 0x72, 0x86}, 0.25);
    canvas.smile(64, eye_y + 6, random.between(7, 11), 2.5, {0x6b, 0x3a, 0x2a});
    return canvas.take();
}

Picture draw_glass(SeedRandom& random, Rgb background) {
    Canvas canvas(background);
    // Three or four translucent discs, each at alpha 0.35 to 0.55, so their overlaps mix colours.
    int panes = 3 + static_cast<int>(random.below(2));
    for (int i = 0; i < panes; ++i) {
        canvas.disc(random.between(10, 118), random.between(10, 118), random.between(28, 52),
                    random.pick(k_vivid), random.between(0.35, 0.55));
    }
    canvas.box(0, 0, 127, 40, {0xff, 0xff, 0xff}, 0.12);  // a sheen across the top
    return canvas.take();
}

Picture draw_shapes(SeedRandom& random, Rgb background) {
    Canvas canvas(background);
    // A solid disc is drawn first, then a square of side 30 to 48 at alpha 0.85, then a triangle
    // at alpha 0.9 over both.
    canvas.disc(random.between(30, 98), random.between(30, 98), random.between(22, 36),
                random.pick(k_vivid));
    double x = random.between(8, 72);
    double y = random.between(8, 72);
    double side = random.between(30, 48);
    canvas.box(x, y, x + side, y + side, random.pick(k_vivid), 0.85);
    canvas.triangle(random.between(34, 94), random.between(40, 94), random.between(20, 32),
                    random.pick(k_vivid), 0.9);
    return canvas.take();
}

// Returns the value of one hex digit in either case, or -1 for any other character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "ecfccb,d1fae5": the colours the background is chosen from.
Result<std::vector<Rgb>> background_colours(const std::string& text) {
    std::vector<Rgb> out;
    std::size_t start = 0;
    // The loop runs once past the last comma, so a trailing comma yields an empty item and the
    // whole list is refused.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find(',', start), text.size());
        std::string_view item(text.data() + start, end - start);
        bool valid = item.size() == 6 && std::all_of(item.begin(), item.end(),
                                                     [](char c) { return hex_digit(c) >= 0; });
        // At most 32 colours are allowed. The check runs before each push, so a 33rd item is
        // refused.
        if (!valid || out.size() >= 32) {
            return bad_request(
                "backgroundColor must be a comma-separated list of six-digit hex colours");
        }
        auto channel = [&](std::size_t i) {
            // Two digits make one channel; for example, "1a2b3c" gives 26, 43 and 60.
            return static_cast<std::uint8_t>(hex_digit(item[i]) * 16 + hex_digit(item[i + 1]));
        };
        out.push_back({channel(0), channel(2), channel(4)});
        start = end + 1;
    }
    return out;
}

Outcome preset_image(RequestContext& ctx, Style style) {
    std::string seed = query(ctx.req, "seed").value_or("");
    // A missing seed is treated as empty text. A seed longer than 200 characters is refused.
    if (seed.size() > 200) return bad_request("seed must be at most 200 characters");
    SeedRandom random(seed);
    // The palette pick always consumes a draw, even when backgroundColor overrides it, and the
    // override takes one more. So the same seed draws a different figure with and without that
    // parameter.
    Rgb background = style == Style::people ? random.pick(k_light) : random.pick(k_vivid);
    if (auto colours = query(ctx.req, "backgroundColor"); colours && !colours->empty()) {
        auto choices = TAVRIN_TRY(background_colours(*colours));
        background = choices[random.below(choices.size())];
    }
    Picture picture = style == Style::people  ? draw_person(random, background)
                      : style == Style::glass ? draw_glass(random, background)
                                              : draw_shapes(random, background);
    // The same address always draws the same picture.
    ctx.res.set_header("Cache-Control", "public, max-age=86400, immutable");
    return Reply::text(encode_png(picture), "image/png");
}

}  // namespace

void register_preset_avatar_routes(Router& r) {
    // The three paths differ only in the Style passed to preset_image.
    r.get("/9.x/notionists/png", Access::open,
          [](RequestContext& ctx) { return preset_image(ctx, Style::people); });
    r.get("/9.x/glass/png", Access::open,
          [](RequestContext& ctx) { return preset_image(ctx, Style::glass); });
    r.get("/9.x/shapes/png", Access::open,
          [](RequestContext& ctx) { return preset_image(ctx, Style::shapes); });
}

}  // namespace sandbox
