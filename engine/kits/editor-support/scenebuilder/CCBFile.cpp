/*
 * Keeps one counted reference on the embedded root it holds and drops it on replacement or
 * destruction.
 */
#include "editor-support/scenebuilder/CCBFile.h"

#include <new>

namespace scenebuilder {

CCBFile* CCBFile::create() {
    auto* file = new (std::nothrow) CCBFile();
    if (file && file->init()) {
        file->autorelease();
        return file;
    }
    delete file;
    return nullptr;
}

CCBFile::~CCBFile() {
    if (_ccbFileNode) _ccbFileNode->release();
}

void CCBFile::setCCBFileNode(cairn::Node* node) {
    if (node == _ccbFileNode) return;
    // Retained first, since releasing the old node could free the new one.
    if (node) node->retain();
    if (_ccbFileNode) _ccbFileNode->release();
    _ccbFileNode = node;
}

}  // namespace scenebuilder
