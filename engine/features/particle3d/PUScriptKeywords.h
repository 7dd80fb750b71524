#pragma once
// The vocabulary every particle-script translator compares node names
// against: a fixed table indexed by slot. Words are compared as whole,
// case-sensitive strings. The lexer, parser and compiler never read it, nor
// do the material translators, which have a word list of their own.
#include <string>

namespace cairn {

// Slots 0 to 422 hold the words; the rest are empty and compared by no one.
// Some words stand in two slots ("point", the texture-coordinate ranges);
// the copies are equal, so either slot gives the same answer. A slot never
// moves, even for a word no translator reads.
constexpr int kPUScriptKeywordSlots = 1000;
constexpr int kPUScriptKeywordCount = 423;

// One shared constant table, built before main and never changed. Read it
// only after static initialisation (every translator is created on first
// use, so this holds).
extern const std::string PUScriptKeywords[kPUScriptKeywordSlots];

}  // namespace cairn
