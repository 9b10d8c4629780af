/*
 * Finds an emulated device node by exact path match, returning nullptr otherwise.
 */
#include "board.h"

namespace tavrin_sim {

const DeviceNode *find_device_node(std::string_view path) {
    for (const DeviceNode &node : kDeviceNodes) {
        if (path == node.path)
            return &node;
    }
    return nullptr;
}

}  // namespace tavrin_sim
