/*
 * Turns a script file into a list of abstract nodes and caches that list under the file name. On a
 * cache miss the text goes through the lexer and the parser, and the resulting concrete tree is
 * walked recursively, with each node becoming an atom, an object or a property by the shape of its
 * children. While the walk runs, _current is the node being filled and _nodes the top-level list,
 * so one compiler can handle just one compile at a time.
 */
#include "particle3d/PUScriptCompiler.h"

#include "files/FileUtils.h"

namespace cairn {

namespace {

void puCompilerDeleteAll(PUAbstractNodeList& list) {
    for (PUAbstractNode* node : list) delete node;
    list.clear();
}

// Appends deep copies and points each at its new parent. Without that step a copy would keep the
// parent of its source, since clone() starts from the source's own parent.
void puCompilerCloneInto(const PUAbstractNodeList& from, PUAbstractNodeList& to, PUAbstractNode* parent) {
    for (const PUAbstractNode* node : from) {
        PUAbstractNode* copy = node->clone();
        copy->parent = parent;
        to.push_back(copy);
    }
}

}  // namespace

PUObjectAbstractNode::~PUObjectAbstractNode() {
    puCompilerDeleteAll(children);
    puCompilerDeleteAll(values);
    puCompilerDeleteAll(overrideNodes);
}

PUAbstractNode* PUObjectAbstractNode::clone() const {
    auto* node = new PUObjectAbstractNode(parent);
    node->file = file;
    node->line = line;
    node->name = name;
    node->className = className;
    node->id = id;
    node->isAbstract = isAbstract;
    // The context is copied as a pointer, so the source and the copy refer to the same runtime
    // object.
    node->context = context;
    node->contextKind = contextKind;
    puCompilerCloneInto(children, node->children, node);
    puCompilerCloneInto(values, node->values, node);
    node->variables = variables;
    return node;
}

PUPropertyAbstractNode::~PUPropertyAbstractNode() { puCompilerDeleteAll(values); }

PUAbstractNode* PUPropertyAbstractNode::clone() const {
    auto* node = new PUPropertyAbstractNode(parent);
    node->file = file;
    node->line = line;
    node->name = name;
    node->id = id;
    puCompilerCloneInto(values, node->values, node);
    return node;
}

PUAbstractNode* PUAtomAbstractNode::clone() const {
    auto* node = new PUAtomAbstractNode(parent);
    node->file = file;
    node->line = line;
    node->value = value;
    node->id = id;
    return node;
}

PUScriptCompiler* PUScriptCompiler::getInstance() {
    static PUScriptCompiler instance;
    return &instance;
}

PUScriptCompiler::~PUScriptCompiler() {
    // Deleting the top-level nodes is enough, because an object or property node deletes the lists
    // it holds.
    for (auto& entry : _compiledScripts) puCompilerDeleteAll(entry.second);
}

const PUAbstractNodeList* PUScriptCompiler::compile(const std::string& file, bool& isFirstCompile) {
    auto found = _compiledScripts.find(file);
    if (found != _compiledScripts.end()) {
        isFirstCompile = false;
        // An unordered_map keeps its elements in place when it grows, so this pointer stays valid
        // while other files are compiled.
        return &found->second;
    }

    const std::string text = FileUtils::getInstance()->getStringFromFile(file);
    PUScriptTokenList tokens;
    PUScriptLexer().tokenize(text, file, tokens);
    PUConcreteNodeList creteNodes;
    PUScriptParser().parse(creteNodes, tokens);

    const bool compiled = compile(creteNodes, file);

    // The abstract nodes have copied the strings they need, so both inputs can go. Deleting a
    // top-level concrete node deletes its subtree; the tokens are a flat list.
    for (PUConcreteNode* node : creteNodes) delete node;
    for (PUScriptToken* token : tokens) delete token;

    isFirstCompile = true;
    return compiled ? &_compiledScripts[file] : nullptr;
}

bool PUScriptCompiler::compile(const PUConcreteNodeList& nodes, const std::string& file) {
    if (nodes.empty()) return false;
    PUAbstractNodeList list;
    _current = nullptr;
    _nodes = &list;
    for (PUConcreteNode* node : nodes) visit(node);
    _nodes = nullptr;
    _current = nullptr;
    // The list takes over ownership of the nodes. The caller has already checked that this name
    // has no entry, which matters because overwriting one would not delete its nodes.
    _compiledScripts[file] = std::move(list);
    return true;
}

// Hands the node to whatever is being filled: the top-level list, a property's values or an
// object's children.
void PUScriptCompiler::attach(PUAbstractNode* node) {
    if (!_current) {
        _nodes->push_back(node);
    } else if (_current->type == PUAbstractNodeType::PROPERTY) {
        static_cast<PUPropertyAbstractNode*>(_current)->values.push_back(node);
    } else if (_current->type == PUAbstractNodeType::OBJECT) {
        static_cast<PUObjectAbstractNode*>(_current)->children.push_back(node);
    } else {
        delete node;  // an atom holds nothing; never the current parent
    }
}

// Recursion is bounded by the parser's nesting limit.
void PUScriptCompiler::visit(PUConcreteNode* node) {
    // A word with nothing after it becomes an atom, even when it stands alone on a line.
    if (node->children.empty()) {
        auto* atom = new PUAtomAbstractNode(_current);
        atom->file = node->file;
        atom->line = node->line;
        atom->value = node->token;
        attach(atom);
        return;
    }

    auto last = node->children.rbegin();
    auto beforeLast = std::next(last);
    // A closed block leaves its two braces as the last children of the word that opened it. For
    // "emitter Point e1 { }" the children are Point, e1, "{" and "}", giving class emitter, name
    // Point and the single value e1.
    const bool isObject = (*last)->type == PUConcreteNodeType::RBRACE && beforeLast != node->children.rend() &&
                          (*beforeLast)->type == PUConcreteNodeType::LBRACE;
    if (isObject) {
        auto* object = new PUObjectAbstractNode(_current);
        object->file = node->file;
        object->line = node->line;
        object->className = node->token;
        attach(object);

        auto it = node->children.begin();
        // The first child may already be the brace, as in "system { }"; the name then stays empty.
        if ((*it)->type == PUConcreteNodeType::WORD) {
            object->name = (*it)->token;
            ++it;
        }
        for (; it != node->children.end() && (*it)->type != PUConcreteNodeType::LBRACE; ++it) {
            auto* atom = new PUAtomAbstractNode(object);
            atom->file = (*it)->file;
            atom->line = (*it)->line;
            // Base names after a colon have no effect: the colon alone stays.
            atom->value = (*it)->type == PUConcreteNodeType::COLON ? ":" : (*it)->token;
            object->values.push_back(atom);
        }

        PUAbstractNode* saved = _current;
        _current = object;
        // The body hangs under the opening brace node, not under the word itself. Saving and
        // restoring _current lets nested blocks return to the right parent.
        for (PUConcreteNode* child : (*beforeLast)->children) visit(child);
        _current = saved;
        return;
    }

    // Anything else with children is a property: "size 3 4" gives the name size and the atoms 3
    // and 4.
    auto* property = new PUPropertyAbstractNode(_current);
    property->file = node->file;
    property->line = node->line;
    property->name = node->token;
    attach(property);
    PUAbstractNode* saved = _current;
    _current = property;
    for (PUConcreteNode* child : node->children) visit(child);
    _current = saved;
}

}  // namespace cairn
