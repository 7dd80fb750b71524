/*
 * Builds a tree of concrete nodes from the token list, using two states. In the ready state a word
 * starts a new line node and becomes the parent; in the object state the tokens that follow are
 * hung under it until a line break or a brace ends the line. An opening brace becomes the parent
 * of the lines in its block, and the closing brace is added beside it, under the word that owns
 * the block. Most syntax errors are logged and parsing carries on, so a tree can come from faulty
 * text.
 */
#include "particle3d/PUScriptParser.h"

#include "base/Log.h"

namespace cairn {

// A node owns its subtree, and deleting it does not unlink it from its parent's list; the code
// that deletes must do that first.
PUConcreteNode::~PUConcreteNode() {
    for (PUConcreteNode* child : children) delete child;
}

namespace {

// Ready means at the start of a line; object means a word has been read and parent points to it.
enum PUScriptParserState { PU_PARSER_READY, PU_PARSER_OBJECT };

// Text is passed apart from the token because strings lose their quotes and some nodes get fixed
// text.
PUConcreteNode* puParserMakeNode(const PUScriptToken* token, PUConcreteNodeType type, const std::string& text) {
    auto* node = new PUConcreteNode;
    node->token = text;
    node->file = token->file;
    node->line = token->line;
    node->type = type;
    return node;
}

// An import target or source, or a variable value: a word as a word, and
// anything else as a quoted string without its first and last characters.
PUConcreteNode* puParserMakeOperand(const PUScriptToken* token) {
    if (token->type == PUScriptTokenType::WORD) return puParserMakeNode(token, PUConcreteNodeType::WORD, token->lexeme);
    const std::string& l = token->lexeme;
    return puParserMakeNode(token, PUConcreteNodeType::QUOTE, l.size() >= 2 ? l.substr(1, l.size() - 2) : "");
}

bool puParserIsWordOrQuote(const PUScriptToken* token) {
    return token->type == PUScriptTokenType::WORD || token->type == PUScriptTokenType::QUOTE;
}

void puParserAppend(PUConcreteNode* parent, PUConcreteNode* child) {
    child->parent = parent;
    parent->children.push_back(child);
}

// Braces open between `node` and the top.
int puParserBraceDepth(const PUConcreteNode* node) {
    // Starting from an emitter inside a technique inside a system, the walk passes two opening
    // braces and returns 2. The count includes the node itself if it is a brace.
    int depth = 0;
    for (; node; node = node->parent)
        if (node->type == PUConcreteNodeType::LBRACE) ++depth;
    return depth;
}

}  // namespace

// New nodes are added to the caller's list, and the top-level ones are the caller's to delete. The
// tokens are only read.
void PUScriptParser::parse(PUConcreteNodeList& nodes, const PUScriptTokenList& tokens) {
    PUScriptParserState state = PU_PARSER_READY;
    PUConcreteNode* parent = nullptr;
    bool reportedNesting = false;
    const size_t count = tokens.size();

    // With no parent the node goes to the top-level list, so parent must be set correctly before
    // each call.
    auto insert = [&](PUConcreteNode* node) {
        node->parent = parent;
        if (parent)
            parent->children.push_back(node);
        else
            nodes.push_back(node);
    };
    // Looking past the end gives null, which lets the statements below test for missing tokens
    // without index checks.
    auto at = [&](size_t i) -> const PUScriptToken* { return i < count ? tokens[i] : nullptr; };

    size_t i = 0;
    while (i < count) {
        const PUScriptToken* token = tokens[i];
        if (state == PU_PARSER_READY) {
            if (token->type == PUScriptTokenType::WORD && token->lexeme == "import") {
                const PUScriptToken* target = at(i + 1);
                if (!target || !puParserIsWordOrQuote(target))
                    log("Except,expected import target at line :%u,ScriptParser::parse", token->line);
                const PUScriptToken* source = at(i + 3);
                if (target && (!source || !puParserIsWordOrQuote(source)))
                    log("expected import source at line :%u,ScriptParser::parse", token->line);
                // This also covers a missing target: a token at i + 3 implies one at i + 1, so
                // both operands exist from here on.
                if (!source) break;  // cut off by the end: nothing to build it from
                PUConcreteNode* node = puParserMakeNode(token, PUConcreteNodeType::IMPORT, "import");
                puParserAppend(node, puParserMakeOperand(target));
                puParserAppend(node, puParserMakeOperand(source));
                insert(node);
                // Steps over import, target, the word between, and source.
                i += 4;
                continue;
            }
            if (token->type == PUScriptTokenType::WORD && token->lexeme == "set") {
                const PUScriptToken* name = at(i + 1);
                if (!name || name->type != PUScriptTokenType::VARIABLE) log("Exception");
                const PUScriptToken* value = at(i + 2);
                if (name && (!value || !puParserIsWordOrQuote(value)))
                    log("expected variable value at line %u ScriptParser::parse", token->line);
                // As with import, an existing value implies an existing name, so both can be used
                // below.
                if (!value) break;
                PUConcreteNode* node = puParserMakeNode(token, PUConcreteNodeType::VARIABLE_ASSIGN, "set");
                puParserAppend(node, puParserMakeNode(name, PUConcreteNodeType::VARIABLE, name->lexeme));
                puParserAppend(node, puParserMakeOperand(value));
                insert(node);
                i += 3;
                continue;
            }
            if (token->type == PUScriptTokenType::WORD) {
                PUConcreteNode* node = puParserMakeNode(token, PUConcreteNodeType::WORD, token->lexeme);
                insert(node);
                // The rest of the line is added under this word.
                parent = node;
                state = PU_PARSER_OBJECT;
            } else if (token->type == PUScriptTokenType::RBRACE) {
                // At the start of a line inside a block, parent is the opening brace and its
                // parent is the word that owns the block. The closing brace is added to that word,
                // and parent then moves out to whatever encloses it.
                PUConcreteNode* p = parent ? parent->parent : nullptr;
                PUConcreteNode* node = puParserMakeNode(token, PUConcreteNodeType::RBRACE, token->lexeme);
                parent = p;
                insert(node);
                parent = p ? p->parent : nullptr;
            }
            // Anything else cannot start a line and is passed over.
            ++i;
            continue;
        }

        switch (token->type) {
            case PUScriptTokenType::LBRACE: {
                // Checked before the brace node is made, so the depth counts only the blocks
                // already open around this one. The limit also bounds the recursion of later walks
                // over the tree.
                if (puParserBraceDepth(parent) >= kPUScriptMaxNesting) {
                    // Drop the object whose block this brace opens, with
                    // everything up to its matching close.
                    if (!reportedNesting) {
                        log("%s: blocks nested deeper than %d levels dropped from line %u", token->file.c_str(),
                            kPUScriptMaxNesting, token->line);
                        reportedNesting = true;
                    }
                    PUConcreteNode* object = parent;
                    PUConcreteNode* outer = object ? object->parent : nullptr;
                    if (object) {
                        // The object is already linked in, header words included, so it must leave
                        // its owner's list before it is deleted, or that list would keep a
                        // dangling pointer.
                        if (outer)
                            outer->children.remove(object);
                        else
                            nodes.remove(object);
                        delete object;
                    }
                    // The scan starts on the opening brace itself. For "{ a { b } }" the count
                    // runs 1, 2, 1, 0 and stops on the last brace, which the step below passes. If
                    // the block is never closed, the scan runs to the end of the tokens and
                    // parsing stops.
                    int open = 0;
                    for (; i < count; ++i) {
                        if (tokens[i]->type == PUScriptTokenType::LBRACE) ++open;
                        if (tokens[i]->type == PUScriptTokenType::RBRACE && --open == 0) break;
                    }
                    // The enclosing block goes on as if the dropped one had not been there.
                    parent = outer;
                    state = PU_PARSER_READY;
                    ++i;
                    continue;
                }
                PUConcreteNode* node = puParserMakeNode(token, PUConcreteNodeType::LBRACE, token->lexeme);
                insert(node);
                parent = node;
                state = PU_PARSER_READY;
                ++i;
                break;
            }
            case PUScriptTokenType::RBRACE: {
                PUConcreteNode* p = parent ? parent->parent : nullptr;
                // Here the brace closes a block on the same line as a property, as in "{ x 1 }".
                // Parent is x and its parent is the opening brace, so one more step up reaches the
                // word that owns the block.
                if (p && p->type == PUConcreteNodeType::LBRACE && p->parent) p = p->parent;
                PUConcreteNode* node = puParserMakeNode(token, PUConcreteNodeType::RBRACE, token->lexeme);
                parent = p;
                insert(node);
                // The owning word is complete, so the next line belongs to its container, or to
                // the top level when this is null.
                parent = p ? p->parent : nullptr;
                state = PU_PARSER_READY;
                ++i;
                break;
            }
            case PUScriptTokenType::COLON: {
                PUConcreteNode* colon = puParserMakeNode(token, PUConcreteNodeType::COLON, token->lexeme);
                // The names after a colon may start on a later line, so line breaks are skipped
                // first.
                size_t j = i + 1;
                while (j < count && tokens[j]->type == PUScriptTokenType::NEWLINE) ++j;
                if (j >= count || !puParserIsWordOrQuote(tokens[j]))
                    log("expected object identifier at line %u ScriptParser::parse", token->line);
                // The names become children of the colon, not of the word before it. They stop at
                // the first token of another kind, such as "{" or a line break.
                for (; j < count && puParserIsWordOrQuote(tokens[j]); ++j) {
                    const PUConcreteNodeType type = tokens[j]->type == PUScriptTokenType::WORD
                                                        ? PUConcreteNodeType::WORD
                                                        : PUConcreteNodeType::QUOTE;
                    puParserAppend(colon, puParserMakeNode(tokens[j], type, tokens[j]->lexeme));
                }
                insert(colon);
                // If no name followed, this still moves past the colon, so the loop always
                // advances.
                i = j;
                break;
            }
            case PUScriptTokenType::VARIABLE:
                insert(puParserMakeNode(token, PUConcreteNodeType::VARIABLE, token->lexeme));
                ++i;
                break;
            case PUScriptTokenType::WORD:
                insert(puParserMakeNode(token, PUConcreteNodeType::WORD, token->lexeme));
                ++i;
                break;
            case PUScriptTokenType::QUOTE:
                // Unlike the names after a colon, a string here loses its quotes.
                insert(puParserMakeOperand(token));
                ++i;
                break;
            case PUScriptTokenType::NEWLINE: {
                size_t j = i + 1;
                while (j < count && tokens[j]->type == PUScriptTokenType::NEWLINE) ++j;
                // A "{" on the next line still opens this line's block.
                if (j >= count || tokens[j]->type != PUScriptTokenType::LBRACE) {
                    state = PU_PARSER_READY;
                    // One step up is enough: tokens within a line do not change parent, so it
                    // still points to the word that started the line.
                    if (parent) parent = parent->parent;
                }
                // When a brace follows, state and parent are left alone and the brace is handled
                // next, as if it stood on the same line.
                i = j;
                break;
            }
        }
    }
}

}  // namespace cairn
