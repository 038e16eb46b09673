// The demo's entry point: its options, then the demo.
#include <cstdio>
#include <string>

#include "desktop/demo.h"
#include "core/options.h"

int main(int argc, char** argv)
{
    core::DemoOptions options;
    std::string error;
    // Help and version print and exit with 0; a usage error prints the parser's message and the
    // usage line to stderr and exits with 2; only run goes on to the demo.
    switch (core::parse_demo_options(argc, argv, options, error)) {
    case core::OptionsResult::help: std::fputs(core::demo_help_text().c_str(), stdout); return 0;
    case core::OptionsResult::version: std::printf("morlavex %s\n", MORLAVEX_VERSION); return 0;
    case core::OptionsResult::usage_error:
        std::fprintf(stderr, "morlavex: %s\n%s\n", error.c_str(), core::demo_usage_line);
        return 2;
    case core::OptionsResult::run: break;
    }
    return desktop::demo_main(options);
}
