// Studio formats: the compact binary tree of the old editor files.
#include <string>

#include "FuzzTarget.h"
#include "editor-support/studio/CompactLoader.h"

namespace {

// Reads every name and value of an accepted tree, as the readers would.
size_t walk(studio::CompactLoader& l, studio::stExpCompactNode* n, int depth) {
    size_t sum = std::string(n->getName(&l)).size() + std::string(n->getValue(&l)).size() + size_t(n->getType(&l));
    const bool item = n->objectIndex < 0 && n->attributeIndex >= 0;
    if (item) return sum;
    studio::stExpCompactNode* kids = n->getChildren(&l);
    for (int i = 0; i < n->getChildCount(); ++i) sum += walk(l, &kids[i], depth + 1);
    return sum;
}

}  // namespace

CAIRN_FUZZ_TARGET(compact_tree) {
    studio::CompactLoader l;
    if (!l.parseBuffer(reinterpret_cast<const char*>(data), size)) return;
    volatile size_t sink = walk(l, l.getRootNode(), 0);
    (void)sink;
}

// Armature data documents: each reader over one context, records dropped.
#include "editor-support/studio/armature/DataReaderHelper.h"

CAIRN_FUZZ_TARGET(armature_xml) {
    studio::DataReaderHelper::DataReadContext ctx;
    studio::DataReaderHelper::readXmlData(std::string(reinterpret_cast<const char*>(data), size), &ctx);
}

CAIRN_FUZZ_TARGET(armature_json) {
    studio::DataReaderHelper::DataReadContext ctx;
    studio::DataReaderHelper::readJsonData(std::string(reinterpret_cast<const char*>(data), size), &ctx);
}

CAIRN_FUZZ_TARGET(armature_binary) {
    studio::DataReaderHelper::DataReadContext ctx;
    studio::DataReaderHelper::readBinaryData(std::string(reinterpret_cast<const char*>(data), size), &ctx);
}
