// Small GLSL fixtures written to a temporary folder for the shader tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Writes text to a file in the test's temporary folder and returns its path.
inline std::string write_shader_file(const std::string& name, const std::string& text) {
    static std::string folder;
    if (folder.empty()) {
        char tmpl[] = "/tmp/talvera_shaders_XXXXXX";
        const char* made = mkdtemp(tmpl);
        folder = made ? made : "/tmp";
    }
    std::string path = folder + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// A fragment program with a float, a 3-float, two matrices and two samplers, all used so that
// none is optimised away; it writes a constant colour when "mode" is 0.
inline const char* probe_fragment_source() {
    return "#version 120\n"
           "uniform float gain;\n"
           "uniform vec3 tint;\n"
           "uniform float mode;\n"
           "uniform sampler2D decal;\n"
           "uniform sampler2D decal2;\n"
           "void main() {\n"
           "  vec4 a = texture2D(decal, gl_TexCoord[0].xy);\n"
           "  vec4 b = texture2D(decal2, gl_TexCoord[0].xy);\n"
           "  vec4 solid = vec4(tint * gain, 1.0);\n"
           "  gl_FragColor = mode < 0.5 ? solid : (mode < 1.5 ? a : b);\n"
           "}\n";
}

inline const char* probe_vertex_source() {
    return "#version 120\n"
           "uniform mat4 ModelViewProj;\n"
           "uniform mat4 ModelViewObject;\n"
           "uniform mat4 ModelViewLightProj;\n"
           "uniform vec3 CameraPos;\n"
           "uniform vec3 LightPos;\n"
           "void main() {\n"
           "  gl_Position = ModelViewProj * (ModelViewObject * gl_Vertex);\n"
           "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
           "  gl_TexCoord[1] = ModelViewLightProj * vec4(CameraPos, 1.0);\n"
           "  gl_TexCoord[2] = vec4(LightPos, 1.0);\n"
           "}\n";
}

// A fragment program that paints every fragment a fixed colour.
inline const char* solid_fragment_source() {
    return "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
}
