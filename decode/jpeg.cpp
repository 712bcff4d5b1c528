#include "decode/jpeg.h"

// libjpeg's header needs the standard types declared before it.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

#include "decode/limits.h"

namespace qrlogo {
namespace {

// Sequential Huffman data spends at least two bits on each 8 x 8 block (its DC and end codes),
// so it cannot hold more than 256 pixels a byte. Progressive Huffman data spends at least one
// bit a block on its first DC scan: 512 pixels a byte.
constexpr std::size_t kMostSequentialPixelsPerByte = 256;
constexpr std::size_t kMostProgressivePixelsPerByte = 512;

// Every scan passes over all blocks of its components, however few bytes it has (a run of
// empty blocks takes a code or two), so a small file of many scans can ask for any amount of
// work. Encoders write about ten scans; even a flat picture in libjpeg's progression asks for
// only about 24 block passes a byte. A file that asks for more passes a byte than this, or
// for more scans, is refused when the scan that passes the limit starts.
constexpr std::uint64_t kMostBlockPassesPerByte = 64;
constexpr int kMaxJpegScans = 256;

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void LeaveDecode(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->jump, 1);
}

// libjpeg calls its progress monitor before each row of each scan it reads; a new scan
// number there means a scan has just started and none of its work is done yet.
struct WorkLimit {
    jpeg_progress_mgr manager;
    int scan = 0;
    std::uint64_t blockPasses = 0;
    std::uint64_t mostBlockPasses = 0;
};

void CheckWork(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* limit = reinterpret_cast<WorkLimit*>(cinfo->progress);
    if (cinfo->input_scan_number == limit->scan) return;
    limit->scan = cinfo->input_scan_number;
    if (limit->scan > kMaxJpegScans) LeaveDecode(common);
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info* component = cinfo->cur_comp_info[i];
        limit->blockPasses +=
            std::uint64_t{component->width_in_blocks} * component->height_in_blocks;
    }
    if (limit->blockPasses > limit->mostBlockPasses) LeaveDecode(common);
}

// libjpeg reports a file that ends early only as a warning and fills the missing part grey;
// a truncated file gives no picture here, so that warning ends the decode too. Other
// warnings (stray bytes between markers and the like) are common in real files and ignored.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) LeaveDecode(cinfo);
}

void ConvertRow(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, int components) {
    if (components == 3) {
        std::copy(src, src + width * 3, dst);
    } else if (components == 1) {
        for (std::size_t x = 0; x < width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
    } else {
        // Four components: the inverted CMYK that Adobe's encoders write, mixed into RGB.
        for (std::size_t x = 0; x < width; ++x, src += 4, dst += 3) {
            const unsigned k = src[3];
            dst[0] = static_cast<std::uint8_t>(src[0] * k / 255);
            dst[1] = static_cast<std::uint8_t>(src[1] * k / 255);
            dst[2] = static_cast<std::uint8_t>(src[2] * k / 255);
        }
    }
}

// Everything that must survive a jump out of libjpeg lives in the caller's frame.
struct JpegState {
    jpeg_decompress_struct cinfo;
    ErrorExit error;
    WorkLimit work;
    std::vector<std::uint8_t> row;
    Picture picture;
};

bool Decode(std::span<const std::uint8_t> bytes, JpegState& s) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    cinfo.err = jpeg_std_error(&s.error.manager);
    s.error.manager.error_exit = LeaveDecode;
    s.error.manager.emit_message = OnMessage;
    if (setjmp(s.error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    s.work.manager.progress_monitor = CheckWork;
    s.work.mostBlockPasses = bytes.size() * kMostBlockPassesPerByte;
    cinfo.progress = &s.work.manager;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const auto pixels = PicturePixels(cinfo.image_width, cinfo.image_height);
    // Larger claims than the data can hold are refused before anything is allocated.
    // Arithmetic coding has no such floor.
    const std::size_t mostPixelsPerByte =
        cinfo.progressive_mode ? kMostProgressivePixelsPerByte : kMostSequentialPixelsPerByte;
    if (!pixels || (!cinfo.arith_code && *pixels / mostPixelsPerByte > bytes.size())) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    if (components != 1 && components != 3 && components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const std::size_t width = cinfo.output_width;
    s.picture.kind = PictureKind::Colour;
    s.picture.width = static_cast<int>(cinfo.output_width);
    s.picture.height = static_cast<int>(cinfo.output_height);
    const bool direct = components == 3;
    try {
        s.picture.rgb.resize(*pixels * 3);
        if (!direct) s.row.resize(width * static_cast<std::size_t>(components));
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* dst = s.picture.rgb.data() + std::size_t{cinfo.output_scanline} * width * 3;
        JSAMPROW target = direct ? dst : s.row.data();
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        if (!direct) ConvertRow(s.row.data(), dst, width, components);
    }
    // Every row is in; a missing end marker after them costs nothing, so the decode is not
    // finished through libjpeg, which would warn about it.
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

std::optional<Picture> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    JpegState state{};
    if (!Decode(bytes, state)) return std::nullopt;
    return std::move(state.picture);
}

}  // namespace qrlogo
