// The video formats the capture tool writes through ffmpeg, and ffmpeg's command lines for them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// A container the tool can write, and the codecs it gets.
struct VideoFormat {
    const char* extension;    // lower case, with the dot
    const char* muxer;        // ffmpeg's name of the container
    const char* video_codec;  // ffmpeg encoder
    const char* audio_codec;  // ffmpeg encoder
    const char* codec_name;   // the video codec as viewers know it ("H.264")
    const char* subtitle_codec;  // ffmpeg's encoder of a captions track in this container
    int32_t max_crf;          // the encoder's quality scale, 0 (best) to max_crf
    int32_t default_crf;
};

// The format of a video file name by its extension (any case), or null.
const VideoFormat* video_format(const std::string& path);
// "x264 presets": ultrafast .. placebo.
bool known_preset(const std::string& name);

// The ffmpeg command lines: frames of rgb24 from standard input into a video-only Matroska file,
// encoded with the BT.709 matrix in limited range and tagged so (what players assume for video
// of this size, and what they read from the tags otherwise)...
std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const VideoFormat& format, int32_t width,
                                            int32_t height, int32_t fps, int32_t crf, const std::string& preset,
                                            const std::string& video_only);
// ... then that video muxed with the WAV into `out` in the format's container (written under a
// temporary name, hence the explicit container), titled. The files that come along when given:
// an ffmpeg metadata file with the chapters, and the captions as WebVTT, muxed as a subtitle track.
struct MuxInputs {
    std::string video_only;
    std::string wav;
    std::string chapters;  // empty: none
    std::string captions;  // empty: none
    std::string title;
};
std::vector<std::string> ffmpeg_mux_args(const std::string& ffmpeg, const VideoFormat& format, const MuxInputs& in,
                                         const std::string& out);

// Whether `ffmpeg -encoders`' list names the encoder.
bool has_encoder(const std::string& list, const char* name);

}  // namespace capture
