// The asset generator's registry: every source file of tools/assetgen that writes files into the
// run directory registers one generator with a static `asset_generator` object, so that adding a
// scene's meshes needs no edit elsewhere.
//
//   static asset_generator motor_meshes("motor meshes", [](const std::string& run_dir) { ... });
//
// main.cpp runs the generators in name order, each with the run directory (no trailing slash).
// A generator must be deterministic (same input, same bytes) and returns false after printing
// to standard error what went wrong; the generator program then exits non-zero.
#pragma once

#include <functional>
#include <map>
#include <string>

using asset_generator_fn = std::function<bool(const std::string& run_dir)>;

inline std::map<std::string, asset_generator_fn>& asset_generators() {
    static std::map<std::string, asset_generator_fn> table;
    return table;
}

struct asset_generator {
    asset_generator(const std::string& name, asset_generator_fn fn) {
        asset_generators()[name] = std::move(fn);
    }
};
