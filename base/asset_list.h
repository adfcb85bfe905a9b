// The list of every image and model file loaded at start-up, in load order, for the asset
// report. The loaders append to it whether or not the report is switched on; the report is the
// only code that reorders it.
//
// Image loaders add one record of kind 0 per call (the colour-plus-mask loader records only the
// colour file), the 3DS import one record of kind 1. Appending never fails (short of running
// out of memory). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t asset_kind_image = 0;
constexpr int32_t asset_kind_model = 1;

struct asset_record {
    std::string file_name;   // the path exactly as passed to the loader
    int32_t slot = 0;        // texture slot (kind 0) or model slot (kind 1)
    int32_t width = 0;       // image width in pixels; 0 for a model
    int32_t height = 0;      // image height in pixels; 0 for a model
    int32_t asset_kind = 0;  // asset_kind_image or asset_kind_model
};

extern std::vector<asset_record> asset_list;

void asset_list_append(const std::string& file_name, int32_t slot, int32_t width, int32_t height,
                       int32_t asset_kind);
