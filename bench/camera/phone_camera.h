#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A model of a phone photographing a picture: the picture shown on a screen or printed on
// paper, seen through a tilted pinhole camera with a blurred lens, a noisy Bayer sensor, the
// phone's demosaicing, sharpening and JPEG. Plain pixel buffers in, plain pixel buffers out, and
// the same shot for the same seed on every machine and standard library.
namespace qrlogo::camera {

// 0xAARRGGBB pixels, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class Surface { Screen, Paper };

// The ranges a shot's settings are drawn from.
struct Profile {
    std::string name;
    double tiltMinDegrees;
    double tiltMaxDegrees;
    double defocusMin;  // σ of the lens blur, camera pixels
    double defocusMax;
    double motionBlurChance;
    int jpegQualityMin;
    int jpegQualityMax;
};

// Tilt 5–15°, light defocus, JPEG 70–90, a steady hand.
Profile CarefulHand();
// Tilt 5–30°, defocus up to σ 1.2, motion blur in a third of the shots, JPEG 40–90.
Profile HurriedHand();

// One shot's settings, drawn from a profile and a seed.
struct Shot {
    Surface surface;
    double cameraPixelsPerPixel;  // 1.5–3 at the middle of the picture
    double tiltDegrees;
    double tiltAxisDegrees;
    double rotationDegrees;
    double defocus;
    double motionLength;  // camera pixels; 0 for none
    double motionDegrees;
    double exposure;    // 0.55–1.15
    double vignetting;  // brightness lost at the corners
    double shadow;      // paper: depth of a soft shadow over part of the page
    double shadowDegrees;
    double sharpening;
    int jpegQuality;
    std::uint64_t noiseSeed;
};

Shot DrawShot(const Profile& profile, Surface surface, std::uint64_t seed);

// The photograph of `picture` taken with `shot`.
Image Photograph(const Image& picture, const Shot& shot);

// The picture shown at `factor` of its size by a viewer: averaged over each screen pixel's area
// when smaller, bilinear when larger.
Image ShowScaled(const Image& picture, double factor);

}  // namespace qrlogo::camera
