#pragma once
// Implemented by a node, or handed to a reader, to hear when a node of a
// builder document has been read with its properties and children.

namespace cairn {
class Node;
}  // namespace cairn

namespace scenebuilder {

class NodeLoader;

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    virtual void onNodeLoaded(cairn::Node* node, NodeLoader* nodeLoader) = 0;
};

}  // namespace scenebuilder
