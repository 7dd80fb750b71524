#include "editor-support/studio/readers/ArmatureNodeReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"

namespace armaturenodereader {

// Textures and plists named inside an armature file are found beside it, so
// its folder becomes a search path; a folder already searched is not added
// again, or every load would lengthen every later lookup.
void addFolderOnce(cairn::FileUtils* files, const std::string& folder) {
    std::string entry = folder;
    if (entry.empty() || entry.back() != '/') entry += '/';
    std::string stored = entry;
    if (!files->isAbsolutePath(folder)) stored = files->getDefaultResourceRootPath() + entry;
    const std::vector<std::string>& paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), stored) != paths.end()) return;
    files->addSearchPath(folder, false);
}

}  // namespace armaturenodereader

std::string ArmatureNodeReader::armatureName(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.find_last_of('.');
    const size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    return path.substr(start, end - start);
}

flatbuffers::Offset<flatbuffers::Table> ArmatureNodeReader::buildOptionsFromCsd(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    auto nodeOptions = studio::nodeoptions::buildFromCsd(objectData, builder, false);
    bool isLoop = false, isAutoPlay = false;
    std::string animationName;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string key = a->Name();
        if (key == "IsLoop")
            isLoop = studio::readerresources::isTrue(a->Value());
        else if (key == "IsAutoPlay")
            isAutoPlay = studio::readerresources::isTrue(a->Value());
        else if (key == "CurrentAnimationName")
            animationName = a->Value();
    }
    std::string path;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("FileData"); child;
         child = child->NextSiblingElement("FileData"))
        if (const char* value = child->Attribute("Path")) path = value;
    auto pathOffset = builder->CreateString(path);
    cairn::CSBArmatureFileTableBuilder file(*builder);
    file.add_path(pathOffset);
    auto fileOffset = file.Finish();
    auto nameOffset = builder->CreateString(animationName);
    cairn::CSBArmatureNodeOptionsTableBuilder table(*builder);
    table.add_currentAnimationName(nameOffset);
    table.add_fileData(fileOffset);
    table.add_nodeOptions(nodeOptions);
    if (!isAutoPlay) table.add_isAutoPlay(false);
    if (!isLoop) table.add_isLoop(false);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void ArmatureNodeReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    studio::Armature* armature = nullptr;
    const auto* options = optionsFor(table, node, &armature);
    if (!options) return;
    const std::string path = options->fileData() ? studio::readerresources::text(options->fileData()->path()) : "";
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) return;
    const std::string fullPath = files->fullPathForFilename(path);
    const size_t slash = fullPath.find_last_of('/');
    armaturenodereader::addFolderOnce(files, slash == std::string::npos ? fullPath : fullPath.substr(0, slash));
    if (studio::ArmatureDataManager* manager = studio::ArmatureDataManager::getInstance())
        manager->addArmatureFileInfo(fullPath);
    armature->init(armatureName(path));
    studio::ArmatureAnimation* animation = armature->getAnimation();
    if (!animation) return;
    const std::string animationName = studio::readerresources::text(options->currentAnimationName());
    if (options->isAutoPlay()) {
        animation->play(animationName, -1, options->isLoop() ? 1 : 0);
    } else {
        animation->play(animationName, -1, -1);
        animation->gotoAndPause(0);
    }
}

cairn::Node* ArmatureNodeReader::createNodeFromOptions(const flatbuffers::Table* table) {
    studio::Armature* armature = studio::Armature::create();
    if (!armature) return nullptr;
    applyOptions(armature, table);
    if (table)
        if (studio::NodeReader* base = studio::NodeReader::getInstance())
            base->applyOptions(armature, reinterpret_cast<const flatbuffers::Table*>(optionsOf(table)->nodeOptions()));
    return armature;
}

CAIRN_REGISTER_STUDIO_TYPE(ArmatureNodeReader, "ArmatureNodeReader");
