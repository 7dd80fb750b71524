#pragma once
// Tokens of the particle-script text syntax, shared by particle scripts
// (.pu) and particle material scripts (.material): words, "$" variables,
// double-quoted strings, braces, colons and line breaks. Comments and blanks
// go; line breaks stay, because the parser ends properties on them.
#include <string>
#include <vector>

namespace cairn {

// Scoped: the concrete node kinds use the same names with other numbers.
enum class PUScriptTokenType : int {
    LBRACE = 0,
    RBRACE = 1,
    COLON = 2,
    VARIABLE = 3,  // lexeme starts with "$" and keeps it
    WORD = 4,
    QUOTE = 5,    // lexeme keeps its surrounding double quotes
    NEWLINE = 6,  // exactly one CR or LF
};

struct PUScriptToken {
    std::string lexeme;
    std::string file;  // the source name handed to the lexer
    PUScriptTokenType type = PUScriptTokenType::WORD;
    unsigned int line = 0;  // the line the token was completed on, from 1
};

// The caller owns the tokens and deletes them after parsing.
using PUScriptTokenList = std::vector<PUScriptToken*>;

class PUScriptLexer {
public:
    PUScriptLexer() {}
    ~PUScriptLexer() {}

    // Appends the tokens of `text`, each stamped with `source`. Runs of line
    // breaks (blank and comment-only lines) leave one NEWLINE token. A quoted
    // string still open at the end is logged and yields no token; the
    // tokens before it stay.
    void tokenize(const std::string& text, const std::string& source, PUScriptTokenList& tokens);

    // Classifies `lexeme` and appends it, or drops it when it is a line break
    // right after another one.
    void pushToken(const std::string& lexeme, unsigned int line, const std::string& source, PUScriptTokenList& tokens);
};

}  // namespace cairn
