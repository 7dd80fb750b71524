// The particle-script lexer: token kinds, lexemes and line numbers of small
// snippets, comments, quotes and the line-break rules.
#include <gtest/gtest.h>

#include <string>

#include "PUScriptTestSupport.h"
#include "TestSupport.h"
#include "particle3d/PUScriptLexer.h"

using namespace cairn;

namespace pu_script_lexer_test {

// The lexer appends tokens allocated with new and leaves them to the caller, so they are freed
// here once the dump has copied their text.
std::string lexerDump(const std::string& text) {
    PUScriptTokenList tokens;
    PUScriptLexer().tokenize(text, "snippet.pu", tokens);
    std::string out = puscripttest::dumpTokens(tokens);
    for (PUScriptToken* t : tokens) delete t;
    return out;
}

// `tokens` uses the format of dumpTokens: type, lexeme and line. Breaks are written there as a
// backslash and a letter, which is why the literals double the backslash.
struct LexerCase {
    const char* name;
    std::string text;
    std::string tokens;
};

}  // namespace pu_script_lexer_test
using namespace pu_script_lexer_test;

TEST(PUScriptLexer, SnippetsGiveTheirTokens) {
    const LexerCase cases[] = {
        {"empty", "", ""},
        {"separators split a word", "a{b", "WORD a 1 | LBRACE { 1 | WORD b 1"},
        {"a brace starting a word stays in it", "{b", "WORD {b 1"},
        {"a lone brace", "{ b }", "LBRACE { 1 | WORD b 1 | RBRACE } 1"},
        {"colon", "a:b", "WORD a 1 | COLON : 1 | WORD b 1"},
        {"variable keeps its dollar", "$v", "VARIABLE $v 1"},
        {"lone dollar", "$ x", "VARIABLE $ 1 | WORD x 1"},
        {"CR LF counts once", "a\r\nb\r\nc", "WORD a 1 | NEWLINE \\r 1 | WORD b 2 | NEWLINE \\r 2 | WORD c 3"},
        {"lone CR", "a\rb", "WORD a 1 | NEWLINE \\r 1 | WORD b 2"},
        {"leading line break", "\na", "NEWLINE \\n 1 | WORD a 2"},
        {"blank lines leave one break", "a\n\n \t\nb", "WORD a 1 | NEWLINE \\n 1 | WORD b 4"},
        {"escaped quote", "\"a\\\"b\"", "QUOTE \"a\"b\" 1"},
        {"backslash n stays", "\"a\\nb\"", "QUOTE \"a\\nb\" 1"},
        {"two backslashes give one", "\"\\\\n\"", "QUOTE \"\\n\" 1"},
        {"line break inside a quote", "\"a\nb\" c", "QUOTE \"a\\nb\" 2 | WORD c 2"},
        {"blanks and separators inside a quote", "\"a {b}: $c\"", "QUOTE \"a {b}: $c\" 1"},
        {"quote inside a word is a letter", "a\"b\"", "WORD a\"b\" 1"},
        {"slashes inside a word", "a//b c", "WORD a//b 1 | WORD c 1"},
        {"slash star slash is a whole comment", "/*/a", "WORD a 1"},
        {"block comment over lines", "a /* x\ny */ b", "WORD a 1 | WORD b 2"},
        {"line comment right after a block comment", "/**//x\ny", "NEWLINE \\n 1 | WORD y 2"},
        {"block comment right after a block comment", "/**/*x*/y", "WORD y 1"},
        {"trailing slash dropped", "a /", "WORD a 1"},
        {"slash word", "/ a", "WORD / 1 | WORD a 1"},
        // The break that ends a line comment ends the line too.
        {"word before a line comment", "emission_rate 10 // note\nb",
         "WORD emission_rate 1 | WORD 10 1 | NEWLINE \\n 1 | WORD b 2"},
        {"comment-only line", "a\n// note\nb", "WORD a 1 | NEWLINE \\n 1 | WORD b 3"},
        {"control characters are letters", "x\tb\fc", "WORD x 1 | WORD b\fc 1"},
        {"no final line break", "a b", "WORD a 1 | WORD b 1"},
    };
    for (const LexerCase& c : cases) EXPECT_EQ(lexerDump(c.text), c.tokens) << c.name;
}

// The quote that never closes gives no token, but the three tokens before it remain in the list.
// The log holds the bare word and no file name or line.
TEST(PUScriptLexer, UnterminatedQuoteIsLoggedAndKeepsEarlierTokens) {
    // Must exist before the lexer runs, or the message would not be caught.
    test::LogCapture log;
    EXPECT_EQ(lexerDump("a {\n\"never closed }"), "WORD a 1 | LBRACE { 1 | NEWLINE \\n 1");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Exception"});
}

// tokenize() adds to the list without clearing it, so several sources can share one list, and each
// token's `file` tells them apart.
TEST(PUScriptLexer, TokensCarryTheSourceAndAppendToTheList) {
    PUScriptTokenList tokens;
    PUScriptLexer lexer;
    lexer.tokenize("a", "one.pu", tokens);
    lexer.tokenize("b", "two.pu", tokens);
    // Stops the test here if the count is wrong, because the indexing below would otherwise run
    // past the end.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0]->file, "one.pu");
    EXPECT_EQ(tokens[1]->file, "two.pu");
    for (PUScriptToken* t : tokens) delete t;
}
