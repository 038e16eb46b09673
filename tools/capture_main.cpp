// morlavex-capture: records the demo's frames, audio and a video without a window or sound device.
#include <cstdio>
#include <string>

#include "tools/capture.h"

int main(int argc, char** argv)
{
    capture::Options options;
    std::string error;
    switch (capture::parse_args(argc, argv, options, error)) {
    case capture::ParseResult::help:
        std::printf("%s\n", capture::usage_line);
        std::printf(
            "Runs the demo with exact clocks and writes DIR/frame_NNNNN.png, DIR/audio.wav and\n"
            "DIR/frames.tsv (frame, elapsed_ms, music_position).\n"
            "  --fps N       frames per second, frame k drawn at k*1000/N ms (default 50)\n"
            "  --from POS    write only from the first frame at or above this position\n"
            "  --to POS      end after the first frame above this position (default 2999)\n"
            "  --scale N     scale frames up N times, nearest neighbour (default 1)\n"
            "  --video FILE  also write a video with sound through ffmpeg (.mkv, .mp4, ...)\n"
            "  --no-frames   compute every frame but write no PNG\n"
            "  --seconds S   also end after the frame at S seconds\n");
        return 0;
    case capture::ParseResult::usage_error:
        std::fprintf(stderr, "morlavex-capture: %s\n%s\n", error.c_str(), capture::usage_line);
        return 2;
    case capture::ParseResult::run: break;
    }
    return capture::run(options);
}
