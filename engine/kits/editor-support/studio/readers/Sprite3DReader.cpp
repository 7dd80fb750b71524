#include "editor-support/studio/readers/Sprite3DReader.h"

#include <tinyxml2.h>

#include <new>
#include <string>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Sprite3D.h"
#include "actions/ActionInterval.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/Node3DReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"

namespace studio {

namespace sprite3dreader {

int lightFlagFromCsd(const char* value) {
    if (!value) return 0;
    for (int n = 0; n <= 12; ++n)
        if (std::string(value) == "LIGHT" + std::to_string(n)) return 1 << n;
    return 0;
}

std::string sprite3dModelPath(const cairn::CSBSprite3DOptionsTable* options) {
    const cairn::CSBResourceData* file = options->fileData();
    return file ? readerresources::text(file->path()) : std::string();
}

}  // namespace sprite3dreader

flatbuffers::Offset<flatbuffers::Table> Sprite3DReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    Node3DReader* node3d = Node3DReader::getInstance();
    if (!node3d) return {};
    auto node3dOptions = node3d->buildOptionsFromCsd(objectData, builder);
    bool runAction = false, flipped = false;
    int lightFlag = 0;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string key = a->Name();
        if (key == "RunAction3D")
            runAction = readerresources::isTrue(a->Value());
        else if (key == "IsFlipped")
            flipped = readerresources::isTrue(a->Value());
        else if (key == "LightFlag")
            lightFlag = sprite3dreader::lightFlagFromCsd(a->Value());
    }
    auto file = Node3DReader::fileDataFromCsd(objectData, builder);
    cairn::CSBSprite3DOptionsTableBuilder table(*builder);
    if (lightFlag != 0) table.add_lightFlag(lightFlag);
    table.add_fileData(file);
    table.add_node3DOption(flatbuffers::Offset<cairn::CSBNode3DOptionsTable>(node3dOptions.o));
    if (flipped) table.add_isFlipped(true);
    if (runAction) table.add_runAction(true);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void Sprite3DReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::Sprite3D* sprite = nullptr;
    const auto* options = optionsFor(table, node, &sprite);
    if (!options) return;
    const std::string path = sprite3dreader::sprite3dModelPath(options);
    if (options->runAction() && !path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)) {
        if (cairn::Animation3D* animation = cairn::Animation3D::create(path, ""))
            if (cairn::Animate3D* animate = cairn::Animate3D::create(animation))
                if (cairn::RepeatForever* loop = cairn::RepeatForever::create(animate)) sprite->runAction(loop);
    }
    const cairn::CSBNode3DOptionsTable* node3dOptions = options->node3DOption();
    const cairn::CSBNodeOptionsTable* nodeOptions = node3dOptions ? node3dOptions->nodeOptions() : nullptr;
    if (const cairn::CSBColor* color = nodeOptions ? nodeOptions->color() : nullptr) {
        if (color->a() != 255) sprite->setOpacity(color->a());
        if (color->r() != 255 || color->g() != 255 || color->b() != 255)
            sprite->setColor(cairn::Color3B(color->r(), color->g(), color->b()));
    }
    if (options->isFlipped()) {
        sprite->setCullFaceEnabled(true);
        sprite->setCullFace(GL_FRONT);
    }
    const int lightFlag = options->lightFlag();
    sprite->setLightMask(lightFlag > 1 ? static_cast<unsigned>(lightFlag) : 1u);
    if (node3dOptions)
        if (Node3DReader* node3d = Node3DReader::getInstance())
            node3d->applyOptions(sprite, reinterpret_cast<const flatbuffers::Table*>(node3dOptions));
}

cairn::Node* Sprite3DReader::createNodeFromOptions(const flatbuffers::Table* table) {
    cairn::Sprite3D* sprite = cairn::Sprite3D::create();
    if (!sprite) return nullptr;
    if (table) {
        const std::string path = sprite3dreader::sprite3dModelPath(optionsOf(table));
        // A model that fails to load leaves the empty sprite with the rest of
        // its options.
        if (!path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)) (void)sprite->initWithFile(path);
    }
    applyOptions(sprite, table);
    return sprite;
}

CAIRN_REGISTER_STUDIO_TYPE(Sprite3DReader, "Sprite3DReader");

}  // namespace studio
