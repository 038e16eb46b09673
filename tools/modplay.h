// morlavex-modplay's whole program but its main: for the tool and the fuzz target that runs it
// in-process.
#pragma once

int modplay_main(int argc, char** argv);
