/*
 * Splits script text into tokens with a state machine that reads one character at a time and
 * remembers only the one before it. The lexeme grows across characters until a blank, line break,
 * separator or closing quote completes it, and pushToken then classifies the finished text.
 * Comments produce no token, but the line break after a line comment does. The classification
 * looks only at the lexeme, so the state that collected it need not be passed on.
 */
#include "particle3d/PUScriptLexer.h"

#include "base/Log.h"

namespace cairn {

namespace {

enum PUScriptLexerState {
    PU_LEXER_READY,
    PU_LEXER_COMMENT_LINE,
    PU_LEXER_COMMENT_BLOCK,
    PU_LEXER_POSSIBLE_COMMENT,
    PU_LEXER_QUOTE,
    PU_LEXER_VARIABLE,
    PU_LEXER_WORD,
};

inline bool puLexerIsNewline(char c) { return c == '\r' || c == '\n'; }
inline bool puLexerIsBlank(char c) { return c == ' ' || c == '\t'; }
// These end a word without a blank: "a:b" gives a, ":" and b.
inline bool puLexerIsSeparator(char c) { return c == '{' || c == '}' || c == ':'; }

}  // namespace

void PUScriptLexer::tokenize(const std::string& text, const std::string& source, PUScriptTokenList& tokens) {
    PUScriptLexerState state = PU_LEXER_READY;
    std::string lexeme;
    unsigned int line = 1;
    // The previous character, whatever the state. It is needed for comment ends, escaped quotes
    // and CR LF pairs.
    char p = 0;

    for (char c : text) {
        switch (state) {
            case PU_LEXER_READY:
                // Only just after a closed block comment is the previous
                // character a slash here.
                if (p == '/' && c == '/') {
                    lexeme.clear();
                    state = PU_LEXER_COMMENT_LINE;
                } else if (p == '/' && c == '*') {
                    lexeme.clear();
                    state = PU_LEXER_COMMENT_BLOCK;
                } else if (c == '"') {
                    lexeme = c;
                    state = PU_LEXER_QUOTE;
                } else if (c == '$') {
                    lexeme = c;
                    state = PU_LEXER_VARIABLE;
                } else if (puLexerIsNewline(c)) {
                    lexeme = c;
                    pushToken(lexeme, line, source, tokens);
                } else if (!puLexerIsBlank(c)) {
                    // A separator starts a word too: "{b" is one word.
                    lexeme = c;
                    // A slash is held as the start of a lexeme until the next character decides.
                    // Comments are recognised only at this point, so "a//b" stays one word.
                    state = c == '/' ? PU_LEXER_POSSIBLE_COMMENT : PU_LEXER_WORD;
                }
                break;
            case PU_LEXER_COMMENT_LINE:
                // The line break ends the line, so it stays a token: without
                // it a property written before a comment would run on into
                // the next line.
                if (puLexerIsNewline(c)) {
                    lexeme = c;
                    pushToken(lexeme, line, source, tokens);
                    lexeme.clear();
                    state = PU_LEXER_READY;
                }
                break;
            case PU_LEXER_COMMENT_BLOCK:
                if (p == '*' && c == '/') state = PU_LEXER_READY;
                break;
            case PU_LEXER_POSSIBLE_COMMENT:
                if (c == '/') {
                    lexeme.clear();
                    state = PU_LEXER_COMMENT_LINE;
                    break;
                }
                if (c == '*') {
                    lexeme.clear();
                    state = PU_LEXER_COMMENT_BLOCK;
                    break;
                }
                // The slash is already in the lexeme, so "/x" comes out whole.
                state = PU_LEXER_WORD;
                // fall through: any other character continues the word
                [[fallthrough]];
            case PU_LEXER_WORD:
            case PU_LEXER_VARIABLE:
                if (puLexerIsNewline(c)) {
                    pushToken(lexeme, line, source, tokens);
                    // The line break must follow the word as a token of its own, because the
                    // parser ends a property on it.
                    lexeme = c;
                    pushToken(lexeme, line, source, tokens);
                    state = PU_LEXER_READY;
                } else if (puLexerIsBlank(c)) {
                    pushToken(lexeme, line, source, tokens);
                    state = PU_LEXER_READY;
                } else if (puLexerIsSeparator(c)) {
                    // The word collected so far goes first, then the separator. In "{}" the
                    // opening brace is itself the collected word, so both braces come out as
                    // separate tokens.
                    pushToken(lexeme, line, source, tokens);
                    lexeme = c;
                    pushToken(lexeme, line, source, tokens);
                    state = PU_LEXER_READY;
                } else {
                    lexeme += c;
                }
                break;
            case PU_LEXER_QUOTE:
                if (c == '\\') {
                    // Held back: it only counts before a quote.
                } else if (c == '"') {
                    lexeme += c;
                    // After a backslash the quote is part of the text: "a\"b" yields a"b inside
                    // its outer quotes.
                    if (p != '\\') {
                        pushToken(lexeme, line, source, tokens);
                        state = PU_LEXER_READY;
                    }
                } else {
                    if (p == '\\') lexeme += '\\';
                    lexeme += c;
                }
                break;
        }

        // LF, CR and CR LF each end one line.
        if (c == '\r' || (c == '\n' && p != '\r')) ++line;
        p = c;
    }

    // Text may end without a line break, so a last word still has to be pushed.
    if ((state == PU_LEXER_WORD || state == PU_LEXER_VARIABLE) && !lexeme.empty()) {
        pushToken(lexeme, line, source, tokens);
    } else if (state == PU_LEXER_QUOTE) {
        log("Exception");
    }
}

void PUScriptLexer::pushToken(const std::string& lexeme, unsigned int line, const std::string& source,
                              PUScriptTokenList& tokens) {
    PUScriptTokenType type;
    if (lexeme.size() == 1 && puLexerIsNewline(lexeme[0])) {
        // This folds blank lines into one token, and also drops the LF of a CR LF pair. It looks
        // at the caller's list, so tokens already there count too.
        if (!tokens.empty() && tokens.back()->type == PUScriptTokenType::NEWLINE) return;
        type = PUScriptTokenType::NEWLINE;
    } else if (lexeme == "{") {
        type = PUScriptTokenType::LBRACE;
    } else if (lexeme == "}") {
        type = PUScriptTokenType::RBRACE;
    } else if (lexeme == ":") {
        type = PUScriptTokenType::COLON;
    } else if (!lexeme.empty() && lexeme[0] == '$') {
        type = PUScriptTokenType::VARIABLE;
    } else if (lexeme.size() >= 2 && lexeme.front() == '"' && lexeme.back() == '"') {
        // The surrounding quotes keep a string such as "{" from matching the brace tests above.
        // The length test stops a single quote character from serving as both ends.
        type = PUScriptTokenType::QUOTE;
    } else {
        type = PUScriptTokenType::WORD;
    }
    auto* token = new PUScriptToken;
    token->lexeme = lexeme;
    token->file = source;
    token->type = type;
    token->line = line;
    tokens.push_back(token);
}

}  // namespace cairn
