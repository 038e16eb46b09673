// The engine's life: preparing every subsystem, putting them all back, and the start-up sequence.
#include "core/engine.h"

#include "assets/catalog.h"
#include "audio/audio_mode.h"
#include "audio/output_gain.h"
#include "base/frame.h"
#include "base/random.h"
#include "core/frame.h"
#include "core/palette_schedule.h"
#include "core/platform.h"
#include "core/video.h"
#include "replayer/replayer.h"
#include "scenes/captions.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"
#include "scenes/panorama.h"
#include "shapes/cgm.h"
#include "shapes/shape_anim.h"

namespace core {

namespace {

// The mesh record's length in 32-bit words: all of it is stored big-endian.
constexpr int32_t spike_ball_words = static_cast<int32_t>(assets::spike_ball_mesh_size / 4);

struct EngineState {
    // Whether the embedded module's patterns and the spike-ball mesh have been converted in place.
    // The conversion belongs to the bytes, which live as long as the process: no reset undoes it.
    bool embedded_converted = false;
    // Whether engine_prepare has run since the last reset.
    bool prepared = false;
};
EngineState state;

}  // namespace

void engine_prepare()
{
    if (state.prepared) return;
    state.prepared = true;
    const bool converted = state.embedded_converted;
    replayer::music_load_module(assets::module_data, assets::module_data_size, converted);
    scenes::glow_setup(base::frame_width, base::frame_height);
    shapes::shape_anim_init({assets::octagon_shape, assets::octagon_shape_size},
                            {assets::winged_shape, assets::winged_shape_size});
    scenes::build_division_table();
    if (!converted) byteswap_words(assets::spike_ball_mesh, spike_ball_words);
    state.embedded_converted = true;
    // Tables derived from the assets, so that frames touch only what they must.
    scenes::panorama_mask_prepare(scenes::panorama_mask_runs, assets::panorama_mask);
    scenes::gallery_prepare();
}

void engine_reset()
{
    state.prepared = false;
    frame_reset();
    shapes::shape_anim_reset();
    shapes::cgm_reset();
    scenes::glow_reset();
    scenes::gallery_reset();
    scenes::panorama_reset();
    audio::audio_reset();
    audio::set_output_gain(audio::output_gain_max);
    platform_reset();
    base::random_reset();
}

bool engine_start(const StartupHost& host, ControlState& controls, uint32_t& loop_start_ticks)
{
    engine_reset();
    set_cpu_clock(startup_cpu_mhz);
    if (!host.open_devices(host.context)) return false;
    host.init_controls(host.context, controls);
    host.select_audio(host.context);
    engine_prepare();
    host.start_clock(host.context);
    // Before its first row the replayer reports -37, far above 100 as an unsigned number.
    while (static_cast<uint32_t>(replayer::music_position()) > 100) host.wait(host.context);
    loop_start_ticks = host.ticks(host.context);
    upload_palette(0, 256, palette_black.data());
    return true;
}

}  // namespace core
