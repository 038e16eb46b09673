// The timeline: which scene draws each frame, keyed to the music position.
#pragma once
#include <cstdint>
#include <span>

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

enum class Window {
    none,
    opening_band,
    still_image,
    lookup,
    panorama,
    shapes,
    two_layer,
    gallery,
    sequence,
    film_loop,
    closing_band,
};

struct SceneWindowInfo {
    Window window;
    SceneWindow range;
    const char* name;  // how the tools and benchmarks name it
};

// The scene windows in their order of evaluation; together they tile the positions 0 to 2999.
inline constexpr SceneWindowInfo scene_windows[] = {
    {Window::opening_band, {0, 232}, "opening"},
    {Window::still_image, {232, 68}, "still"},
    {Window::lookup, {300, 400}, "lookup"},
    {Window::panorama, {700, 400}, "panorama"},
    {Window::shapes, {1100, 200}, "shapes"},
    {Window::two_layer, {1300, 500}, "two-layer"},
    {Window::gallery, {1800, 400}, "gallery"},
    {Window::sequence, {2200, 200}, "sequence"},
    {Window::film_loop, {2400, 400}, "film-loop"},
    {Window::closing_band, {2800, 200}, "closing"},
};

// The gallery shows the glow's output from this position on.
constexpr int32_t glow_first_position = 2000;
// The demo ends after the first frame above this position.
constexpr int32_t last_position = 2999;

// The window whose scene draws at the position, tested in the timeline's order: below 300 the
// opening's three-way choice (the band below 232, which takes any position below 0 too, the still
// image from 232), then each later window's own range.
Window window_at(int32_t music_position);

// The entry of a window in scene_windows; null for Window::none.
const SceneWindowInfo* window_info(Window window);

// The first position of the scene window before (step -1) or after (step +1) the one holding the
// position (the first window's start from the first window itself); -1 past the last window.
// What the desktop's and the page's Left and Right keys jump to.
int32_t neighbour_window(int32_t position, int32_t step);

// Draws the scene whose window holds the position and returns the presented buffer: the
// scratch buffer (the glow's output) at 2000-2199, the work buffer otherwise.
std::span<uint8_t> timeline_step(int32_t music_position, int32_t elapsed_ms);

// The scenes' start-time latches and the blackout state back to their start.
void timeline_reset();

}  // namespace core
