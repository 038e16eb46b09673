"""The demo's command line from outside: a table of arguments and surroundings with the exit status
and the message each must give; without a display, or with one that cannot be opened, it says so
and stops; without a sound device it says so and plays on; with its standard output closed it is
not killed by SIGPIPE."""
import os
import re
import subprocess
import sys

from demo_lib import check, run, workdir

demo, version = sys.argv[1], sys.argv[2]
usage = "Usage: morlavex [--fullscreen | --window]"
no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "SDL_VIDEODRIVER": None}
headless = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}

# arguments, environment changes (None removes), status, stream, pattern the stream must match
CASES = [
    (["--help"], {}, 0, "stdout", r"^Usage: morlavex .*--from WHERE.*\n(.*\n)*  gallery +1800-2199\n(.*\n)*Keys:\n  Space"),
    (["-h"], {}, 0, "stdout", r"^Usage: morlavex "),
    (["--version"], {}, 0, "stdout", r"^morlavex %s\n$" % re.escape(version)),
    (["--bogus"], {}, 2, "stderr", r"^morlavex: unknown option --bogus\n%s" % re.escape(usage)),
    (["--scale", "9"], {}, 2, "stderr", r"^morlavex: --scale 9: must be a whole number from 1 to 8\nUsage: "),
    (["--from"], {}, 2, "stderr", r"^morlavex: --from needs a value\nUsage: "),
    (["--scale", "--mute"], {}, 2, "stderr", r"^morlavex: --scale needs a value before --mute\nUsage: "),
    (["--from", "elsewhere"], {}, 2, "stderr", r"^morlavex: --from elsewhere: must be a time \(1:23, 83.5\), a position"),
    (["--to", "100", "--from", "200"], {}, 2, "stderr", r"^morlavex: --from position 200 is after --to position 100\n"),
    ([], no_display, 1, "stderr", r"^morlavex: no display \(DISPLAY and WAYLAND_DISPLAY are unset[^\n]*morlavex-capture[^\n]*\n$"),
    # A display that is named but not there: an error at once, not a run that nobody sees.
    (["--mute"], {"DISPLAY": ":77", "WAYLAND_DISPLAY": None, "SDL_VIDEODRIVER": None}, 1, "stderr",
     r"morlavex: cannot open the display :77\n$"),
    (["--mute", "--to", "3"], headless, 0, "stdout", r"^$"),
    (["--from", "closing", "--to", "2805", "--mute"], headless, 0, "stdout", r"^$"),
    (["--from", "3:30", "--mute"], headless, 0, "stdout", r"^$"),
    # A sound driver that does not exist: --mute never asks for it; without --mute, one line and
    # the demo plays on silently.
    (["--mute", "--to", "3"], dict(headless, SDL_AUDIODRIVER="no-such-driver"), 0, "stderr", r"^$"),
    (["--to", "3"], dict(headless, SDL_AUDIODRIVER="no-such-driver"), 0, "stderr",
     r"^morlavex: no sound \([^\n]*\); playing without it\n$"),
    # ALSA without a sound card: our one line, none of the ALSA library's own (or nothing, where
    # there is a card).
    (["--to", "3"], dict(headless, SDL_AUDIODRIVER="alsa"), 0, "stderr",
     r"^(morlavex: no sound \([^\n]*\); playing without it\n)?$"),
    # A Wayland display that is not there is named as one.
    (["--mute"], {"DISPLAY": None, "WAYLAND_DISPLAY": "wayland-dead", "SDL_VIDEODRIVER": None,
                  "XDG_RUNTIME_DIR": "RUNTIME"}, 1, "stderr", r"^morlavex: cannot open the Wayland display wayland-dead\n$"),
]

out = workdir("command-line")
for args, changes, status, stream, pattern in CASES:
    env = dict(os.environ)
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = out if value == "RUNTIME" else value
    result = run([demo] + args, timeout=120, env=env, cwd=out)
    text = result.stdout if stream == "stdout" else result.stderr
    check(result.returncode == status, "%s: status %d, expected %d (%s)" % (args, result.returncode, status, result.stderr))
    check(re.search(pattern, text) is not None, "%s: %s does not match %r: %r" % (args, stream, pattern, text))

# Standard output closed by its reader: the demo writes nothing there, so nothing kills it.
env = dict(os.environ, **headless)
pipeline = subprocess.run(["bash", "-c", 'set -o pipefail; "$0" --mute --to 3 | true', demo], env=env, cwd=out,
                          capture_output=True, text=True, timeout=120)
check(pipeline.returncode == 0, "morlavex | true ended with status %d" % pipeline.returncode)
print("%d command lines and the closed pipe behave" % len(CASES))
