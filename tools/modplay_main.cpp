// morlavex-modplay: plays or renders any MOD file through the demo's loader, replayer and mixer.
#include "tools/modplay.h"

int main(int argc, char** argv) { return modplay_main(argc, argv); }
