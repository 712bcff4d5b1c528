/*
 * Simulates a phone photographing a picture shown on a screen or printed on paper, and returns the
 * saved JPEG as read back; it also offers a plain resampler for pictures shown at another size.
 * DrawShot turns a profile and a seed into a Shot of random conditions. Photograph carries the
 * picture through planes of linear-light floats: the surface with its margin, ink on paper, the
 * perspective projection into the camera, defocus and motion blur, lighting, the sensor's mosaic
 * and noise, the phone's tone curve and sharpening, and the JPEG round trip. One Random, seeded
 * from the shot's noise seed, serves the paper, lighting and sensor steps in that order, so the
 * same shot gives the same photograph.
 */
#include "bench/camera/phone_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include <jpeglib.h>

namespace qrlogo::camera {
namespace {

// Draws from a 64-bit Mersenne twister with distributions of our own: the standard library's
// distributions give different numbers in different implementations.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    // Keeps the top 53 bits of a draw and scales them by 2^-53, giving an evenly spaced value in
    // [0, 1) that a double holds exactly.
    double Uniform() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }
    double Between(double low, double high) { return low + (high - low) * Uniform(); }
    // Reduces a draw modulo the span, so both ends can come out: Integer(70, 90) yields one of 21
    // values.
    int Integer(int low, int high) {
        return low + static_cast<int>(m_engine() % static_cast<std::uint64_t>(high - low + 1));
    }
    // Box–Muller: 1 - Uniform() lies in (0, 1], so the logarithm never sees zero. Each call uses
    // two draws and returns one standard normal value.
    double Normal() {
        const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
        return radius * std::cos(2.0 * std::numbers::pi * Uniform());
    }

private:
    std::mt19937_64 m_engine;
};

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Linear light, three floats a pixel.
struct Plane {
    int width = 0;
    int height = 0;
    // Row-major and interleaved: pixel (x, y) starts at (y * width + x) * 3, so in a plane 10 wide
    // (2, 3) starts at 96. The constructor fills the plane with zeros.
    std::vector<float> rgb;
    Plane(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}
    float* At(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    const float* At(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};

float ToLinear(std::uint32_t channel) {
    // Built once, on first use. It maps an 8-bit display value to linear light by a 2.2 power, so
    // 128 gives about 0.22; the mask keeps the index inside the table.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> linear{};
        for (int i = 0; i < 256; ++i) linear[i] = static_cast<float>(std::pow(i / 255.0, 2.2));
        return linear;
    }();
    return table[channel & 0xff];
}

// The phone's tone curve, from linear light to display values, by table.
float ToDisplay(float linear) {
    constexpr int kSteps = 4096;
    static const std::array<float, kSteps + 1> table = [] {
        std::array<float, kSteps + 1> display{};
        for (int i = 0; i <= kSteps; ++i) {
            display[i] = static_cast<float>(std::pow(static_cast<double>(i) / kSteps, 1 / 2.2));
        }
        return display;
    }();
    // Clamps to [0, 1] and rounds to the nearest of 4097 entries. A linear 0.2196 lands on entry
    // 899, about 0.502, which undoes ToLinear's 128.
    return table[static_cast<int>(std::clamp(linear, 0.0f, 1.0f) * kSteps + 0.5f)];
}

// The surroundings of the picture: a viewer's dark background on a screen, the page on paper.
// Beyond them the surface's edge repeats.
constexpr int kMargin = 8;  // picture pixels of surroundings on each side

// The picture as it leaves the surface, `scale` samples a picture pixel. A screen pixel is three
// vertical stripes of red, green and blue with a dark line under them, the grid that beats with
// the sensor's into moiré; on paper the ink spreads and darkens the edges of what it covers.
Plane ShownSurface(const Image& picture, const Shot& shot, int scale) {
    // A picture 100 pixels wide at scale 6 gives a surface (100 + 16) * 6 = 696 samples wide,
    // margins included.
    const int width = (picture.width + 2 * kMargin) * scale;
    const int height = (picture.height + 2 * kMargin) * scale;
    Plane surface(width, height);
    const bool screen = shot.surface == Surface::Screen;
    const std::array<float, 3> background = screen ? std::array<float, 3>{0.01f, 0.01f, 0.012f}
                                                   : std::array<float, 3>{1.0f, 1.0f, 1.0f};
    for (int y = 0; y < height; ++y) {
        // py and px name the picture pixel under this sample; they are negative or past the edge
        // inside the margin.
        const int py = y / scale - kMargin;
        for (int x = 0; x < width; ++x) {
            const int px = x / scale - kMargin;
            float* out = surface.At(x, y);
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
                std::copy(background.begin(), background.end(), out);
                continue;
            }
            // Red is read from bits 16–23, green from 8–15 and blue from 0–7; the top byte is
            // ignored.
            const std::uint32_t p =
                picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
            const std::array<float, 3> value{ToLinear((p >> 16) & 0xff), ToLinear((p >> 8) & 0xff),
                                             ToLinear(p & 0xff)};
            if (!screen) {
                std::copy(value.begin(), value.end(), out);
                continue;
            }
            const int subX = x % scale;
            const int subY = y % scale;
            // At scale 6, sub-columns 0–1 are red, 2–3 green and 4–5 blue. The last sub-row of
            // each pixel is the dark line, at a tenth of the brightness.
            const int stripe = subX * 3 / scale;
            const float grid = subY == scale - 1 ? 0.1f : 1.0f;
            // Each sample lights only its own stripe, at three times the value. Off the dark line,
            // the mean over a pixel's three stripes is therefore 0.01 + 0.99 * value, and the
            // other two channels keep the 0.01 floor.
            for (int c = 0; c < 3; ++c) {
                // The panel's black still glows a little.
                out[c] = c == stripe ? grid * (0.01f + 3.0f * 0.99f * value[c]) : 0.01f * grid;
            }
        }
    }
    return surface;
}

void GaussianBlur(Plane& plane, double sigma) {
    // Tiny sigmas count as no blur. The kernel reaches three sigmas each way and is scaled to sum
    // to 1, so flat areas keep their level: sigma 1.4 gives radius 5 and 11 taps.
    if (sigma <= 0.05) return;
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
        sum += kernel[i + radius];
    }
    for (float& k : kernel) k /= sum;
    // Separable: a horizontal pass writes into a scratch plane, then a vertical pass writes back
    // into `plane`. The clamped indices repeat the edge samples.
    Plane pass(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            float acc[3] = {0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const float* p = plane.At(std::clamp(x + i, 0, plane.width - 1), y);
                for (int c = 0; c < 3; ++c) acc[c] += kernel[i + radius] * p[c];
            }
            std::copy(acc, acc + 3, pass.At(x, y));
        }
    }
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            float acc[3] = {0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const float* p = pass.At(x, std::clamp(y + i, 0, plane.height - 1));
                for (int c = 0; c < 3; ++c) acc[c] += kernel[i + radius] * p[c];
            }
            std::copy(acc, acc + 3, plane.At(x, y));
        }
    }
}

// Paper: white 0.78–0.92 with a warm cast, ink that spreads a third of a pixel and never
// quite black.
void Print(Plane& surface, int scale, Random& random) {
    // A blur of 0.35 picture pixels spreads the ink before the gain curve, so the curve then acts
    // on the soft edges.
    GaussianBlur(surface, 0.35 * scale);
    const double white = random.Between(0.78, 0.92);
    const std::array<double, 3> cast{1.0, 0.98, random.Between(0.9, 0.97)};
    // Ink gains: v^1.25 darkens the spread edges more than the middles.
    for (float& v : surface.rgb) v *= std::sqrt(std::sqrt(v));
    // The cast is picked by i % 3 because the plane is interleaved. Ink never drops below 4% of
    // the paper's white, so with white 0.85 a black pixel's red is 0.034.
    for (std::size_t i = 0; i < surface.rgb.size(); ++i) {
        surface.rgb[i] = static_cast<float>(white * cast[i % 3] * (0.04 + 0.96 * surface.rgb[i]));
    }
}

float Sample(const Plane& plane, double x, double y, int c) {
    // Bilinear. Clamping to width - 1.001 keeps x0 + 1 inside the plane, so any coordinate beyond
    // the edge takes the edge's value.
    x = std::clamp(x, 0.0, plane.width - 1.001);
    y = std::clamp(y, 0.0, plane.height - 1.001);
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const float fx = static_cast<float>(x - x0);
    const float fy = static_cast<float>(y - y0);
    const float top = plane.At(x0, y0)[c] * (1 - fx) + plane.At(x0 + 1, y0)[c] * fx;
    const float bottom = plane.At(x0, y0 + 1)[c] * (1 - fx) + plane.At(x0 + 1, y0 + 1)[c] * fx;
    return top * (1 - fy) + bottom * fy;
}

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Inverse(const Matrix& m) {
    // The inverse is the adjugate over the determinant. The cyclic indices give each cofactor its
    // sign without a table, and inv[r][c] takes the cofactor of m[c][r], which is the transpose.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix inv;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    }
    return inv;
}

// The camera's view of the surface: a pinhole at a phone's distance, the user framing the
// picture whole at any rotation (a square frame about 65° wide, a fifth wider than the
// picture's diagonal), the surface rotated in its plane and tilted about an axis in it; each
// camera pixel integrates 3 × 3 points of the surface.
Plane Project(const Plane& surface, int scale, const Image& picture, const Shot& shot) {
    const double s = shot.cameraPixelsPerPixel;
    // Traced for a 100 × 100 picture at s = 2: frame 1.2 * 141.4 = 169.7 picture pixels, image 340
    // camera pixels square, distance 84.85 / tan 32.5° = 133.2 picture pixels, focal 266.4 camera
    // pixels.
    const double frame = 1.2 * std::hypot(picture.width, picture.height);
    const int width = static_cast<int>(std::ceil(s * frame));
    const int height = width;
    const double distance = 0.5 * frame / std::tan(Radians(32.5));
    const double focal = s * distance;
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // Columns of the plane's axes after rotation in the plane and the tilt (Rodrigues).
    const double psi = Radians(shot.rotationDegrees);
    const double theta = Radians(shot.tiltDegrees);
    const double phi = Radians(shot.tiltAxisDegrees);
    const std::array<double, 3> axis{std::cos(phi), std::sin(phi), 0};
    // Rodrigues' formula about a unit axis that lies in the surface plane, so the tilt turns the
    // plane out of the image by theta around that line.
    const auto tilt = [&](std::array<double, 3> v) {
        const double dot = axis[0] * v[0] + axis[1] * v[1];
        const std::array<double, 3> cross{axis[1] * v[2], -axis[0] * v[2],
                                          axis[0] * v[1] - axis[1] * v[0]};
        std::array<double, 3> out;
        for (int i = 0; i < 3; ++i) {
            out[i] = v[i] * std::cos(theta) + cross[i] * std::sin(theta) +
                     axis[i] * dot * (1 - std::cos(theta));
        }
        return out;
    };
    const std::array<double, 3> c1 = tilt({std::cos(psi), std::sin(psi), 0});
    const std::array<double, 3> c2 = tilt({-std::sin(psi), std::cos(psi), 0});
    // Maps a surface point (px, py, 1), in picture pixels from the picture's centre, to
    // homogeneous camera coordinates. The point is px * c1 + py * c2 + (0, 0, distance), projected
    // with the focal length and centred; the inverse takes camera pixels back to the surface.
    const Matrix toCamera{{{focal * c1[0] + cx * c1[2], focal * c2[0] + cx * c2[2], cx * distance},
                           {focal * c1[1] + cy * c1[2], focal * c2[1] + cy * c2[2], cy * distance},
                           {c1[2], c2[2], distance}}};
    const Matrix toSurface = Inverse(toCamera);
    // The picture's centre in surface samples. The -0.5 puts sample centres at whole coordinates,
    // as Sample expects.
    const double originX = (picture.width / 2.0 + kMargin) * scale - 0.5;
    const double originY = (picture.height / 2.0 + kMargin) * scale - 0.5;
    Plane image(width, height);
    constexpr int kPoints = 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc[3] = {0, 0, 0};
            for (int j = 0; j < kPoints; ++j) {
                for (int i = 0; i < kPoints; ++i) {
                    // Supersamples at thirds of a camera pixel. Each point goes through the
                    // inverse mapping and is sampled bilinearly, and the nine results are
                    // averaged.
                    const double u = x + (i + 0.5) / kPoints;
                    const double v = y + (j + 0.5) / kPoints;
                    const auto& m = toSurface;
                    const double w = m[2][0] * u + m[2][1] * v + m[2][2];
                    const double px = (m[0][0] * u + m[0][1] * v + m[0][2]) / w;
                    const double py = (m[1][0] * u + m[1][1] * v + m[1][2]) / w;
                    for (int c = 0; c < 3; ++c) {
                        acc[c] += Sample(surface, originX + px * scale, originY + py * scale, c);
                    }
                }
            }
            for (int c = 0; c < 3; ++c) image.At(x, y)[c] = acc[c] / (kPoints * kPoints);
        }
    }
    return image;
}

void MotionBlur(Plane& image, double length, double degrees) {
    if (length <= 0) return;
    const Plane sharp = image;
    // Averages the sharp copy at `steps` evenly spaced points along a segment centred on each
    // pixel. A length of 2.5 gives 6 points, from -1.25 to +1.25 along the direction. Any positive
    // length gives at least two steps, so steps - 1 is never zero.
    const int steps = static_cast<int>(std::ceil(2 * length)) + 1;
    const double dx = std::cos(Radians(degrees)) * length;
    const double dy = std::sin(Radians(degrees)) * length;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                float acc = 0;
                for (int i = 0; i < steps; ++i) {
                    const double t = static_cast<double>(i) / (steps - 1) - 0.5;
                    acc += Sample(sharp, x + t * dx, y + t * dy, c);
                }
                image.At(x, y)[c] = acc / steps;
            }
        }
    }
}

// Light: the exposure, the lens darkening the corners, a shadow across part of the paper.
void Light(Plane& image, const Shot& shot, Random& random) {
    const double cx = image.width / 2.0;
    const double cy = image.height / 2.0;
    // Below, r2 is the squared distance from the centre over that of a corner. It runs from 0 to
    // 1, so the corners lose `vignetting` of their light.
    const double corner = cx * cx + cy * cy;
    const double sx = std::cos(Radians(shot.shadowDegrees));
    const double sy = std::sin(Radians(shot.shadowDegrees));
    // The shadow's edge is a line across the image, offset by up to 30% of the half size. This
    // draw happens on screens too, though only paper uses it.
    const double edge = random.Between(-0.3, 0.3) * std::min(cx, cy);
    const double soft = 0.15 * std::min(cx, cy);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / corner;
            double gain = shot.exposure * (1 - shot.vignetting * r2);
            if (shot.surface == Surface::Paper && shot.shadow > 0) {
                // d is the signed distance past the edge in units of `soft`. t rises from 0 to 1
                // across a band 2 * soft wide, and the smoothstep fades the shadow in without a
                // crease.
                const double d = ((x - cx) * sx + (y - cy) * sy - edge) / soft;
                const double t = std::clamp(0.5 + 0.5 * d, 0.0, 1.0);
                gain *= 1 - shot.shadow * t * t * (3 - 2 * t);
            }
            for (int c = 0; c < 3; ++c) image.At(x, y)[c] *= static_cast<float>(gain);
        }
    }
}

// The sensor: an RGGB mosaic counting photons (shot noise) plus read noise, 10 bits, then the
// phone's bilinear demosaicing.
void Sense(Plane& image, Random& random) {
    constexpr double kFullWell = 5000;
    constexpr double kReadNoise = 4;
    const int w = image.width;
    const int h = image.height;
    std::vector<float> raw(static_cast<std::size_t>(w) * h);
    // RGGB: (even, even) is red, (odd, odd) is blue and the mixed sites are green, so the channel
    // index is just the sum of the two parities.
    const auto channelAt = [](int x, int y) { return (y % 2) + (x % 2); };  // 0 R, 1 G, 2 B
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Shot noise and read noise share one normal draw. A value of 0.5 gives 2,500
            // electrons with a spread of about 50, near 2%; the result is clamped and rounded to
            // 1,024 levels.
            const double electrons = std::max(0.0, image.At(x, y)[channelAt(x, y)] * kFullWell);
            const double noisy =
                electrons + std::sqrt(electrons + kReadNoise * kReadNoise) * random.Normal();
            raw[static_cast<std::size_t>(y) * w + x] = static_cast<float>(
                std::round(std::clamp(noisy / kFullWell, 0.0, 1.0) * 1023) / 1023);
        }
    }
    // Bilinear demosaicing as a weighted 3 × 3 average for each channel: weight 4 at the centre, 2
    // at edge neighbours, 1 at corners. At a red site, red comes from the centre alone, green from
    // the four edge neighbours and blue from the four corners. Neighbours off the image are left
    // out and the weights renormalise.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum[3] = {0, 0, 0};
            float weight[3] = {0, 0, 0};
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    const int sx = x + i;
                    const int sy = y + j;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const int c = channelAt(sx, sy);
                    const float k = (i == 0 ? 2.0f : 1.0f) * (j == 0 ? 2.0f : 1.0f);
                    sum[c] += k * raw[static_cast<std::size_t>(sy) * w + sx];
                    weight[c] += k;
                }
            }
            for (int c = 0; c < 3; ++c) image.At(x, y)[c] = sum[c] / weight[c];
        }
    }
}

// The phone's processing: gamma, an unsharp mask, 8 bits.
Image Develop(Plane& image, double sharpening) {
    // The tone curve comes first, so sharpening and rounding act on display values.
    for (float& v : image.rgb) v = ToDisplay(v);
    Plane blurred = image;
    GaussianBlur(blurred, 1.0);
    Image out{image.width, image.height, std::vector<std::uint32_t>(image.rgb.size() / 3)};
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        std::uint32_t pixel = 0xff000000;
        for (int c = 0; c < 3; ++c) {
            // Unsharp mask: adds `sharpening` times the difference from a sigma-1 blur, then
            // clamps and packs channel c at bit 16 - 8c with opaque alpha.
            const float v =
                image.rgb[3 * i + c] +
                static_cast<float>(sharpening) * (image.rgb[3 * i + c] - blurred.rgb[3 * i + c]);
            pixel |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255))
                     << (16 - 8 * c);
        }
        out.pixels[i] = pixel;
    }
    return out;
}

// The JPEG the phone saves (4:2:0), read back.
Image Jpeg(const Image& image, int quality) {
    // Compresses into a buffer that jpeg_mem_dest allocates and grows, then decompresses that same
    // buffer. libjpeg's default settings subsample chroma 2 × 2.
    jpeg_error_mgr errors;
    jpeg_compress_struct compress;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = static_cast<JDIMENSION>(image.width);
    compress.image_height = static_cast<JDIMENSION>(image.height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    // Each scanline unpacks one row of packed pixels into RGB bytes. The same row is reused when
    // reading back.
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * 3);
    while (compress.next_scanline < compress.image_height) {
        const std::uint32_t* pixels =
            &image.pixels[static_cast<std::size_t>(compress.next_scanline) * image.width];
        for (int x = 0; x < image.width; ++x) {
            row[3 * x] = static_cast<unsigned char>(pixels[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(pixels[x]);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);

    jpeg_decompress_struct decompress;
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, buffer, size);
    jpeg_read_header(&decompress, TRUE);
    decompress.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompress);
    Image out{
        static_cast<int>(decompress.output_width), static_cast<int>(decompress.output_height), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    row.resize(static_cast<std::size_t>(out.width) * 3);
    while (decompress.output_scanline < decompress.output_height) {
        std::uint32_t* pixels =
            &out.pixels[static_cast<std::size_t>(decompress.output_scanline) * out.width];
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&decompress, rows, 1);
        for (int x = 0; x < out.width; ++x) {
            pixels[x] = 0xff000000u | (static_cast<std::uint32_t>(row[3 * x]) << 16) |
                        (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) | row[3 * x + 2];
        }
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    // The buffer from jpeg_mem_dest belongs to the caller and is freed once decompression is done.
    std::free(buffer);
    return out;
}

}  // namespace

Profile CarefulHand() { return {"careful", 5, 15, 0.4, 0.8, 0.0, 70, 90}; }

// Profile fields are set by position. The hurried hand differs from the careful one in the second,
// fifth, sixth and seventh values: 30 against 15, 1.2 against 0.8, a third against 0 and 40
// against 70.
Profile HurriedHand() { return {"hurried", 5, 30, 0.4, 1.2, 1.0 / 3, 40, 90}; }

Shot DrawShot(const Profile& profile, Surface surface, std::uint64_t seed) {
    // Every condition comes from one Random in a fixed order, so a profile and seed always give
    // the same shot. Adding or moving a draw changes every value after it. Some draws are
    // conditional: the motion length is drawn only when moving, and the shadow strength only when
    // its coin comes up.
    Random random(seed);
    Shot shot{};
    shot.surface = surface;
    shot.cameraPixelsPerPixel = random.Between(1.5, 3.0);
    shot.tiltDegrees = random.Between(profile.tiltMinDegrees, profile.tiltMaxDegrees);
    shot.tiltAxisDegrees = random.Between(0, 360);
    shot.rotationDegrees = random.Between(0, 360);
    shot.defocus = random.Between(profile.defocusMin, profile.defocusMax);
    const bool moving = random.Uniform() < profile.motionBlurChance;
    shot.motionLength = moving ? random.Between(1.0, 4.0) : 0.0;
    shot.motionDegrees = random.Between(0, 180);
    shot.exposure = random.Between(0.55, 1.15);
    shot.vignetting = random.Between(0.1, 0.35);
    shot.shadow = random.Uniform() < 0.5 ? random.Between(0.2, 0.5) : 0.0;
    shot.shadowDegrees = random.Between(0, 360);
    shot.sharpening = random.Between(0.3, 1.0);
    shot.jpegQuality = random.Integer(profile.jpegQualityMin, profile.jpegQualityMax);
    // Photograph seeds its own Random from this value, not from the Random that chose the
    // conditions.
    shot.noiseSeed = seed * 0x9e3779b97f4a7c15ULL + 1;
    return shot;
}

Image Photograph(const Image& picture, const Shot& shot) {
    Random random(shot.noiseSeed);
    // Six samples a picture pixel give each screen stripe two samples. Paper has no stripes and
    // uses four.
    const int scale = shot.surface == Surface::Screen ? 6 : 4;
    Plane surface = ShownSurface(picture, shot, scale);
    // Print, Light and Sense share `random` and draw from it in this order.
    if (shot.surface == Surface::Paper) Print(surface, scale, random);
    Plane image = Project(surface, scale, picture, shot);
    // Blur and lighting act on linear light before the sensor, so the noise added in Sense stays
    // sharp and follows the exposure.
    GaussianBlur(image, shot.defocus);
    MotionBlur(image, shot.motionLength, shot.motionDegrees);
    Light(image, shot, random);
    Sense(image, random);
    return Jpeg(Develop(image, shot.sharpening), shot.jpegQuality);
}

Image ShowScaled(const Image& picture, double factor) {
    // The output is never smaller than 1 × 1. Shrinking averages the source area under each output
    // pixel, with partial pixels counted by their share: at 0.4, output pixel 0 covers source
    // columns 0, 1 and half of 2, an area of 2.5. Enlarging samples bilinearly with pixel centres
    // aligned.
    const int width = std::max(1, static_cast<int>(std::lround(picture.width * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(picture.height * factor)));
    Image out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const auto channel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, picture.width - 1);
        y = std::clamp(y, 0, picture.height - 1);
        return static_cast<double>(
            (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] >> (16 - 8 * c)) &
            0xff);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0xff000000;
            for (int c = 0; c < 3; ++c) {
                double value = 0;
                if (factor < 1) {
                    // The source area under this pixel, partial pixels by their share.
                    const double x0 = x / factor, x1 = (x + 1) / factor;
                    const double y0 = y / factor, y1 = (y + 1) / factor;
                    double area = 0;
                    for (int sy = static_cast<int>(y0); sy < y1; ++sy) {
                        const double hy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                        for (int sx = static_cast<int>(x0); sx < x1; ++sx) {
                            const double hx =
                                std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                            value += hx * hy * channel(sx, sy, c);
                            area += hx * hy;
                        }
                    }
                    value /= area;
                } else {
                    // At factor 2, output x = 0 maps to -0.25, so ix is -1 and fx is 0.75. The
                    // clamping in `channel` turns -1 into 0, which repeats the edge.
                    const double sx = (x + 0.5) / factor - 0.5;
                    const double sy = (y + 0.5) / factor - 0.5;
                    const int ix = static_cast<int>(std::floor(sx));
                    const int iy = static_cast<int>(std::floor(sy));
                    const double fx = sx - ix, fy = sy - iy;
                    value =
                        (channel(ix, iy, c) * (1 - fx) + channel(ix + 1, iy, c) * fx) * (1 - fy) +
                        (channel(ix, iy + 1, c) * (1 - fx) + channel(ix + 1, iy + 1, c) * fx) * fy;
                }
                pixel |= static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 255.0)))
                         << (16 - 8 * c);
            }
            out.pixels[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    return out;
}

}  // namespace qrlogo::camera
