/*
 * Drives the real program under an X server for end-to-end tests. The constructor copies the
 * program into a fresh temporary folder, starts the copy with DISPLAY and QT_QPA_PLATFORM=xcb, and
 * sends its standard error to a log file beside that folder. WaitForWindow has to succeed first,
 * because the window methods use the id it stores. Input goes through xdotool and xmodmap commands
 * run on the display. Type first binds every new non-ASCII character to a spare keycode, and
 * m_boundCharacters remembers these across calls. ReadBmp24 decodes saved pictures separately from
 * all of this.
 */
#include "tests/support/tool_session.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace qrlogo::test {
namespace {

std::filesystem::path NewFolder() {
    // mkdtemp fills in XXXXXX in place and creates the folder; if it fails, the result is an empty
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "qrlogo-e2e-XXXXXX").string();
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    // A little-endian read, which is how BMP headers store numbers. The top byte is cast first so
    // that shifting it by 24 cannot overflow int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The distinct characters above U+007F in well-formed UTF-8 text.
std::set<char32_t> NonAsciiCharacters(const std::string& utf8) {
    std::set<char32_t> characters;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // else four. Continuation bytes are not checked.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off at the end of the string is skipped instead of being read past the
        // end.
        if (length > 1 && at + length <= utf8.size()) {
            // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for
            // three, 0x07 for four. For "é" (C3 A9): 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
            char32_t c = lead & (0x7F >> length);
            for (std::size_t i = 1; i < length; ++i)
                c = c << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
            characters.insert(c);
        }
        at += length;
    }
    return characters;
}

// Keycodes with no keysym in `xmodmap -pke` output ("keycode  93 =").
std::vector<int> SpareKeycodes(const std::string& keymap) {
    std::vector<int> spare;
    std::istringstream lines(keymap);
    for (std::string line; std::getline(lines, line);) {
        int keycode = 0;
        char equals = 0;
        std::string keysym;
        std::istringstream fields(
            line.substr(std::min(line.size(), std::string("keycode").size())));
        // A keycode counts as spare when a number and '=' are present and no keysym follows.
        // "keycode  93 =" yields 93; "keycode  38 = a A" yields nothing.
        if (line.starts_with("keycode") && fields >> keycode >> equals && equals == '=' &&
            !(fields >> keysym)) {
            spare.push_back(keycode);
        }
    }
    return spare;
}

}  // namespace

ToolSession::ToolSession(const Options& options) {
    // Without a given display, the session makes one of its own. The destructor releases it after
    // the process.
    if (options.display == nullptr) m_ownDisplay = std::make_unique<XvfbDisplay>();
    m_display = options.display != nullptr ? options.display : m_ownDisplay.get();
    m_folder = NewFolder();
    m_programName = std::filesystem::path(options.program).filename().string();
    std::filesystem::copy_file(options.program, m_folder / m_programName);
    // The log is kept beside the folder rather than in it, so SavedFiles never lists it.
    m_errorLog = m_folder.parent_path() / (m_folder.filename().string() + ".stderr");
    ChildProcess::Options run;
    run.arguments = {(m_folder / m_programName).string()};
    run.arguments.insert(run.arguments.end(), options.arguments.begin(), options.arguments.end());
    run.environment = options.environment;
    run.environment.push_back("DISPLAY=" + m_display->Name());
    run.environment.push_back("QT_QPA_PLATFORM=xcb");
    run.workingDirectory = options.startIn.empty() ? "/" : options.startIn;
    run.standardError = m_errorLog.string();
    m_process = std::make_unique<ChildProcess>(run);
}

ToolSession::~ToolSession() {
    // The process goes before the display it runs on, and both go before their files are removed.
    m_process.reset();
    m_ownDisplay.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    std::filesystem::remove(m_errorLog, ignored);
}

bool ToolSession::WaitForWindow() {
    // The toolkit gives the window the focus a moment after mapping it; a busy machine can
    // stretch that moment, and keys typed before it are lost.
    return WaitUntil(std::chrono::seconds(20), [&] {
        std::istringstream ids(
            m_display->Run("xdotool search --onlyvisible --name " + ShellQuoted("二维码制作工具")));
        // The first id in xdotool's output is used. With no match the id stays empty and the wait
        // continues.
        std::getline(ids, m_windowId);
        // The window counts as ready only when the found window also has the focus; the ids are
        // compared as strings.
        return !m_windowId.empty() && FocusedWindow() == m_windowId;
    });
}

std::string ToolSession::FocusedWindow() const {
    std::string focus = m_display->Run("xdotool getwindowfocus -f");
    // The trailing newline is trimmed so the result compares equal to the id taken from search.
    while (!focus.empty() && std::isspace(static_cast<unsigned char>(focus.back())))
        focus.pop_back();
    return focus;
}

std::optional<std::array<int, 4>> ToolSession::WindowGeometry() const {
    std::istringstream info(m_display->Run("xwininfo -id " + m_windowId));
    std::array<int, 4> geometry{};
    int found = 0;
    for (std::string line; std::getline(info, line);) {
        const auto value = [&](const char* label, int slot) {
            // Each label found on a line fills its slot and counts as a hit, and the geometry is
            // returned only when found ends at 4.
            const auto at = line.find(label);
            if (at == std::string::npos) return;
            geometry[slot] = std::stoi(line.substr(at + std::string(label).size()));
            ++found;
        };
        value("Absolute upper-left X:", 0);
        value("Absolute upper-left Y:", 1);
        value("Width:", 2);
        value("Height:", 3);
    }
    if (found != 4) return std::nullopt;
    return geometry;
}

std::string ToolSession::WindowTitle() const {
    return m_display->Run("xdotool getwindowname " + m_windowId);
}

void ToolSession::ClickAt(int x, int y) const {
    // With --window, x and y are relative to the window; click 1 is the left button.
    m_display->Run("xdotool mousemove --window " + m_windowId + " " + std::to_string(x) + " " +
                   std::to_string(y) + " click 1");
}

void ToolSession::Type(const std::string& utf8) {
    BindKeysFor(utf8);
    // Keys are bound before typing starts, and 60 ms pass between keystrokes.
    m_display->Run("xdotool type --delay 60 " + ShellQuoted(utf8));
}

// xdotool types a character missing from the keymap by binding it to one spare keycode,
// rebinding that keycode for the next such character. A program that reads its key events
// late then translates earlier presses with a later binding and gets the wrong characters.
// Each such character gets a keycode of its own instead, bound before any of it is typed.
void ToolSession::BindKeysFor(const std::string& utf8) {
    std::vector<char32_t> unbound;
    for (char32_t c : NonAsciiCharacters(utf8)) {
        // Characters bound in earlier calls keep their keycodes, so only new ones take a spare
        // keycode.
        if (!m_boundCharacters.contains(c)) unbound.push_back(c);
    }
    if (unbound.empty()) return;
    const std::vector<int> spare = SpareKeycodes(m_display->Run("xmodmap -pke"));
    std::string command = "xmodmap";
    // When spare keycodes run out, the remaining characters stay unbound and are left out of
    // m_boundCharacters, so xdotool handles them its own way.
    for (std::size_t i = 0; i < unbound.size() && i < spare.size(); ++i) {
        char keysym[16];
        // "U" plus hex digits names a Unicode keysym: é becomes U00E9 and 二 becomes U4E8C. Listing
        // it twice fills the plain and shifted positions.
        std::snprintf(keysym, sizeof keysym, "U%04X", static_cast<unsigned>(unbound[i]));
        command += " -e " + ShellQuoted("keycode " + std::to_string(spare[i]) + " = " + keysym +
                                        " " + keysym);
        m_boundCharacters.insert(unbound[i]);
    }
    m_display->Run(command);
    // The program takes the new keymap while it is idle, before the first press arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void ToolSession::Key(const std::string& keyName) const {
    m_display->Run("xdotool key " + ShellQuoted(keyName));
}

std::vector<std::filesystem::path> ToolSession::SavedFiles() const {
    std::vector<std::filesystem::path> files;
    // The folder is listed directly; directory_iterator throws if the folder no longer exists.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
        // A name starting with a dot is a file still being written.
        const std::string name = entry.path().filename().string();
        if (name != m_programName && !name.starts_with('.')) files.push_back(entry.path());
    }
    return files;
}

std::optional<BmpPixels> ReadBmp24(const std::vector<std::uint8_t>& file) {
    // 54 bytes hold the file header and the info header. Offsets 10, 18, 22 and 28 hold the pixel
    // data start, width, height and bit count.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const auto offset = U32At(file, 10);
    const auto width = static_cast<std::int32_t>(U32At(file, 18));
    const auto height = static_cast<std::int32_t>(U32At(file, 22));
    const auto bits = file[28] | file[29] << 8;
    // Negative (top-down) heights are rejected, and the 10000 limit per side bounds the
    // allocation.
    if (bits != 24 || width <= 0 || height <= 0 || width > 10000 || height > 10000)
        return std::nullopt;
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (file.size() < offset + stride * height) return std::nullopt;
    BmpPixels bmp{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = file.data() + offset + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // Each pixel is stored as B, G, R, and the alpha is forced to opaque.
            bmp.pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        }
    }
    return bmp;
}

}  // namespace qrlogo::test
