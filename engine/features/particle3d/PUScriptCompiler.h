#pragma once
// Particle scripts and particle material scripts compiled to abstract nodes
// (objects, properties, atoms), which the translators walk. A file is
// compiled once per run: later requests for the same name get the same list.
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "particle3d/PUScriptParser.h"

namespace cairn {

enum class PUAbstractNodeType : int { ATOM = 1, OBJECT = 2, PROPERTY = 3 };

class PUAbstractNode;
// What a node's `context` points to. A block's class word alone does not
// tell: the system translator takes every top-level block, whatever its
// word, so an "observer" there carries the system.
enum class PUContextKind {
    NONE,
    SYSTEM,  // a system or a technique: both are PUParticleSystem3D
    OBSERVER,
    EVENT_HANDLER,
    EMITTER,
    AFFECTOR,
    BEHAVIOUR,
    RENDER,
    MATERIAL,
    DYNAMIC_ATTRIBUTE,
};

// A list that is a member of a node owns its elements.
using PUAbstractNodeList = std::list<PUAbstractNode*>;

class PUAbstractNode {
public:
    std::string file;
    unsigned int line = 0;
    PUAbstractNodeType type;
    PUAbstractNode* parent;  // not owned; null at the top level
    // The runtime object a translator built from this node (a system, an
    // emitter, a material), for the translators of its children. Not owned.
    void* context = nullptr;
    PUContextKind contextKind = PUContextKind::NONE;

    void setContext(void* object, PUContextKind kind) {
        context = object;
        contextKind = object ? kind : PUContextKind::NONE;
    }
    // The context when it is of that kind, else null.
    void* contextOf(PUContextKind kind) const { return contextKind == kind ? context : nullptr; }

    explicit PUAbstractNode(PUAbstractNode* ptr, PUAbstractNodeType t) : type(t), parent(ptr) {}
    virtual ~PUAbstractNode() {}
    PUAbstractNode(const PUAbstractNode&) = delete;
    PUAbstractNode& operator=(const PUAbstractNode&) = delete;

    // A deep copy the caller owns.
    virtual PUAbstractNode* clone() const = 0;
    virtual std::string getValue() const = 0;
};

// A braced block: class word, optional name, header values, body.
class PUObjectAbstractNode : public PUAbstractNode {
public:
    std::unordered_map<std::string, std::string> variables;  // never filled by the compiler
    std::string name;
    std::string className;
    std::vector<std::string> baseNames;  // left empty: a ":" base is only a value
    unsigned int id = 0;
    bool isAbstract = false;
    PUAbstractNodeList children;
    PUAbstractNodeList values;
    PUAbstractNodeList overrideNodes;

    explicit PUObjectAbstractNode(PUAbstractNode* ptr) : PUAbstractNode(ptr, PUAbstractNodeType::OBJECT) {}
    ~PUObjectAbstractNode() override;
    PUAbstractNode* clone() const override;
    std::string getValue() const override { return className; }
};

// One line: a name and its values.
class PUPropertyAbstractNode : public PUAbstractNode {
public:
    std::string name;
    unsigned int id = 0;
    PUAbstractNodeList values;

    explicit PUPropertyAbstractNode(PUAbstractNode* ptr) : PUAbstractNode(ptr, PUAbstractNodeType::PROPERTY) {}
    ~PUPropertyAbstractNode() override;
    PUAbstractNode* clone() const override;
    std::string getValue() const override { return name; }
};

// One word; quotes removed, a variable's "$" kept.
class PUAtomAbstractNode : public PUAbstractNode {
public:
    std::string value;
    unsigned int id = 0;

    explicit PUAtomAbstractNode(PUAbstractNode* ptr) : PUAbstractNode(ptr, PUAbstractNodeType::ATOM) {}
    PUAbstractNode* clone() const override;
    std::string getValue() const override { return value; }
};

class PUScriptCompiler {
public:
    // The compiler the particle loader and the material cache share, created
    // on first use and kept to the end of the process.
    static PUScriptCompiler* getInstance();

    PUScriptCompiler() {}
    virtual ~PUScriptCompiler();
    PUScriptCompiler(const PUScriptCompiler&) = delete;
    PUScriptCompiler& operator=(const PUScriptCompiler&) = delete;

    // The nodes of `file` (read through the file utilities), owned by this
    // compiler: callers set `context` and nothing else. The name is the
    // cache key as written, so two spellings of one path compile twice.
    // `isFirstCompile` is false for an answer from the cache. Null for a
    // file that is missing, empty or holds no statement; such a file is not
    // cached and is read again next time.
    const PUAbstractNodeList* compile(const std::string& file, bool& isFirstCompile);

private:
    bool compile(const PUConcreteNodeList& nodes, const std::string& file);
    void visit(PUConcreteNode* node);
    void attach(PUAbstractNode* node);

    std::unordered_map<std::string, PUAbstractNodeList> _compiledScripts;
    PUAbstractNode* _current = nullptr;
    PUAbstractNodeList* _nodes = nullptr;
};

}  // namespace cairn
