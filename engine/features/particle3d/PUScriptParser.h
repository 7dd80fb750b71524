#pragma once
// The concrete tree of one particle-script file: which words share a line
// and which braces hold which lines, braces and colons still in it. The
// compiler turns it into abstract nodes and deletes it.
#include <list>
#include <string>

#include "particle3d/PUScriptLexer.h"

namespace cairn {

enum class PUConcreteNodeType : int {
    VARIABLE = 0,         // a "$" word inside a line, or the name after "set"
    VARIABLE_ASSIGN = 1,  // "set" at the start of a line
    WORD = 2,
    IMPORT = 3,  // "import" at the start of a line
    QUOTE = 4,   // a quoted string, quotes removed (kept on base names)
    LBRACE = 5,
    RBRACE = 6,
    COLON = 7,
};

struct PUConcreteNode;
using PUConcreteNodeList = std::list<PUConcreteNode*>;

struct PUConcreteNode {
    std::string token;
    std::string file;
    unsigned int line = 0;
    PUConcreteNodeType type = PUConcreteNodeType::WORD;
    PUConcreteNodeList children;       // owned
    PUConcreteNode* parent = nullptr;  // null at the top level

    PUConcreteNode() {}
    ~PUConcreteNode();
    PUConcreteNode(const PUConcreteNode&) = delete;
    PUConcreteNode& operator=(const PUConcreteNode&) = delete;
};

// Blocks nested deeper than this are dropped whole (the file is an asset,
// possibly downloaded: the later passes recurse once per level).
constexpr int kPUScriptMaxNesting = 200;

class PUScriptParser {
public:
    PUScriptParser() {}
    ~PUScriptParser() {}

    // Appends the top-level nodes of `tokens` to `nodes`; the caller owns
    // them. Malformed statements are logged with the file name and parsing
    // goes on; an "import" or "set" cut off by the end of the tokens is
    // dropped.
    void parse(PUConcreteNodeList& nodes, const PUScriptTokenList& tokens);
};

}  // namespace cairn
