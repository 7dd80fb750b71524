// Builder documents (.ccbi): read from a file of the scratch folder, so
// that sub-documents the input names (itself included) resolve beside it.
#include <string>

#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "scene2d/Node.h"

CAIRN_FUZZ_TARGET(ccbi) {
    cairn::fuzz::setUpEngine();
    cairn::fuzz::writeScratchFile("fuzz.ccbi", data, size);
    auto* reader = new scenebuilder::CCBReader(scenebuilder::NodeLoaderLibrary::getInstance());
    reader->autorelease();
    cairn::Node* root = reader->load("fuzz", nullptr, cairn::Size(480, 320));
    if (root) {
        volatile size_t sink = static_cast<size_t>(root->getChildrenCount()) + reader->getOwnerOutletNames().size();
        (void)sink;
    }
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}
