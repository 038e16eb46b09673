// The photosensitivity notice and the remembered choice of how to watch.
#include "desktop/notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/options.h"
#include "desktop/osd.h"

namespace desktop {

std::string flash_choice_path()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/morlavex/flashing";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/morlavex/flashing";
    return {};
}

FlashChoice read_flash_choice(const std::string& path)
{
    if (path.empty()) return FlashChoice::none;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return FlashChoice::none;
    char line[32] = {};
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got) return FlashChoice::none;
    const std::string_view word(line, std::strcspn(line, "\r\n"));
    return word == "reduced" ? FlashChoice::reduced : word == "plain" ? FlashChoice::plain : FlashChoice::none;
}

namespace {

// Makes every missing folder above `path`'s file, private to the user (an existing one is left
// as it is, whoever made it).
bool make_folders(const std::string& path, std::string& error)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = folder + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

bool write_flash_choice(const std::string& path, FlashChoice choice, std::string& error)
{
    if (path.empty()) {
        error = "neither XDG_CONFIG_HOME nor HOME names a folder";
        return false;
    }
    if (!make_folders(path, error)) return false;
    // A file of our own beside it, renamed over the old one: a reader never sees half a choice,
    // and a link planted under the temporary name is not followed.
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = choice == FlashChoice::reduced ? "reduced\n" : "plain\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int write_errno = errno;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(written ? errno : write_errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

// Words wrapped to lines of at most `width` characters.
std::vector<std::string> wrapped(std::string_view text, size_t width)
{
    std::vector<std::string> lines{""};
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of(" \n", at);
        const std::string_view word = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!word.empty()) {
            if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
            if (!lines.back().empty()) lines.back() += ' ';
            lines.back() += word;
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return lines;
}

constexpr int32_t line_pitch = 10;  // rows from one line of text to the next
constexpr int32_t char_pitch = 6;

// One line of text at frame row y (its glyphs' top row), centred or from column 10.
void line_at(std::span<uint8_t> frame, int32_t y, std::string_view text, uint8_t level, bool centred)
{
    // The display's text writer draws into bands of osd_rows rows; a line's 7 rows fit in the band
    // it starts in when it starts in the band's first 13 rows, so lines are placed to do so.
    const int32_t band = y / osd_rows;
    const int32_t row = y % osd_rows;
    if (band >= 200 / osd_rows || row > osd_rows - 7) return;
    const OsdBand b(frame.data() + static_cast<size_t>(band * osd_bytes), osd_bytes);
    const int32_t x = centred ? (osd_width - char_pitch * static_cast<int32_t>(text.size())) / 2 : 10;
    osd_text(b, std::max(x, 0), row, text, level);
}

}  // namespace

void notice_frame(std::span<uint8_t> frame, core::PaletteBytes& palette, int32_t seconds_left)
{
    for (int32_t i = 0; i < 256; ++i)
        palette[static_cast<size_t>(i * 3)] = palette[static_cast<size_t>(i * 3 + 1)] =
            palette[static_cast<size_t>(i * 3 + 2)] = static_cast<uint8_t>(i);
    std::fill(frame.begin(), frame.end(), 0);
    // Rows 2 and 12 of every band of 20 hold a line: a pitch of 10.
    int32_t y = 22;
    const std::string_view notice = core::flash_notice;
    const size_t colon = notice.find(": ");
    line_at(frame, y, notice.substr(0, colon), 255, true);
    y += 2 * line_pitch;
    for (const std::string& line : wrapped(notice.substr(colon + 2), 50)) {
        line_at(frame, y, line, 220, false);
        y += line_pitch;
    }
    y += line_pitch;
    line_at(frame, y, "R    play with reduced flashing", 255, false);
    line_at(frame, y + line_pitch, "any other key    play as it is", 220, false);
    line_at(frame, y + 2 * line_pitch, "Escape    quit", 160, false);
    line_at(frame, y + 3 * line_pitch, "the choice is remembered", 160, false);
    char left[64];
    std::snprintf(left, sizeof left, "the demo starts in %d s", seconds_left);
    line_at(frame, 172, left, 160, true);
}

}  // namespace desktop
