// The video formats the capture tool writes, and ffmpeg's command lines that write them.
#include "tools/ffmpeg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace capture {

namespace {

// video_format scans these rows in order and compares the lower-cased extension exactly, so ".MKV"
// matches but "clip.mkv.part" (extension ".part") matches nothing. max_crf is the top of each
// encoder's quality scale (51 for x264, 63 for VP9), and default_crf is used whenever the caller
// passes a negative crf.
constexpr VideoFormat formats[] = {
    {".mkv", "matroska", "libx264", "flac", "H.264", "srt", 51, 18},
    {".mp4", "mp4", "libx264", "aac", "H.264", "mov_text", 51, 18},
    {".m4v", "mp4", "libx264", "aac", "H.264", "mov_text", 51, 18},
    {".mov", "mov", "libx264", "aac", "H.264", "mov_text", 51, 18},
    {".webm", "webm", "libvpx-vp9", "libopus", "VP9", "webvtt", 63, 30},
};

// x264's presets, fastest first, and libvpx's speed (-cpu-used) for each in its "good" mode.
constexpr std::array<const char*, 10> presets{"ultrafast", "superfast", "veryfast", "faster", "fast",
                                              "medium",    "slow",      "slower",   "veryslow", "placebo"};
// Indexed like presets: "medium" (index 5) gives -cpu-used 2, and "placebo" (index 9) gives 0.
constexpr std::array<int, 10> vp9_speeds{5, 5, 4, 3, 3, 2, 1, 1, 0, 0};

// Each byte goes through unsigned char before tolower, because tolower of a negative char (any
// non-ASCII byte) is undefined.
std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The result points into the static table and stays valid for the whole run; a name with no
// extension or an unlisted one gives null.
const VideoFormat* video_format(const std::string& path)
{
    const std::string ext = lower(std::filesystem::path(path).extension().string());
    for (const VideoFormat& f : formats)
        if (ext == f.extension) return &f;
    return nullptr;
}

// The match is exact and case-sensitive: "Medium" is not a preset.
bool known_preset(const std::string& name)
{
    return std::find(presets.begin(), presets.end(), name) != presets.end();
}


// Everything before "-i pipe:0" describes the raw input on standard input, e.g. "-s 320x200" with
// "-framerate 50" for 320x200 frames of 3 bytes a pixel.
std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const VideoFormat& format, int32_t width,
                                            int32_t height, int32_t fps, int32_t crf, const std::string& preset,
                                            const std::string& video_only)
{
    std::vector<std::string> args{ffmpeg,      "-hide_banner", "-nostats", "-y",   "-f",
                                  "rawvideo",  "-pix_fmt",     "rgb24",    "-s",   std::to_string(width) + "x" + std::to_string(height),
                                  "-framerate", std::to_string(fps), "-i", "pipe:0", "-c:v", format.video_codec};
    // A negative crf selects the format's default: crf -1 gives "30" for .webm and "18" for .mp4.
    const std::string quality = std::to_string(crf < 0 ? format.default_crf : crf);
    const auto at = std::find(presets.begin(), presets.end(), preset);
    // A name not in the list falls back to index 2, "veryfast" for x264 or -cpu-used 4 for VP9.
    const std::size_t speed = at == presets.end() ? 2 : static_cast<std::size_t>(at - presets.begin());
    // The codec is compared by text, because the table holds plain C strings.
    if (std::strcmp(format.video_codec, "libvpx-vp9") == 0) {
        // Constant quality needs the bit rate left open.
        for (const std::string& a : {std::string("-crf"), quality, std::string("-b:v"), std::string("0"),
                                     std::string("-deadline"), std::string("good"), std::string("-cpu-used"),
                                     std::to_string(vp9_speeds[speed]), std::string("-row-mt"), std::string("1")})
            args.push_back(a);
    } else {
        for (const std::string& a : {std::string("-preset"), std::string(presets[speed]), std::string("-crf"), quality})
            args.push_back(a);
    }
    // RGB to YCbCr with the BT.709 matrix, limited range, and the stream tagged with it: untagged
    // BT.601 shows a green cast in players that take video of this size as BT.709.
    for (const char* a : {"-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd+full_chroma_int,format=yuv420p", "-colorspace", "bt709",
                          "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-f", "matroska"})
        args.emplace_back(a);
    // The output name comes last, after "-f matroska", so the file is Matroska whatever its name's
    // extension is.
    args.push_back(video_only);
    return args;
}

// Input 0 is the video and input 1 the WAV; chapters and captions take the next numbers in that
// order. With both given, chapters are 2 and captions 3; with captions alone, captions are 2.
std::vector<std::string> ffmpeg_mux_args(const std::string& ffmpeg, const VideoFormat& format, const MuxInputs& in,
                                         const std::string& out)
{
    std::vector<std::string> args{ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-y", "-i", in.video_only, "-i", in.wav};
    // Every input first: an option after an input's name belongs to the next input.
    int32_t inputs = 2;
    // These stay empty when their input is absent and later decide whether its options are added.
    std::string chapters, captions;
    if (!in.chapters.empty()) {
        chapters = std::to_string(inputs++);
        args.insert(args.end(), {"-i", in.chapters});
    }
    if (!in.captions.empty()) {
        captions = std::to_string(inputs++);
        args.insert(args.end(), {"-i", in.captions});
    }
    if (!chapters.empty()) args.insert(args.end(), {"-map_metadata", chapters, "-map_chapters", chapters});
    // Once -map is given, only the mapped streams go into the output: the video of input 0 and the
    // audio of input 1, plus the captions' subtitle stream.
    args.insert(args.end(), {"-map", "0:v", "-map", "1:a"});
    if (!captions.empty()) args.insert(args.end(), {"-map", captions + ":s"});
    // The video is copied as encoded; only the audio is encoded, with the container's codec.
    args.insert(args.end(), {"-c:v", "copy", "-c:a", format.audio_codec});
    const std::string codec = format.audio_codec;
    // Only aac and libopus get a bit rate; flac, the Matroska codec, gets none.
    if (codec == "aac") args.insert(args.end(), {"-b:a", "192k"});
    if (codec == "libopus") args.insert(args.end(), {"-b:a", "128k"});
    if (!captions.empty())
        args.insert(args.end(), {"-c:s", format.subtitle_codec, "-metadata:s:s:0", "language=eng",
                                 "-metadata:s:s:0", "title=Captions"});
    if (!in.title.empty()) args.insert(args.end(), {"-metadata", "title=" + in.title});
    // The faststart flag is added only for the mp4 and mov muxers.
    if (std::strcmp(format.muxer, "mp4") == 0 || std::strcmp(format.muxer, "mov") == 0)
        args.insert(args.end(), {"-movflags", "+faststart"});
    // The muxer is given outright because `out` may carry a temporary name whose extension says
    // nothing.
    args.insert(args.end(), {"-f", format.muxer});
    args.push_back(out);
    return args;
}

// The spaces on both sides stop "aac" from matching inside a longer encoder name. A name at the
// very end of the list, with no space after it, is not found.
bool has_encoder(const std::string& list, const char* name)
{
    return list.find(std::string(" ") + name + " ") != std::string::npos;
}

}  // namespace capture
