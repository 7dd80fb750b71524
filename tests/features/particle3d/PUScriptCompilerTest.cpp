// The particle-script parser and compiler: tree shapes of the statement
// forms, truncated statements, the nesting bound, the per-name cache and
// node copies.
#include <gtest/gtest.h>

#include <string>

#include "PUScriptTestSupport.h"
#include "TestSupport.h"
#include "particle3d/PUScriptCompiler.h"
#include "particle3d/PUScriptParser.h"

using namespace cairn;

namespace pu_script_compiler_test {

// Runs the lexer and the parser without the compiler, so the result is the concrete tree. Both
// stages hand out raw pointers which the caller frees. The dump is built as a string first,
// because it reads the nodes that the loops below delete.
std::string parserDump(const std::string& text) {
    PUScriptTokenList tokens;
    PUScriptLexer().tokenize(text, "snippet.pu", tokens);
    PUConcreteNodeList nodes;
    PUScriptParser().parse(nodes, tokens);
    std::string out = puscripttest::dumpConcrete(nodes);
    for (PUConcreteNode* n : nodes) delete n;
    for (PUScriptToken* t : tokens) delete t;
    return out;
}

// Wraps `innermost` in `levels` blocks, each brace closed on its own line. With levels 2 and "x 1"
// the text is b0 {, b1 {, x 1, }, }, so `innermost` sits inside exactly `levels` open blocks.
std::string nested(int levels, const std::string& innermost) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "b" + std::to_string(i) + " {\n";
    text += innermost + "\n";
    for (int i = 0; i < levels; ++i) text += "}\n";
    return text;
}

// One row of a table test: `name` is printed when the row fails. `tree` is a concrete dump in the
// parser test and an abstract dump in the compiler test, so rows can't be moved between the two.
struct TreeCase {
    const char* name;
    std::string text;
    std::string tree;
};

}  // namespace pu_script_compiler_test
using namespace pu_script_compiler_test;

// Pins the concrete tree before the compiler reshapes it. Base names hang under the COLON node,
// not beside it, and a line break after the colon doesn't end the list. Quotes are stripped from
// import and set operands but stay on a quoted base name. A closing brace with no partner becomes
// a node of its own and the next statement is still parsed.
TEST(PUScriptParser, StatementsAndBaseNamesKeepTheirShape) {
    const TreeCase cases[] = {
        {"import with quoted target and source", "import \"fire fx\" from \"lib.pu\"",
         "IMPORT'import'(QUOTE'fire fx',QUOTE'lib.pu')"},
        {"set keeps the dollar", "set $speed \"fast one\"", "VARIABLE_ASSIGN'set'(VARIABLE'$speed',QUOTE'fast one')"},
        {"wrong kinds stand in", "set x {", "VARIABLE_ASSIGN'set'(VARIABLE'x',QUOTE'')"},
        {"colon with two base names", "emitter e : base1 \"base 2\" {\n}",
         "WORD'emitter'(WORD'e',COLON':'(WORD'base1',QUOTE'\"base 2\"'),LBRACE'{',RBRACE'}')"},
        {"colon over a line break", "emitter e :\nbase {\n}",
         "WORD'emitter'(WORD'e',COLON':'(WORD'base'),LBRACE'{',RBRACE'}')"},
        {"colon without a base", "emitter e : {\n}", "WORD'emitter'(WORD'e',COLON':',LBRACE'{',RBRACE'}')"},
        {"extra closing brace", "}\na 1", "RBRACE'}',WORD'a'(WORD'1')"},
    };
    for (const TreeCase& c : cases) EXPECT_EQ(parserDump(c.text), c.tree) << c.name;
}

// Pins how statements become objects and properties. A block's first plain word after the class is
// its name and later ones are values: "emitter Box e : base1 base2" gives name Box and values e
// and the colon, while the base names don't appear. A block that is never closed isn't an object:
// "system s {" turns into a property whose values are s and a nested property named by the brace.
TEST(PUScriptCompiler, TextsGiveTheirTrees) {
    // One instance can serve every row because dump() numbers its file names. With a repeated name
    // the compiler's cache would answer with the tree of an earlier row.
    puscripttest::ScriptFiles files;
    const TreeCase cases[] = {
        {"brace on the header line", "system s {\n    technique t {\n        emission_rate 10\n    }\n}\n",
         "system<s>[]{technique<t>[]{emission_rate(10)}}"},
        {"brace on the next line", "system s\n{\n    technique t\n\n    {\n        emission_rate 10\n    }\n}\n",
         "system<s>[]{technique<t>[]{emission_rate(10)}}"},
        {"property and brace on one line close both",
         "system s {\n    technique t {\n        emission_rate 10 }\n    q 1\n}\n",
         "system<s>[]{technique<t>[]{emission_rate(10)};q(1)}"},
        {"comment after a property", "system s {\n    emission_rate 10 // note\n    quota 5\n}",
         "system<s>[]{emission_rate(10);quota(5)}"},
        {"colon base names leave a colon value", "emitter Box e : base1 base2 {\n}", "emitter<Box>[e,:]{}"},
        {"quoted system name is a value", "system \"my fx\" {\n}", "system<>[my fx]{}"},
        {"header name only", "emitter Point {\n}", "emitter<Point>[]{}"},
        {"property with three numbers", "position 1 2 3", "position(1,2,3)"},
        {"import and set are plain properties", "import \"a\" from b\nset $v 3\nspeed $v",
         "import(a,b);set($v,3);speed($v)"},
        {"missing last brace", "system s {\n    rate 10\n", "system(s,{(rate(10)))"},
        {"stray closing brace", "}", "}"},
        {"line starting with a quote", "\"q\" word 1", "word(1)"},
        {"comments only", "// nothing\n/* at\nall */\n\n", "null"},
    };
    for (const TreeCase& c : cases) EXPECT_EQ(files.dump(c.text), c.tree) << c.name;
}

// A statement cut off by the end of the text must not take the statements before it along: "a 1"
// survives in each row that has it. With nothing before it, a lone "import" leaves no list at all.
// In the last row the unfinished colon is logged, yet the statement stays as a(b,:).
TEST(PUScriptCompiler, TruncatedStatementsAreDroppedAndLogged) {
    // `message` is the entire logged line, compared letter by letter, so a change of wording or
    // punctuation in the parser's messages has to be made here too.
    struct Case {
        const char* text;
        const char* tree;
        const char* message;
    };
    const Case cases[] = {
        {"a 1\nimport", "a(1)", "Except,expected import target at line :2,ScriptParser::parse"},
        {"a 1\nimport x", "a(1)", "expected import source at line :2,ScriptParser::parse"},
        {"a 1\nimport x from", "a(1)", "expected import source at line :2,ScriptParser::parse"},
        {"a 1\nset", "a(1)", "Exception"},
        {"a 1\nset $x", "a(1)", "expected variable value at line 2 ScriptParser::parse"},
        {"import", "null", "Except,expected import target at line :1,ScriptParser::parse"},
        {"a b :", "a(b,:)", "expected object identifier at line 1 ScriptParser::parse"},
    };
    puscripttest::ScriptFiles files;
    for (const Case& c : cases) {
        // A new capture for each row, opened before the compile, so the comparison below sees that
        // row's messages and no others.
        test::LogCapture log;
        EXPECT_EQ(files.dump(c.text), c.tree) << c.text;
        // The text alone, with nothing before or after it.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.message}) << c.text;
    }
}

// The bound is inclusive: a statement inside kPUScriptMaxNesting blocks is kept, and a block
// opened there is dropped with all it holds. Each part compiles under its own file name, as the
// shared compiler caches by name.
TEST(PUScriptCompiler, BlocksNestedPastTheBoundAreDroppedOnce) {
    puscripttest::ScriptFiles files;
    {
        test::LogCapture log;
        // The leaf is a property inside the last permitted block, so it adds no level of its own.
        const PUAbstractNodeList* nodes = files.compile(nested(kPUScriptMaxNesting, "leaf 1"), "deepest.pu");
        ASSERT_NE(nodes, nullptr);
        EXPECT_NE(puscripttest::dumpAbstract(*nodes).find("leaf(1)"), std::string::npos);
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // Two blocks one level too deep, with a line after each: both go,
        // the lines after them stay, and the file gets one message.
        std::string inner = "keep 1\ntoo_deep {\n a {\n }\n}\nafter 2\ntoo_deep2 {\n}\nlast 3";
        test::LogCapture log;
        const PUAbstractNodeList* nodes = files.compile(nested(kPUScriptMaxNesting, inner), "deeper.pu");
        ASSERT_NE(nodes, nullptr);
        const std::string tree = puscripttest::dumpAbstract(*nodes);
        // The braces are part of the searched text, so the innermost block must hold exactly these
        // three properties in this order, with nothing left of the dropped blocks between them.
        EXPECT_NE(tree.find("{keep(1);after(2);last(3)}"), std::string::npos);
        // This substring also matches too_deep2, so one search covers both dropped blocks.
        EXPECT_EQ(tree.find("too_deep"), std::string::npos);
        // Two blocks were dropped, and one of them had a further block inside, but the message is
        // given once per file. The count is asserted before the text is looked at.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("deeper.pu: blocks nested deeper than 200 levels"));
    }
    {
        // Far past the bound, and never closed: no stack to spare for it.
        test::LogCapture log;
        std::string text;
        for (int i = 0; i < 10000; ++i) text += "a {\n";
        const PUAbstractNodeList* nodes = files.compile(text, "unclosed.pu");
        ASSERT_NE(nodes, nullptr);
        // Thousands of blocks lie past the bound and none is closed, yet the compile returns a
        // list and logs a single line.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// `first` is an output: true when the call had to compile, false when the cache answered. The
// returned pointer is the cached list itself, so the test compares addresses and never deletes
// one.
TEST(PUScriptCompiler, CacheAnswersByNameAsWritten) {
    puscripttest::ScriptFiles files;
    test::TempDir& dir = files.dir();
    PUScriptCompiler& compiler = files.compiler();
    ASSERT_TRUE(dir.write("fx.pu", "system s {\n}\n"));

    bool first = false;
    const PUAbstractNodeList* once = compiler.compile(dir.file("fx.pu"), first);
    ASSERT_NE(once, nullptr);
    EXPECT_TRUE(first);
    // Changed on disk: the first result stays.
    ASSERT_TRUE(dir.write("fx.pu", "other 1\n"));
    // `first` is still true from the call above, so the false expected below must have been
    // written by this call.
    const PUAbstractNodeList* twice = compiler.compile(dir.file("fx.pu"), first);
    EXPECT_EQ(twice, once);
    EXPECT_FALSE(first);
    EXPECT_EQ(puscripttest::dumpAbstract(*twice), "system<s>[]{}");

    // Another spelling of the same path is another entry.
    const PUAbstractNodeList* other = compiler.compile(dir.path() + "./fx.pu", first);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, once);
    EXPECT_TRUE(first);

    // Nothing to compile is not cached: the file is read again.
    ASSERT_TRUE(dir.write("later.pu", "// to do\n"));
    // A file with nothing but a comment gives null, and null isn't remembered. The same name can
    // therefore succeed later, once the file has content, as the next compile shows.
    EXPECT_EQ(compiler.compile(dir.file("later.pu"), first), nullptr);
    EXPECT_TRUE(first);
    ASSERT_TRUE(dir.write("later.pu", "rate 3\n"));
    const PUAbstractNodeList* later = compiler.compile(dir.file("later.pu"), first);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(first);
    EXPECT_EQ(puscripttest::dumpAbstract(*later), "rate(3)");

    EXPECT_EQ(compiler.compile(dir.file("missing.pu"), first), nullptr);
    EXPECT_TRUE(first);
}

// Covers the links a translator relies on: parent pointers, source lines and getValue(), which
// gives the class word of an object, the name of a property and the text of an atom. Then it
// checks that clone() rebuilds the links inside the copy.
TEST(PUScriptCompiler, NodesKnowTheirPlaceAndCloneDeep) {
    puscripttest::ScriptFiles files;
    const PUAbstractNodeList* nodes = files.compile("system s v {\n  technique t {\n    rate 4 5\n  }\n}\n");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->size(), 1u);
    auto* system = static_cast<PUObjectAbstractNode*>(nodes->front());
    ASSERT_EQ(system->type, PUAbstractNodeType::OBJECT);
    EXPECT_EQ(system->parent, nullptr);
    EXPECT_EQ(system->line, 1u);
    EXPECT_EQ(system->getValue(), "system");
    EXPECT_EQ(system->values.front()->parent, system);
    auto* technique = static_cast<PUObjectAbstractNode*>(system->children.front());
    EXPECT_EQ(technique->parent, system);
    auto* rate = static_cast<PUPropertyAbstractNode*>(technique->children.front());
    EXPECT_EQ(rate->type, PUAbstractNodeType::PROPERTY);
    EXPECT_EQ(rate->parent, technique);
    EXPECT_EQ(rate->line, 3u);
    EXPECT_EQ(rate->getValue(), "rate");
    EXPECT_EQ(rate->values.back()->parent, rate);
    EXPECT_EQ(rate->values.back()->getValue(), "5");

    // Its address is all that matters; it gives `context` a recognisable non-null value.
    int runtimeObject = 0;
    // The list is const but its elements are not, so these writes change the tree held in the
    // compiler's cache.
    system->context = &runtimeObject;
    rate->context = &runtimeObject;
    system->variables["$a"] = "1";
    // clone() returns a raw pointer that the caller owns. The copy is destroyed before
    // runtimeObject, since locals go in reverse order.
    std::unique_ptr<PUAbstractNode> copy(system->clone());
    auto* systemCopy = static_cast<PUObjectAbstractNode*>(copy.get());
    EXPECT_EQ(puscripttest::dumpAbstractNode(copy.get()), "system<s>[v]{technique<t>[]{rate(4,5)}}");
    EXPECT_EQ(systemCopy->context, &runtimeObject);
    EXPECT_EQ(systemCopy->variables.at("$a"), "1");
    auto* techniqueCopy = static_cast<PUObjectAbstractNode*>(systemCopy->children.front());
    EXPECT_NE(techniqueCopy, technique);
    // The copied child must name the copied parent. A link back into the source tree would dangle
    // once that tree is freed.
    EXPECT_EQ(techniqueCopy->parent, systemCopy);
    EXPECT_EQ(systemCopy->values.front()->parent, systemCopy);
    auto* rateCopy = static_cast<PUPropertyAbstractNode*>(techniqueCopy->children.front());
    EXPECT_EQ(rateCopy->parent, techniqueCopy);
    // An object's context is carried over by clone(), as checked above, but a property's is not,
    // although both were set.
    EXPECT_EQ(rateCopy->context, nullptr);
    EXPECT_EQ(rateCopy->values.front()->parent, rateCopy);
    // The cached nodes outlive runtimeObject, which was declared after `files`, so the pointers
    // are cleared before it goes out of scope.
    system->context = nullptr;
    rate->context = nullptr;
}
