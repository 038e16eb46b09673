"""Starting anywhere is exact: `morlavex --from P` shows, as its first frame, the frame the capture
tool writes first for `--from P`, and plays from there, aligned on its first sound, the capture's
samples; Left and Right start the neighbouring scene windows the same way."""
import os
import sys
import time

from demo_lib import (Demo, capture, check, differing_pixels, disk_samples, matching_prefix, start_xvfb,
                      workdir)

demo_exe, capture_exe = sys.argv[1], sys.argv[2]
out = workdir("seek")
xvfb, display = start_xvfb(out)
try:
    # Positions inside the windows with their own state (the reveal, blackouts, the glow, the scroll).
    for position, following in ((300, 700), (1300, 1800), (2000, 2200), (2650, 2800)):
        first, reference = capture(capture_exe, out, "capture-%d" % position, position, position + 25)
        jumped, _ = capture(capture_exe, out, "capture-%d" % following, following, following)

        # The picture: paused on the first frame, then Right to the next window.
        shots = os.path.join(out, "shots-%d" % position)
        os.mkdir(shots)
        paused = Demo(demo_exe, shots, display, ["--from", str(position), "--paused"], "paused")
        shown = paused.screenshot(1)
        paused.key("Right")
        after_jump = paused.screenshot(2)
        paused.stop()
        check(differing_pixels(shown, first) == 0,
              "--from %d: the first frame differs from the capture's in %d pixels"
              % (position, differing_pixels(shown, first)))
        check(differing_pixels(after_jump, jumped) == 0,
              "Right from %d: the frame differs from the capture's at %d in %d pixels"
              % (position, following, differing_pixels(after_jump, jumped)))

        # The sound: played from there until --to ends the run.
        sound = os.path.join(out, "sound-%d" % position)
        os.mkdir(sound)
        playing = Demo(demo_exe, sound, display, ["--from", str(position), "--to", str(position + 18)], "play")
        status = playing.wait(60)
        check(status == 0, "--from %d --to %d ended with status %d" % (position, position + 18, status))
        best = max(matching_prefix(samples, reference) for _, samples in disk_samples(playing.raw))
        check(best >= 44100, "--from %d: only %d samples equal the capture's from the first sound"
              % (position, best))
        print("--from %d: first frame and the frame after Right exact; %.2f s of sound equal"
              % (position, best / 44100))

    # --loop: at --to the run starts again from --from, exactly: the sound plays the same stretch
    # twice, with the silence of the new start between.
    loops = os.path.join(out, "loop")
    os.mkdir(loops)
    # (Near the start, so that the engine's run from the start to it is short on any build.)
    _, reference = capture(capture_exe, out, "capture-loop", 300, 320)
    looping = Demo(demo_exe, loops, display, ["--from", "300", "--to", "309", "--loop"], "loop")
    time.sleep(8)
    looping.stop()
    found = []
    for name, samples in disk_samples(looping.raw):
        first = next((i for i, v in enumerate(samples) if v), None)
        if first is None:
            continue
        once = matching_prefix(samples[first:], reference)
        rest = samples[first + once:]
        again = next((i for i, v in enumerate(rest) if v), None)
        twice = matching_prefix(rest[again:], reference) if again is not None else 0
        found.append((once, twice, name))
    once, twice, name = max(found, default=(0, 0, "none"))
    check(once >= 44100 and twice >= 44100,
          "--loop: the stretch from 300 was heard for %d samples, then for %d (%s)" % (once, twice, name))
    print("--loop: the stretch from 300 to 309 played twice (%.2f s and %.2f s equal)" % (once / 44100, twice / 44100))
finally:
    xvfb.terminate()
    xvfb.wait()
