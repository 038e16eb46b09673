// Writes a zero-filled file of the catalogued size for each asset named on the command line.
// Stands in for assets whose generator does not exist yet, so the program always links.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/catalog_sizes.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_placeholder OUTDIR NAME...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        long size = catalog_size(argv[i]);
        if (size < 0) {
            std::fprintf(stderr, "gen_placeholder: unknown asset %s\n", argv[i]);
            return 1;
        }
        std::string path = std::string(argv[1]) + "/" + argv[i] + ".bin";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::perror(path.c_str());
            return 1;
        }
        std::vector<unsigned char> zeros(static_cast<size_t>(size), 0);
        bool ok = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size();
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) {
            std::fprintf(stderr, "gen_placeholder: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
