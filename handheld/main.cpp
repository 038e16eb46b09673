// morlavex.gpe: the demo on the GP2X's stock firmware. The engine's frames go to the framebuffer
// in its 16-bit mode through a 565 table made from each palette, the sound to OSS /dev/dsp from
// the main loop, the buttons come from the GPIO registers; each frame is drawn for the sample
// being heard, through the same viewing session as the window's. At the end the menu comes back.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/audio_mode.h"
#include "core/controls.h"
#include "core/offline.h"
#include "core/output_clock.h"
#include "core/platform.h"
#include "core/seek.h"
#include "core/session.h"
#include "core/video.h"
#include "handheld/device.h"
#include "handheld/runtime/sys.h"
#include "handheld/screen565.h"

extern "C" const int16_t morlavex_positions[];
extern "C" const int16_t morlavex_positions_end[];

namespace handheld {

namespace {

using namespace core;

constexpr int32_t bytes_per_sample = 2;               // signed 16-bit mono
constexpr int32_t queue_samples = 1 << 15;            // rendered, not yet taken by the device
constexpr int32_t pipe_bytes = 65536;                 // what a pipe standing in for the device holds
constexpr int32_t lead_samples = 4096;                // the session renders this far ahead

struct HandheldState {
    volatile uint16_t* regs = nullptr;
    uint16_t* screen = nullptr;
    Screen565 table;
    int32_t dsp = -1;
    // The sound rendered and not yet written: a ring of samples; `written` counts every sample
    // handed to the device since sample `first` of the demo.
    std::array<int16_t, queue_samples> queue{};
    int32_t queue_head = 0;
    int32_t queue_count = 0;
    int64_t written = 0;
    // Without a sound device: the sample heard runs on the system's clock from wall_sample.
    int64_t wall_sample = 0;
    int64_t wall_at_us = 0;
    bool wall_held = false;
    uint16_t pins[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // last levels of the three button registers
    bool pins_known = false;
    bool wait_for_display = true;  // off in the test build's stepping mode
    bool marks = false;            // the test build: a getpid call after each frame, for the cycle count
};
HandheldState hh;
SnapshotPass pass;
Session session;

// --- sound ---------------------------------------------------------------------------------------

// How many bytes the device holds that have not been heard yet.
int64_t device_queued_bytes()
{
    int32_t delay = 0;
    if (sys::ioctl(hh.dsp, dsp_getodelay(), &delay) == 0) return delay;
    if (sys::ioctl(hh.dsp, fionread(), &delay) == 0) return delay;  // a pipe standing in
    return 0;
}

// How many bytes the device takes now without blocking.
int32_t device_space_bytes()
{
    struct {
        int32_t fragments, fragstotal, fragsize, bytes;
    } info{};
    if (sys::ioctl(hh.dsp, dsp_getospace(), &info) == 0) return info.bytes;
    int32_t queued = 0;
    if (sys::ioctl(hh.dsp, fionread(), &queued) == 0) return std::max(0, pipe_bytes - queued);
    return pipe_bytes;  // a plain file takes everything
}

// Writes what the device takes without blocking (everything when `all`).
void sound_feed(bool all)
{
    if (hh.dsp < 0) return;
    while (hh.queue_count > 0) {
        int32_t n = std::min(hh.queue_count, queue_samples - hh.queue_head);
        if (!all) n = std::min(n, device_space_bytes() / bytes_per_sample);
        if (n <= 0) return;
        const intptr_t r = sys::write(hh.dsp, hh.queue.data() + hh.queue_head, static_cast<size_t>(n) * bytes_per_sample);
        if (sys::failed(r) || r <= 0) return;
        const int32_t samples = static_cast<int32_t>(r) / bytes_per_sample;
        hh.queue_head = (hh.queue_head + samples) % queue_samples;
        hh.queue_count -= samples;
        hh.written += samples;
    }
}

void sound_queue(std::span<const int16_t> samples)
{
    for (const int16_t v : samples) {
        if (hh.queue_count == queue_samples) sound_feed(true);  // cannot happen at the session's lead
        hh.queue[(hh.queue_head + hh.queue_count) % queue_samples] = v;
        ++hh.queue_count;
    }
}

int64_t wall_now(int64_t at_us)
{
    if (hh.wall_held) return hh.wall_sample;
    return wall_sample(offline_sample_rate, hh.wall_sample, hh.wall_at_us, at_us);
}

// The sample being heard: what was handed to the device minus what it still holds.
int64_t heard_now()
{
    if (hh.dsp < 0) return wall_now(sys::now_us());
    return hh.written - device_queued_bytes() / bytes_per_sample;
}

// --- the session's host operations ----------------------------------------------------------------

void present(void*, std::span<const uint8_t> frame, const PaletteBytes& palette)
{
    screen565_palette(hh.table, palette);
    if (hh.wait_for_display) wait_vblank(hh.regs);
    if (hh.screen) screen565_present(hh.table, frame, hh.screen);
}

void sound_hold(void*, bool held)
{
    if (hh.dsp >= 0 || held == hh.wall_held) return;  // the device runs dry while paused
    const int64_t t = sys::now_us();
    if (held) hh.wall_sample = wall_now(t);
    hh.wall_at_us = t;
    hh.wall_held = held;
}

void sound_restart(void*, int64_t first, std::span<const int16_t> staged)
{
    if (hh.dsp >= 0) sys::ioctl(hh.dsp, dsp_reset(), nullptr);
    hh.queue_head = hh.queue_count = 0;
    hh.written = first;
    hh.wall_sample = first;
    hh.wall_at_us = sys::now_us();
    sound_queue(staged);
}

void sound_play(void*, std::span<const int16_t> samples)
{
    if (hh.dsp >= 0) sound_queue(samples);
}

void controls_changed(void*, const ControlState& c) { controls_write(c); }

void host_action(void*, Action) {}

// --- the platform operations ----------------------------------------------------------------------

bool read_volume(void*, int32_t& left, int32_t& right) { return volume_read(left, right); }
bool write_volume(void*, int32_t word) { return volume_write(word); }
void write_clock(void*, uint16_t value)
{
    if (hh.regs) register_write(hh.regs, clock_register(), value);
}

// --- the buttons ------------------------------------------------------------------------------------

// A button counts when its pin goes from released to held; the levels at the first look are the
// starting point, so a button held at start-up does nothing.
void read_buttons(Session& s)
{
    if (!hh.regs) return;
    constexpr uint32_t regs[3] = {0x1184, 0x1186, 0x1198};
    uint16_t now[3];
    for (int32_t i = 0; i < 3; ++i) now[i] = register_read(hh.regs, regs[i]);
    if (hh.pins_known) {
        for (const ButtonPin& pin : button_pins) {
            const int32_t i = pin.reg == regs[0] ? 0 : pin.reg == regs[1] ? 1 : 2;
            if ((hh.pins[i] & pin.bit) && !(now[i] & pin.bit)) session_button(s, pin.button);
        }
    }
    for (int32_t i = 0; i < 3; ++i) hh.pins[i] = now[i];
    hh.pins_known = true;
}

void say(const char* text) { sys::print(2, text); }

#ifdef MORLAVEX_GP2X_TEST
void print_number(int32_t fd, uint64_t v)
{
    char digits[24];
    int32_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    char out[24];
    for (int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    sys::write(fd, out, static_cast<size_t>(n));
}

// The test build reports each frame on standard output: its time and the CRC-32 of the screen.
// With marks, a getpid call ends each frame's work for the instruction counter, and the line holds
// the frame's position (the counter's summary groups by it) and no CRC. In the stepping mode each
// buffer of sound rendered ends with a mark of its own and a line "sound", and each frame's drawing
// (before its 565 conversion) one and a line "draw".
void report_frame(const Session& s)
{
    if (hh.marks) {
        asm volatile("swi 0x900014" ::: "r0", "memory");  // getpid
        print_number(1, static_cast<uint64_t>(s.shown_position));
        sys::write(1, "\n", 1);
        return;
    }
    print_number(1, static_cast<uint64_t>(s.shown_ms));
    sys::write(1, " ", 1);
    print_number(1, hh.screen ? screen_crc32(hh.screen) : 0);
    sys::write(1, "\n", 1);
}

// The snapshots a stepping run from a later frame starts from: read from the file, or made by a
// pass of the demo up to that frame and written to it (a run without the instruction counter makes
// them, so that a counted run spends its time on the frames it measures).
bool snapshots_for(const char* path, int64_t frame)
{
    const int32_t in = sys::open(path, sys::o_rdonly);
    if (in >= 0) {
        std::vector<std::byte> bytes;
        static std::byte chunk[65536];
        for (;;) {
            const intptr_t r = sys::read(in, chunk, sizeof chunk);
            if (sys::failed(r) || r <= 0) break;
            bytes.insert(bytes.end(), chunk, chunk + r);
        }
        sys::close(in);
        return snapshot_store_read(bytes, pass.store) && pass.store.reaches(frame);
    }
    pass.store.positions.assign(morlavex_positions, morlavex_positions_end);
    pass.store.positions_complete = !pass.store.positions.empty();
    if (!snapshot_pass_extend(pass, frame, INT64_MAX, false)) return false;
    const std::vector<std::byte> bytes = snapshot_store_write(pass.store);
    const int32_t out = sys::open(path, sys::o_wronly | sys::o_creat | sys::o_trunc, 0644);
    if (out < 0) return false;
    for (size_t at = 0; at < bytes.size();) {
        const intptr_t r = sys::write(out, bytes.data() + at, bytes.size() - at);
        if (sys::failed(r) || r <= 0) break;
        at += static_cast<size_t>(r);
    }
    sys::close(out);
    return pass.store.reaches(frame);
}

// The stepping mode: frame k drawn at k x 20 ms once the sound is rendered up to then, exactly as
// the recording tool draws it, shown through the 565 table; every buffer of sound written out.
// From a later frame `from`, the run is put at frame from - 1 by a seek (that frame is shown and
// reported first, as the start-up), and `frames` frames follow it.
int run_steps(int64_t frames, int64_t from, const char* snapshots)
{
    static OfflineRun run;
    run.fps = seek_fps;
    run.audio_out = [](void*, std::span<const int16_t> samples) {
        // With marks, the buffer just rendered is counted apart from the frame drawn after it.
        if (hh.marks) {
            asm volatile("swi 0x900014" ::: "r0", "memory");  // getpid
            sys::write(1, "sound\n", 6);
        }
        sound_queue(samples);
        sound_feed(true);
    };
    if (from > 0 && !(snapshots && snapshots_for(snapshots, from - 1))) {
        say("morlavex: no snapshots to start from (--snapshots FILE)\n");
        return 1;
    }
    offline_start(run);
    if (from > 0) {
        const std::span<const uint8_t> frame = seek_to_frame(pass.store, from - 1, run);
        if (frame.empty()) {
            say("morlavex: the snapshots are not this engine's\n");
            return 1;
        }
        present(nullptr, frame, screen_palette());
        session.shown_ms = run.elapsed_ms;
        session.shown_position = run.position;
        report_frame(session);
    }
    for (int64_t k = 0; k < frames; ++k) {
        const std::span<const uint8_t> frame = offline_next_frame(run);
        // With marks, the engine's frame is counted apart from its 565 conversion.
        if (hh.marks) {
            asm volatile("swi 0x900014" ::: "r0", "memory");  // getpid
            sys::write(1, "draw\n", 5);
        }
        present(nullptr, frame, screen_palette());
        session.shown_ms = run.elapsed_ms;
        session.shown_position = run.position;
        report_frame(session);
        if (offline_finished(run)) break;
    }
    sound_feed(true);
    return 0;
}
#endif

}  // namespace

int run(int argc, char** argv)
{
#ifdef MORLAVEX_GP2X_TEST
    int64_t step_frames = 0;  // the stepping mode: this many frames at 20 ms steps
    int64_t step_from = 0;    // from this frame (through a seek)
    const char* snapshots = nullptr;
    const auto number = [](const char* value) {
        int64_t n = 0;
        for (const char* p = value; *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
        return n;
    };
    for (int32_t i = 1; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        const auto is = [&](const char* option) {
            int32_t k = 0;
            while (option[k] && option[k] == name[k]) ++k;
            return option[k] == '\0' && name[k] == '\0';
        };
        if (is("--devices")) {
            devices_in_folder(value);
        } else if (is("--step")) {
            step_frames = number(value);
            hh.wait_for_display = false;
        } else if (is("--from")) {
            step_from = number(value);
        } else if (is("--snapshots")) {
            snapshots = value;
        } else if (is("--marks")) {
            hh.marks = value[0] == '1';
        } else {
            say("morlavex: options (test build): --devices FOLDER, --step FRAMES, --from FRAME, --snapshots FILE, "
                "--marks 1\n");
            return 2;
        }
    }
#else
    (void)argc;
    (void)argv;
#endif
    hh.regs = registers_open();
    hh.screen = framebuffer_open();
    if (!hh.screen) say("morlavex: no framebuffer; playing without a picture\n");
    hh.dsp = sound_open();
    if (hh.dsp < 0) say("morlavex: no sound device; playing without sound\n");
    platform_install(PlatformHost{.context = nullptr, .read_volume = read_volume, .write_volume = write_volume,
                                  .write_clock = write_clock});
    if (hh.screen) screen565_clear(hh.screen);

#ifdef MORLAVEX_GP2X_TEST
    if (step_frames > 0) return run_steps(step_frames, step_from, snapshots);
#endif
    // Every frame's position is compiled in; the snapshot pass leaves the engine as a 50 fps run
    // starts it, and later goes on only as far as a seek needs it.
    snapshot_pass_begin(pass, {morlavex_positions, morlavex_positions_end});

    Session& s = session;
    session_on_pass(s, pass,
                    {.context = nullptr,
                     .present = present,
                     .sound_hold = sound_hold,
                     .sound_restart = sound_restart,
                     .sound_play = sound_play,
                     .controls_changed = controls_changed,
                     .host_action = host_action},
                    lead_samples);
    s.settings.from_frame = 0;
    controls_init(s.controls);
    hh.wall_at_us = sys::now_us();
    const auto now_ms = [] { return sys::now_us() / 1000; };
    session_start(s, now_ms());
    controls_write(s.controls);

    for (;;) {
        read_buttons(s);
        sound_feed(false);
        const bool goes_on = session_frame(s, now_ms(), heard_now());
        sound_feed(false);
#ifdef MORLAVEX_GP2X_TEST
        report_frame(s);
#endif
        if (!goes_on) break;
        // Without a screen nothing paces the loop.
        if (!hh.screen || !hh.regs) sys::sleep_us(10000);
    }
    sound_feed(true);
    return 0;
}

}  // namespace handheld

int main(int argc, char** argv)
{
    const int status = handheld::run(argc, argv);
    handheld::exec_menu(const_cast<const char* const*>(argv + argc + 1));
    return status;
}
