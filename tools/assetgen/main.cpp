// Writes the run directory's generated assets: runs every registered generator in name order.
#include <cstdio>

#include "tools/assetgen/generator_registry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen RUN_DIR\n");
        return 2;
    }
    const std::string run_dir = argv[1];
    for (auto& [name, fn] : asset_generators()) {
        if (!fn(run_dir)) {
            std::fprintf(stderr, "assetgen: generator \"%s\" failed\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
