// Start-up steps and the main loop that need no window: shared by the demo and the offline tools.
#include <cstdio>

#include "assets/catalog.h"
#include "core/demo.h"
#include "core/frame.h"
#include "core/platform.h"
#include "replayer/replayer.h"
#include "scenes/captions.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"
#include "scenes/panorama.h"
#include "shapes/shape_anim.h"

namespace core {

void push_audio_answer(std::FILE* stream)
{
    std::ungetc('\n', stream);
    std::ungetc('2', stream);
}

void engine_prepare()
{
    replayer::music_load(assets::module_data, assets::module_data_size);
    scenes::glow_setup(frame_width, frame_height);
    scenes::gallery_prepare();
    shapes::shape_anim_init();
    scenes::build_division_table();
    byteswap_words(assets::spike_ball_mesh, 1718);
    scenes::panorama_mask_prepare(scenes::panorama_mask_runs, assets::panorama_mask);
}

bool loop_pass(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io)
{
    int32_t elapsed_ms = static_cast<int32_t>(io.ticks() - loop_start_ticks);
    int32_t position = io.music_position();
    std::span<uint8_t> presented = frame_compute(position, elapsed_ms);
    io.present(presented.first(frame_bytes));
    return position > 2999 || controls.quit_requests != 0;
}

int64_t run_main_loop(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io)
{
    int64_t frames = 0;
    for (;;) {
        io.drain_events(controls);
        ++frames;
        if (loop_pass(controls, loop_start_ticks, io)) return frames;
    }
}

}  // namespace core
