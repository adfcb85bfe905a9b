// The bench's yardstick: one full-screen pass that samples one RGBA8 texture into a 4-sample
// RGBA8 target, without depth or blending, at the bench's size. scripts/bench measures it beside
// every capture and gives each line as a multiple of it, so that a line's figure says how many
// such passes a frame costs on this machine, in this minute, whatever its load.
//
// This file is deliberately left alone when the program gets faster: it uses no code of the
// program's renderer, only GL, so that its cost stays the same pass from one version to the
// next and the ratios of two versions can be compared.
//
// Usage: bench_reference [batches] [WxH] [out-file]
// Each batch draws 60 passes and waits until the GPU has finished them; one line per batch,
// "batch clock reference milliseconds-per-pass", after two batches of warm-up. (Mesa's software
// renderer draws every pass of a batch: a batch costs 60 times a pass, not one pass plus the
// binning of 59 that the last one covers.)
#include "platform/gl_api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/offscreen_gl.h"

namespace {

constexpr int passes_per_batch = 60;
constexpr int warm_up_batches = 2;
constexpr int samples = 4;

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bench_reference: shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

const char* const vertex_source = R"(#version 120
void main() {
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_Vertex;
})";

const char* const fragment_source = R"(#version 120
uniform sampler2D picture;
void main() {
    gl_FragColor = texture2D(picture, gl_TexCoord[0].xy);
})";

}  // namespace

int main(int argc, char** argv) {
    const int batches = argc > 1 ? std::atoi(argv[1]) : 5;
    int w = 1280, h = 720;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "bench_reference: size like 1280x720, not %s\n", argv[2]);
        return 2;
    }
    FILE* out = argc > 3 ? std::fopen(argv[3], "w") : stdout;
    if (!out) {
        std::fprintf(stderr, "bench_reference: cannot write %s\n", argv[3]);
        return 1;
    }
    if (batches <= 0 || w <= 0 || h <= 0 || !offscreen_gl_open(w, h)) return 1;

    // The source: a texture of the target's size holding noise, filtered linearly.
    std::vector<unsigned char> noise(size_t(w) * size_t(h) * 4);
    unsigned state = 12345;
    for (unsigned char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<unsigned char>(state >> 24);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The target: one 4-sample RGBA8 colour renderbuffer, nothing else.
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "bench_reference: the %d-sample target is not complete\n", samples);
        return 1;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex_source));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment_source));
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "bench_reference: the program did not link\n");
        return 1;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);

    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    std::fprintf(out, "# batch clock reference milliseconds-per-pass\n");
    for (int b = 1 - warm_up_batches; b <= batches; ++b) {
        const double started = wall_seconds();
        for (int pass = 0; pass < passes_per_batch; ++pass) {
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0), glVertex2f(-1, -1);
            glTexCoord2f(1, 0), glVertex2f(1, -1);
            glTexCoord2f(1, 1), glVertex2f(1, 1);
            glTexCoord2f(0, 1), glVertex2f(-1, 1);
            glEnd();
        }
        glFinish();
        const double ms = (wall_seconds() - started) * 1000.0 / passes_per_batch;
        if (b >= 1) std::fprintf(out, "%d 0 reference %.4f\n", b, ms);
    }
    if (out != stdout) std::fclose(out);
    offscreen_gl_close();
    return 0;
}
