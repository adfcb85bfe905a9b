/*
 * Holds the global asset list; each append call adds one record at the end, in call order.
 */
#include "base/asset_list.h"

std::vector<asset_record> asset_list;

void asset_list_append(const std::string& file_name, int32_t slot, int32_t width, int32_t height,
                       int32_t asset_kind) {
    asset_list.push_back(asset_record{file_name, slot, width, height, asset_kind});
}
