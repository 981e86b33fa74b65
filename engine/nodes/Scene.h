#pragma once
// The root of what the director shows.

#include "engine/nodes/Node.h"

namespace engine {

/// A window-sized root node; its position is its bottom-left corner, it scales around its centre.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* kind() const override { return "Scene"; }
};

}  // namespace engine
