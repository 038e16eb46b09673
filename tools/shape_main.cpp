// morlavex-shape: checks a shape record or a clear-text CGM drawing, and draws it to a PNG.
#include "tools/shape_tool.h"

int main(int argc, char** argv) { return shape_tool_main(argc, argv); }
