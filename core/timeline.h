// The timeline: which scene draws each frame, keyed to the music position.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace core {

// A range of music positions: p lies in it when (uint32_t)(p - first) < length, so positions
// before the window fall outside.
struct SceneWindow {
    int32_t first;
    int32_t length;
    constexpr bool contains(int32_t p) const
    {
        return static_cast<uint32_t>(p - first) < static_cast<uint32_t>(length);
    }
    constexpr int32_t last() const { return first + length - 1; }
};

// The two frame buffers a scene draws with: the 320x200 work buffer and the 76800-byte scratch.
struct SceneBuffers {
    std::span<uint8_t> work;
    std::span<uint8_t> scratch;
};

// One scene window: its positions, its name (how the command line, the tools and the page name
// it), what draws a frame of it (returning the presented buffer) and what puts the scene's own
// state back to its start (null when it keeps none apart from the shared latches).
struct SceneWindowInfo {
    SceneWindow range;
    const char* name;
    std::span<uint8_t> (*draw)(const SceneBuffers& buffers, int32_t music_position, int32_t elapsed_ms);
};

// The scene windows in their order; together they tile the positions 0 to 2999.
std::span<const SceneWindowInfo> scene_windows();

// The gallery shows the glow's output from this position on.
constexpr int32_t glow_first_position = 2000;
// The demo ends after the first frame above this position.
constexpr int32_t last_position = 2999;

// The window whose scene draws at the position: the one whose range holds it, the first window
// for any position below 0 (the opening band takes those too), none past 2999.
const SceneWindowInfo* window_at(int32_t music_position);

// A window by its name, letters in any case; null when there is none.
const SceneWindowInfo* window_named(std::string_view name);

// The first position of the scene window before (step -1) or after (step +1) the one holding the
// position (the first window's start from the first window itself); -1 past the last window.
int32_t neighbour_window(int32_t position, int32_t step);

// Draws the scene whose window holds the position into the buffers and returns the presented
// buffer: the scratch buffer (the glow's output) at 2000-2199, the work buffer otherwise. Past the
// last window nothing is drawn and the work buffer, as the last frame left it, is presented.
std::span<uint8_t> timeline_step(const SceneBuffers& buffers, int32_t music_position, int32_t elapsed_ms);

}  // namespace core
