// The search of a node's children by name path. Its patterns are std::regex,
// a heavy header that the rest of the node does without.
#include <functional>
#include <string>
#include <vector>

// g++ 12 with the sanitizers reports its own regex automaton's
// std::function members as maybe uninitialized; the warning is about the
// library's code, not ours.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "base/Log.h"
#include "scene2d/Node.h"

namespace cairn {

namespace nodesearch_cpp {

using Path = std::vector<std::regex>;

// Children of `node` whose names match path[level], then the next level
// below each of them; true when a callback asked to stop.
bool enumerateLevel(const Node* node, const Path& path, size_t level, const std::function<bool(Node*)>& callback) {
    const Vector<Node*>& children = node->getChildren();
    // By index: a callback may remove the child it was handed.
    for (ssize_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (child->getName().size() > Node::kMaxSearchedNameLength) continue;
        if (!std::regex_match(child->getName(), path[level])) continue;
        if (level + 1 == path.size()) {
            if (callback(child)) return true;
        } else if (enumerateLevel(child, path, level + 1, callback)) {
            return true;
        }
    }
    return false;
}

bool enumerateRecursive(const Node* node, const Path& path, const std::function<bool(Node*)>& callback) {
    const Node::WalkLevel walked(Node::Walk::SEARCH);
    if (!walked) return false;
    if (enumerateLevel(node, path, 0, callback)) return true;
    const Vector<Node*>& children = node->getChildren();
    for (ssize_t i = 0; i < children.size(); ++i)
        if (enumerateRecursive(children.at(i), path, callback)) return true;
    return false;
}

}  // namespace nodesearch_cpp

void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
    if (!callback) {
        log("Node::enumerateChildren: no callback for \"%s\"", name.c_str());
        return;
    }
    const size_t length = name.length();
    if (length > kMaxSearchPathLength) {
        log("Node::enumerateChildren: a path of %zu characters is longer than the %zu allowed", length,
            kMaxSearchPathLength);
        return;
    }
    size_t start = 0;
    size_t end = length;
    bool recursive = false;
    if (length > 2 && name[0] == '/' && name[1] == '/') {
        recursive = true;
        start = 2;
    }
    bool fromParent = false;
    if (length > 3 && name.compare(length - 3, 3, "/..") == 0) {
        fromParent = true;
        end = length - 3;
    }
    std::string path = end > start ? name.substr(start, end - start) : std::string();
    if (fromParent) path.insert(0, "[[:alnum:]]+/");

    // Each element compiled once for the whole search; a pattern that does
    // not compile ends the search with a log line instead of an exception.
    nodesearch_cpp::Path elements;
    size_t from = 0;
    try {
        for (;;) {
            const size_t slash = path.find('/', from);
            elements.emplace_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from),
                                  std::regex::ECMAScript);
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
    } catch (const std::regex_error& e) {
        log("Node::enumerateChildren: \"%s\" is not a valid pattern (%s)", name.c_str(), e.what());
        return;
    }
    if (recursive)
        nodesearch_cpp::enumerateRecursive(this, elements, callback);
    else
        nodesearch_cpp::enumerateLevel(this, elements, 0, callback);
}

}  // namespace cairn
