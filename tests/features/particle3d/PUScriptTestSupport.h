#pragma once
// Readable dumps of particle-script tokens and trees, and a compiler run over
// a text written to a temporary file, for the particle-script tests.
#include <string>

#include "TestSupport.h"
#include "particle3d/PUScriptCompiler.h"

namespace cairn {
namespace puscripttest {

// Line breaks as \n and \r, so a dump stays on one line.
inline std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

inline const char* tokenTypeName(PUScriptTokenType t) {
    switch (t) {
        case PUScriptTokenType::LBRACE:
            return "LBRACE";
        case PUScriptTokenType::RBRACE:
            return "RBRACE";
        case PUScriptTokenType::COLON:
            return "COLON";
        case PUScriptTokenType::VARIABLE:
            return "VARIABLE";
        case PUScriptTokenType::WORD:
            return "WORD";
        case PUScriptTokenType::QUOTE:
            return "QUOTE";
        case PUScriptTokenType::NEWLINE:
            return "NEWLINE";
    }
    return "?";
}

// "TYPE lexeme line" per token, tokens joined by " | ".
inline std::string dumpTokens(const PUScriptTokenList& tokens) {
    std::string out;
    for (const PUScriptToken* t : tokens) {
        if (!out.empty()) out += " | ";
        out += std::string(tokenTypeName(t->type)) + " " + escaped(t->lexeme) + " " + std::to_string(t->line);
    }
    return out;
}

inline const char* concreteTypeName(PUConcreteNodeType t) {
    switch (t) {
        case PUConcreteNodeType::VARIABLE:
            return "VARIABLE";
        case PUConcreteNodeType::VARIABLE_ASSIGN:
            return "VARIABLE_ASSIGN";
        case PUConcreteNodeType::WORD:
            return "WORD";
        case PUConcreteNodeType::IMPORT:
            return "IMPORT";
        case PUConcreteNodeType::QUOTE:
            return "QUOTE";
        case PUConcreteNodeType::LBRACE:
            return "LBRACE";
        case PUConcreteNodeType::RBRACE:
            return "RBRACE";
        case PUConcreteNodeType::COLON:
            return "COLON";
    }
    return "?";
}

// TYPE'token'(children), siblings joined by ",".
inline std::string dumpConcrete(const PUConcreteNodeList& nodes) {
    std::string out;
    for (const PUConcreteNode* n : nodes) {
        if (!out.empty()) out += ",";
        out += std::string(concreteTypeName(n->type)) + "'" + n->token + "'";
        if (!n->children.empty()) out += "(" + dumpConcrete(n->children) + ")";
    }
    return out;
}

// An object as class<name>[values]{children}, a property as name(values),
// an atom as its value; siblings joined by ";" (children) or "," (values).
inline std::string dumpAbstract(const PUAbstractNodeList& nodes, const char* separator = ";");
inline std::string dumpAbstractNode(const PUAbstractNode* n) {
    switch (n->type) {
        case PUAbstractNodeType::OBJECT: {
            auto* o = static_cast<const PUObjectAbstractNode*>(n);
            return o->className + "<" + o->name + ">[" + dumpAbstract(o->values, ",") + "]{" +
                   dumpAbstract(o->children) + "}";
        }
        case PUAbstractNodeType::PROPERTY: {
            auto* p = static_cast<const PUPropertyAbstractNode*>(n);
            return p->name + "(" + dumpAbstract(p->values, ",") + ")";
        }
        case PUAbstractNodeType::ATOM:
            return static_cast<const PUAtomAbstractNode*>(n)->value;
    }
    return "?";
}
inline std::string dumpAbstract(const PUAbstractNodeList& nodes, const char* separator) {
    std::string out;
    for (const PUAbstractNode* n : nodes) {
        if (!out.empty()) out += separator;
        out += dumpAbstractNode(n);
    }
    return out;
}

// A private compiler over texts written to a private folder: every test
// starts with an empty cache.
class ScriptFiles {
public:
    // The compiled list of `text`, or null.
    const PUAbstractNodeList* compile(const std::string& text, const std::string& name = "t.pu") {
        _dir.write(name, text);
        bool first = false;
        return _compiler.compile(_dir.file(name), first);
    }
    std::string dump(const std::string& text) {
        const PUAbstractNodeList* nodes = compile(text, "dump" + std::to_string(_count++) + ".pu");
        return nodes ? dumpAbstract(*nodes) : "null";
    }
    PUScriptCompiler& compiler() { return _compiler; }
    test::TempDir& dir() { return _dir; }

private:
    test::TempDir _dir;
    PUScriptCompiler _compiler;
    int _count = 0;
};

}  // namespace puscripttest
}  // namespace cairn
