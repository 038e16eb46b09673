"""Space pauses and resumes: while paused the picture stays as it is and no sound is made (the
device plays only silence), and afterwards the music goes on from the sample it stopped at, so the
sound without the pause's silence equals the capture's."""
import os
import sys
import time

from demo_lib import Demo, check, differing_pixels, disk_samples, read_wav, run, same_sample, start_xvfb, workdir

demo_exe, capture_exe = sys.argv[1], sys.argv[2]
out = workdir("pause")
result = run([capture_exe, "--out", os.path.join(out, "capture"), "--no-frames", "--seconds", "12"])
check(result.returncode == 0, "capture failed: " + result.stderr)
reference = read_wav(os.path.join(out, "capture", "audio.wav"))[3]


def longest_silence(samples, begin):
    best = (0, 0)
    run_start = None
    for i in range(begin, len(samples)):
        if samples[i] == 0:
            if run_start is None:
                run_start = i
        elif run_start is not None:
            if i - run_start > best[1] - best[0]:
                best = (run_start, i)
            run_start = None
    return best


def equal_from_first_sound(samples, reference):
    first = next(i for i, v in enumerate(samples) if v)
    start = next(i for i, v in enumerate(reference) if v)
    n = min(len(samples) - first, len(reference) - start)
    return n if all(same_sample(samples[first + i], reference[start + i]) for i in range(n)) else -1


xvfb, display = start_xvfb(out)
try:
    demo = Demo(demo_exe, out, display, [], "paused")
    time.sleep(4)
    demo.key("space")
    time.sleep(0.3)
    before = demo.screenshot(1)
    time.sleep(1.5)
    after = demo.screenshot(2)
    demo.key("space")
    time.sleep(2)
    demo.stop()
finally:
    xvfb.terminate()
    xvfb.wait()

check(differing_pixels(before, after) == 0, "the picture changed while paused")
compared = []
for name, samples in disk_samples(demo.raw):
    first = next((i for i, v in enumerate(samples) if v), None)
    if first is None:
        continue
    gap_start, gap_end = longest_silence(samples, first)
    if gap_end - gap_start < 44100:
        compared.append("%s: no second of silence while paused" % name)
        continue
    # The run found may hold some of the music's own zeros at its ends: put back as many zeros as
    # make the two sides join.
    for kept in range(0, 256):
        n = equal_from_first_sound(samples[:gap_start] + [0] * kept + samples[gap_end:], reference)
        if n >= 3 * 44100:
            print("%s: %.2f s of silence while paused; %.2f s of sound equal the capture's across it"
                  % (name, (gap_end - gap_start) / 44100, n / 44100))
            sys.exit(0)
    compared.append("%s: the sound around the pause does not join into the capture's" % name)
check(False, "; ".join(compared) or "no sound was written")
