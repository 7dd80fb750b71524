#pragma once
// What every studio reader class shares: its one instance, made on first
// use and handed out by the object factory, and the check of an options
// table as the reader's own table type.
#include <flatbuffers/flatbuffers.h>

#include <new>

#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/csb_generated.h"

namespace cairn {
class Node;
}

namespace studio {

// Readers keep their constructors protected and name this their friend.
struct ReaderMaker {
    template <typename Reader>
    static Reader* make() {
        return new (std::nothrow) Reader();
    }
};

// `Self` is the reader, `Options` the table type of its options, `Bases`
// what it derives from: cairn::Ref and NodeReaderProtocol for a reader of
// its own, or the reader it extends.
template <typename Self, typename Options, typename... Bases>
class ReaderBase : public Bases... {
public:
    // Null only when memory ran out; the instance lives as long as the
    // program, since the factory and the loaders keep handing it out.
    static Self* getInstance() {
        static Self* instance = nullptr;
        if (!instance) instance = ReaderMaker::make<Self>();
        return instance;
    }
    static cairn::Ref* createInstance() { return getInstance(); }

    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override {
        return verifier.VerifyTable(optionsOf(options));
    }

protected:
    ReaderBase() = default;
    ~ReaderBase() override = default;

    // The tree stores every options table as an empty one.
    static const Options* optionsOf(const flatbuffers::Table* table) { return reinterpret_cast<const Options*>(table); }

    // How every applyOptions starts: the table as the reader's options and
    // the node as the kind the reader applies them to. Null, and nothing is
    // applied, without a table or for a node of another kind.
    template <typename Target>
    static const Options* optionsFor(const flatbuffers::Table* table, cairn::Node* node, Target** target) {
        *target = dynamic_cast<Target*>(node);
        return *target && table ? optionsOf(table) : nullptr;
    }
    static const Options* optionsFor(const flatbuffers::Table* table, cairn::Node* node) {
        return node && table ? optionsOf(table) : nullptr;
    }
};

}  // namespace studio
