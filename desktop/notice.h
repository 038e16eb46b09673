// The photosensitivity notice the window opens on until the viewer has chosen how to watch, and
// that choice, remembered in the user's configuration folder as the page remembers it in the
// browser.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/video.h"

namespace desktop {

enum class FlashChoice { none, plain, reduced };

// Where the choice is kept: $XDG_CONFIG_HOME/morlavex/flashing (an absolute XDG_CONFIG_HOME only),
// else $HOME/.config/morlavex/flashing; empty when neither is known.
std::string flash_choice_path();

// The choice in the file: "reduced" or "plain" on its first line; none for anything else or no file.
FlashChoice read_flash_choice(const std::string& path);

// Writes the choice: the folders made as needed (private to the user), the file replaced whole.
// False with `error` set when it cannot be written; the demo plays on all the same.
bool write_flash_choice(const std::string& path, FlashChoice choice, std::string& error);

// How long the notice stands before the demo starts by itself.
constexpr int32_t notice_ms = 8000;

// The notice as a 320x200 frame of grey levels with its palette: the warning as --help gives it,
// the keys, and the seconds left before the demo starts.
void notice_frame(std::span<uint8_t> frame, core::PaletteBytes& palette, int32_t seconds_left);

}  // namespace desktop
