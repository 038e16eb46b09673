// The engine's subsystems in one table: prepare, reset and state regions of each.
#include "core/subsystems.h"

#include "assets/catalog.h"
#include "audio/audio_mode.h"
#include "audio/mixer.h"
#include "audio/output_gain.h"
#include "base/bytes.h"
#include "base/frame.h"
#include "base/random.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/palette_schedule.h"
#include "core/platform.h"
#include "core/video.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "replayer/replayer.h"
#include "scenes/captions.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"
#include "scenes/latches.h"
#include "scenes/lookup_scene.h"
#include "scenes/panorama.h"
#include "scenes/two_layer_scene.h"
#include "shapes/cgm.h"
#include "shapes/raster.h"
#include "shapes/shape_anim.h"

namespace core {

namespace {

// The regions of a subsystem from the functions that name them, gathered once.
template <base::StateRegion (*... Region)()>
std::span<const base::StateRegion> regions_of()
{
    static const base::StateRegion regions[] = {Region()...};
    return regions;
}

std::span<const base::StateRegion> no_regions() { return {}; }

// The embedded module's patterns and the spike-ball mesh are converted in place, once per
// process: the conversion belongs to the bytes, which no reset puts back.
struct Embedded {
    bool module_converted = false;
    bool mesh_converted = false;
};
Embedded embedded;

void prepare_module()
{
    replayer::music_load_module(assets::module_data, assets::module_data_size, embedded.module_converted);
    embedded.module_converted = true;
}

void prepare_mesh()
{
    // The mesh record's length in 32-bit words: all of it is stored big-endian.
    constexpr int32_t spike_ball_words = static_cast<int32_t>(assets::spike_ball_mesh_size / 4);
    if (!embedded.mesh_converted) byteswap_words(assets::spike_ball_mesh, spike_ball_words);
    embedded.mesh_converted = true;
}

constexpr Subsystem table[] = {
    {"random", nullptr, base::random_reset, regions_of<base::random_state_region>},
    {"frame buffers", nullptr, buffers_reset, regions_of<buffers_state_region>},
    {"video", nullptr, video_reset, regions_of<palette_state_region>},
    {"palette schedule", nullptr, palette_schedule_reset, regions_of<palette_schedule_state_region>},
    {"sound", prepare_module, audio::audio_reset,
     regions_of<replayer::replayer_state_region, audio::mixer_state_region, audio::clock_state_region>},
    {"output gain", nullptr, [] { audio::set_output_gain(audio::output_gain_max); }, no_regions},
    {"render3d", prepare_mesh, render3d::render3d_reset,
     regions_of<render3d::matrix_state_region, render3d::render_state_region>},
    {"shape animation",
     [] {
         shapes::shape_anim_init({assets::octagon_shape, assets::octagon_shape_size},
                                 {assets::winged_shape, assets::winged_shape_size});
     },
     shapes::shape_anim_reset, no_regions},
    {"cgm", nullptr, shapes::cgm_reset, no_regions},
    {"glow", [] { scenes::glow_setup(base::frame_width, base::frame_height); }, nullptr, no_regions},
    {"captions", scenes::build_division_table, scenes::caption_schedule_reset, scenes::caption_state_regions},
    {"latches", nullptr, scenes::latches_reset, regions_of<scenes::latches_state_region>},
    {"lookup scene", nullptr, scenes::lookup_scene_reset, regions_of<scenes::blackout_state_region>},
    {"two-layer scene", nullptr, scenes::two_layer_reset, regions_of<scenes::two_layer_state_region>},
    {"panorama", [] { scenes::panorama_mask_prepare(scenes::panorama_mask_runs, assets::panorama_mask); },
     scenes::panorama_reset, regions_of<scenes::panorama_state_region>},
    {"gallery", scenes::gallery_prepare, nullptr, no_regions},
    {"film loop", nullptr, scenes::film_loop_reset, regions_of<scenes::film_loop_state_region>},
    {"platform", nullptr, platform_reset, no_regions},
    // Not the engine's, but carried with it: what the reduced-flash mode has shown.
    {"flash guard", nullptr, flash_guard_reset, regions_of<flash_guard_state_region>},
};

}  // namespace

std::span<const Subsystem> subsystems() { return table; }

}  // namespace core
