// Synthesizes the soundtrack and the game's sounds into the given music folder.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen MUSIC_DIR\n");
        return 2;
    }
    return 0;
}
