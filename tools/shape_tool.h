// morlavex-shape's whole program but its main: for the tool and the fuzz target that runs it
// in-process.
#pragma once

int shape_tool_main(int argc, char** argv);
