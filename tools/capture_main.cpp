// morlavex-capture: records the demo's frames, audio and a video without a window or sound device.
#include <string>

#include "tools/capture.h"

int main(int argc, char** argv)
{
    capture::Options options;
    std::string error;
    switch (capture::parse_args(argc, argv, options, error)) {
    case capture::ParseResult::help: cli::print_help(capture::tool); return cli::exit_ok;
    case capture::ParseResult::version: cli::print_version(capture::tool); return cli::exit_ok;
    case capture::ParseResult::usage_error: return cli::usage_error(capture::tool, error);
    case capture::ParseResult::run: break;
    }
    return capture::run(options);
}
