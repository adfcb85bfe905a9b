// Writes the run directory's generated assets: runs every registered generator in name order,
// after creating the run directory itself. Each generator creates the folders it writes into.
// Then lists every file written in the run directory's manifest, "manifest/assetgen.txt"
// (base/run_manifest.h); the old list is removed first, so a failed run leaves none.
#include <chrono>
#include <cstdio>

#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/generated_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen RUN_DIR\n");
        return 2;
    }
    const std::string run_dir = argv[1];
    if (!directory_make(run_dir)) return 1;
    std::remove((run_dir + "/" + manifest_folder + "/assetgen.txt").c_str());
    for (auto& [name, fn] : asset_generators()) {
        const auto start = std::chrono::steady_clock::now();
        if (!fn(run_dir)) {
            std::fprintf(stderr, "assetgen: generator \"%s\" failed\n", name.c_str());
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("assetgen: %-24s %6.2f s\n", name.c_str(), took.count());
    }
    std::string error;
    if (!generated_files_manifest(run_dir, "assetgen", error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("assetgen: %zu files listed in %s/assetgen.txt\n", generated_files().paths.size(),
                manifest_folder);
    return 0;
}
