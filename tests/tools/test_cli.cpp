// The tools' shared unit: decimal options and their messages, files renamed into place, WAV files and
// bounded input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/tool_run.h"
#include "tools/cli.h"

namespace {

namespace fs = std::filesystem;
using tooltest::fresh_dir;
using tooltest::read_file;

// Reads `bytes` bytes of b from offset at as one little-endian unsigned value, so at + bytes must
// not pass b.size(). For example, bytes {0x34, 0x12} read with bytes = 2 give 0x1234.
uint32_t le(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    // Byte i is shifted left by 8 * i, so the first byte is the lowest; up to four bytes fit in
    // the 32-bit result.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

TEST(CliArgs, DecimalNumbersSayWhichOptionAndWhy)
{
    std::string error;
    double gain = 0;
    EXPECT_TRUE(cli::decimal_number("--gain", "-6.5", -36, 11.9, gain, error));
    EXPECT_EQ(gain, -6.5);
    // Each bad value is rejected for a different reason: above 11.9, below -36, not finite,
    // trailing text, or empty. All of them get the same message.
    for (const char* bad : {"12", "-40", "nan", "inf", "6dB", ""}) {
        EXPECT_FALSE(cli::decimal_number("--gain", bad, -36, 11.9, gain, error)) << bad;
        // The message quotes the option and the raw text given, then the allowed range.
        EXPECT_EQ(error, "--gain " + std::string(bad) + ": must be a number from -36 to 11.9");
    }
}

TEST(CliFiles, AtomicFileAppearsOnlyWhenCommitted)
{
    const std::string dir = fresh_dir("atomic");
    const std::string path = dir + "/out.bin";
    tooltest::write_file(path, {'o', 'l', 'd'});
    {
        cli::OutputFile f;
        std::string error;
        ASSERT_TRUE(f.open(path, cli::OutputFile::atomic, error)) << error;
        ASSERT_TRUE(f.write("new", 3));
        // Until it is committed the old file stands and the new bytes sit under a hidden name.
        EXPECT_EQ(read_file(path), (std::vector<unsigned char>{'o', 'l', 'd'}));
        // While the file is open, the new bytes live under a name derived from the target; the
        // next line checks that this name starts with '.'.
        EXPECT_TRUE(fs::exists(cli::temporary_name(path)));
        EXPECT_EQ(fs::path(cli::temporary_name(path)).filename().string().front(), '.');
        // Only commit replaces the old contents at the target path.
        ASSERT_TRUE(f.commit(error)) << error;
    }
    EXPECT_EQ(read_file(path), (std::vector<unsigned char>{'n', 'e', 'w'}));
    {
        cli::OutputFile f;
        std::string error;
        ASSERT_TRUE(f.open(path, cli::OutputFile::atomic, error));
        f.write("abandoned", 9);
    }  // never committed: the old file stays, nothing else is left
    EXPECT_EQ(read_file(path), (std::vector<unsigned char>{'n', 'e', 'w'}));
    // Exactly one entry means the temporary file was removed as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(CliFiles, DevicesAreWrittenWhereTheyAre)
{
    cli::OutputFile f;
    std::string error;
    // Atomic mode is asked for, but the lines below expect the device to be written in place
    // rather than replaced by a renamed file.
    ASSERT_TRUE(f.open("/dev/null", cli::OutputFile::atomic, error)) << error;
    ASSERT_TRUE(f.write("x", 1));
    ASSERT_TRUE(f.commit(error)) << error;
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));  // still the device, not a file renamed over it
    // "-" is treated as a direct target, while a path to a file that does not yet exist is not.
    EXPECT_TRUE(cli::write_directly("-"));
    EXPECT_FALSE(cli::write_directly(fresh_dir("direct") + "/new.wav"));
}

TEST(CliFiles, FailuresNameTheFileAndTheCause)
{
    const std::string dir = fresh_dir("fail");
    cli::OutputFile f;
    std::string error;
    EXPECT_FALSE(f.open(dir + "/missing/out.png", cli::OutputFile::atomic, error));
    // The error format is "cannot write", then the path, then the system's reason.
    EXPECT_EQ(error, "cannot write " + dir + "/missing/out.png: No such file or directory");
    // /dev/full takes no byte: the write that fails says why.
    cli::OutputFile full;
    ASSERT_TRUE(full.open("/dev/full", cli::OutputFile::atomic, error)) << error;
    // Writing to /dev/full fails with ENOSPC. The writer keeps that message, so error() can report
    // it afterwards.
    EXPECT_FALSE(full.write("abc", 3));
    EXPECT_EQ(full.error(), "cannot write /dev/full: No space left on device");
    EXPECT_FALSE(full.commit(error));
    // commit fails after an earlier write error and hands back that same stored message.
    EXPECT_EQ(error, full.error());
}

TEST(CliFiles, DirectoriesAreMadeWithTheirParents)
{
    const std::string dir = fresh_dir("dirs");
    std::string error;
    ASSERT_TRUE(cli::make_directories(dir + "/a/b/c", error)) << error;
    EXPECT_TRUE(fs::is_directory(dir + "/a/b/c"));
    // Calling it again on a directory that already exists still succeeds.
    EXPECT_TRUE(cli::make_directories(dir + "/a/b/c", error));  // already there
    tooltest::write_file(dir + "/file", {1});
    EXPECT_FALSE(cli::make_directories(dir + "/file/sub", error));
    // rfind(..., 0) == 0 checks only the prefix, because the system's reason text after it may
    // vary.
    EXPECT_EQ(error.rfind("cannot create " + dir + "/file/sub: ", 0), 0u) << error;
}

TEST(CliWav, HeaderAndSamplesAreLittleEndianPcm)
{
    const std::string path = fresh_dir("wav") + "/a.wav";
    cli::WavWriter wav;
    std::string error;
    // With unknown_length, the size fields are only known when finish() runs.
    ASSERT_TRUE(wav.open(path, cli::OutputFile::atomic, 44100, 16, cli::WavWriter::unknown_length, error)) << error;
    ASSERT_TRUE(wav.append(std::vector<int16_t>{0, 1, -1, 32767, -32768}));
    ASSERT_TRUE(wav.append(std::vector<int16_t>{0x1234, -2}));
    ASSERT_TRUE(wav.finish(error)) << error;

    const std::vector<unsigned char> b = read_file(path);
    // The file is a 44-byte header followed by 7 samples × 2 bytes = 14 data bytes.
    ASSERT_EQ(b.size(), 44u + 14u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own field: 36 + 14 = 50, which is the file size
    // minus 8.
    EXPECT_EQ(le(b, 4, 4), 36u + 14u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);     // fmt size
    EXPECT_EQ(le(b, 20, 2), 1u);      // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);      // mono
    EXPECT_EQ(le(b, 24, 4), 44100u);  // rate
    // 44100 samples/s × 1 channel × 2 bytes = 88200.
    EXPECT_EQ(le(b, 28, 4), 88200u);  // bytes per second
    EXPECT_EQ(le(b, 32, 2), 2u);      // block align
    EXPECT_EQ(le(b, 34, 2), 16u);     // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le(b, 40, 4), 14u);
    // Each sample is two's complement, low byte first: -1 is ff ff, 32767 is ff 7f, -32768 is 00
    // 80, 0x1234 is 34 12 and -2 is fe ff.
    const std::vector<unsigned char> want{0x00, 0x00, 0x01, 0x00, 0xff, 0xff, 0xff, 0x7f,
                                          0x00, 0x80, 0x34, 0x12, 0xfe, 0xff};
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 44, b.end()), want);
}

TEST(CliWav, TheHeaderAlwaysMatchesTheData)
{
    const std::string dir = fresh_dir("wav-sizes");
    std::string error;
    // Cut back to the samples kept: the header counts those.
    cli::WavWriter cut;
    ASSERT_TRUE(cut.open(dir + "/cut.wav", cli::OutputFile::direct, 44100, 16, cli::WavWriter::unknown_length, error));
    ASSERT_TRUE(cut.append(std::vector<int16_t>(1000, 7)));
    // keep_first(300) after 1000 samples leaves 300 × 2 = 600 data bytes, so the RIFF size is 36 +
    // 600 = 636.
    cut.keep_first(300);
    ASSERT_TRUE(cut.finish(error)) << error;
    std::vector<unsigned char> b = read_file(dir + "/cut.wav");
    EXPECT_EQ(b.size(), 44u + 600u);
    EXPECT_EQ(le(b, 40, 4), 600u);
    EXPECT_EQ(le(b, 4, 4), 636u);
    // Declared up front, as a stream needs: 8-bit at 22050 Hz.
    cli::WavWriter declared;
    // The length is declared up front as 3 samples, one byte each at 8 bits.
    ASSERT_TRUE(declared.open(dir + "/d.wav", cli::OutputFile::atomic, 22050, 8, 3, error));
    ASSERT_TRUE(declared.append(std::vector<uint8_t>{128, 0, 255}));
    ASSERT_TRUE(declared.finish(error));
    b = read_file(dir + "/d.wav");
    EXPECT_EQ(le(b, 24, 4), 22050u);
    // 22050 samples/s × 1 byte gives a byte rate of 22050.
    EXPECT_EQ(le(b, 28, 4), 22050u);
    EXPECT_EQ(le(b, 34, 2), 8u);
    EXPECT_EQ(le(b, 40, 4), 3u);
    // The file is the 44-byte header plus 3 data bytes.
    EXPECT_EQ(b.size(), 47u);
    // A file that fails is not left behind under its name.
    cli::WavWriter failed;
    ASSERT_TRUE(failed.open(dir + "/failed.wav", cli::OutputFile::atomic, 44100, 16, 10, error));
    failed.append(std::vector<int16_t>(10, 1));
    // discard() drops the output before finish, so neither the target nor a temporary file is
    // left.
    failed.discard();
    EXPECT_FALSE(fs::exists(dir + "/failed.wav"));
    // Only cut.wav and d.wav remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST(CliInput, EndlessAndHugeInputsEndWithAnError)
{
    std::vector<uint8_t> bytes;
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    // /dev/zero never ends. With a limit of 1u << 20 bytes, the read stops at the size limit and
    // the message gives the limit in MiB.
    EXPECT_FALSE(cli::read_input("/dev/zero", 1u << 20, 1.0, bytes, error));
    EXPECT_EQ(error, "/dev/zero is larger than 1 MiB");
    // A pipe whose writer never writes nor closes.
    const std::string fifo = fresh_dir("fifo") + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // This process holds the FIFO open for writing, so the reader never sees end of file and only
    // the 0.3 s timeout can end the read.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(cli::read_input(fifo, 1u << 20, 0.3, bytes, error));
    EXPECT_EQ(error, fifo + " did not end within 0.3 s");
    close(writer);
    // Both failing reads together must finish within 2 s, which shows neither one waits without
    // bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    const std::string file = fresh_dir("input") + "/small";
    tooltest::write_file(file, {1, 2, 3});
    // A limit equal to the file size is accepted, so the limit includes its own value; the limit
    // of 2 on the next line rejects the same 3 bytes.
    ASSERT_TRUE(cli::read_input(file, 3, 1.0, bytes, error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(cli::read_input(file, 2, 1.0, bytes, error));
    EXPECT_FALSE(cli::read_input(file + ".missing", 3, 1.0, bytes, error));
    // A file that cannot be opened gives "cannot read", then the path, then the system's reason.
    EXPECT_EQ(error, "cannot read " + file + ".missing: No such file or directory");
}

}  // namespace
