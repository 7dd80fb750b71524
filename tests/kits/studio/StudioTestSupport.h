#pragma once
// Scene buffers made in the test, readers under test-only class names, and
// the one Director of this program (its end empties the class registry, so
// it is made once for all the tests here).
#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Data.h"
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "scene2d/Node.h"

namespace cairn {
namespace studiotest {

using Builder = flatbuffers::FlatBufferBuilder;
using TreeOffset = flatbuffers::Offset<CSBNodeTreeTable>;

// Plain node options with the fields the tests vary; the converter's start
// values elsewhere.
struct NodeOptions {
    std::string name;
    int actionTag = 0;
    std::string customProperty;
    std::string callbackType;
    std::string callbackName;
    int tag = 0;
    bool withLayout = false;
};

inline flatbuffers::Offset<flatbuffers::Table> nodeOptions(Builder& b, const NodeOptions& o) {
    flatbuffers::Offset<CSBLayoutComponentTable> layout;
    if (o.withLayout) layout = CreateCSBLayoutComponentTableDirect(b);
    const CSBVec2 zero(0, 0), one(1, 1);
    const CSBColor white(255, 255, 255, 255);
    const CSBSize size(0, 0);
    auto options = CreateCSBNodeOptionsTableDirect(
        b, o.name.c_str(), o.actionTag, &zero, 0, true, 255, o.tag, &zero, &one, &zero, &white, &size, false, false,
        false, false, "", o.customProperty.c_str(), o.callbackType.c_str(), o.callbackName.c_str(), layout);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

inline flatbuffers::Offset<flatbuffers::Table> nodeOptions(Builder& b, const std::string& name) {
    NodeOptions o;
    o.name = name;
    return nodeOptions(b, o);
}

inline TreeOffset tree(Builder& b, const std::string& className, flatbuffers::Offset<flatbuffers::Table> options,
                       const std::vector<TreeOffset>& children = {}, const std::string& customClassName = "") {
    auto wrapper = options.IsNull() ? flatbuffers::Offset<CSBOptionsTable>()
                                    : CreateCSBOptionsTable(b, flatbuffers::Offset<CSBOptionsData>(options.o));
    return CreateCSBNodeTreeTableDirect(b, className.c_str(), children.empty() ? nullptr : &children, wrapper,
                                        customClassName.empty() ? nullptr : customClassName.c_str());
}

inline Data finish(Builder& b, TreeOffset root, const std::vector<std::string>& sheets = {}) {
    auto sheetList = sheets.empty() ? 0 : b.CreateVectorOfStrings(sheets);
    b.Finish(CreateCSBRootTable(b, 0, sheetList, 0, root));
    Data d;
    d.copy(b.GetBufferPointer(), static_cast<int64_t>(b.GetSize()));
    return d;
}

// A reader of one widget or node class under a test-only name: the common
// options through the widget (or node) base, nothing of its own.
template <class T, bool Widget = true>
class ClassReader : public Ref, public studio::NodeReaderProtocol {
public:
    static Ref* instance() {
        static ClassReader* r = new ClassReader();
        return r;
    }
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement*, Builder*) override {
        return {};
    }
    void applyOptions(Node* node, const flatbuffers::Table* options) override {
        if (Widget)
            studio::WidgetReader::getInstance()->applyOptions(node, options);
        else
            studio::NodeReader::getInstance()->applyOptions(node, options);
    }
    Node* createNodeFromOptions(const flatbuffers::Table* options) override {
        T* node = T::create();
        applyOptions(node, options);
        return node;
    }
    bool verifyOptions(flatbuffers::Verifier& v, const flatbuffers::Table* options) const override {
        return studio::nodeoptions::verify(v, options);
    }
};

// Registers a test reader; the first registration of a name is kept.
template <class Reader>
void registerReader(const std::string& name) {
    ObjectFactory::getInstance()->registerType(ObjectFactory::TypeEntry(name, &Reader::instance));
}

// The registrations the loader tests rely on, whatever emptied the registry
// before: the built-in readers come back with a new loader.
void resetLoaderRegistry();

}  // namespace studiotest
}  // namespace cairn
