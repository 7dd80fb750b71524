#include "editor-support/studio/loaders/ActionTimelineCache.h"

#include <flatbuffers/flatbuffers.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "files/FileUtils.h"

namespace studio {
namespace timeline {

namespace timeline_cache {

ActionTimelineCache* g_instance = nullptr;

// The action part nests a few tables deep; the whole buffer (node tree
// included) is verified, so the limits are those of the scene loader.
constexpr unsigned kVerifierDepth = 160;
constexpr unsigned kVerifierTables = 1000000;

// A table takes at least four bytes of the buffer, and the verification
// visits each once; twice as many visits mean tables shared by reference
// (one timeline or frame named many times), each visit a frame built: a
// small file could ask for a million of them.
unsigned verifierTables(size_t size) { return static_cast<unsigned>(std::min<size_t>(kVerifierTables, size / 2 + 64)); }

std::string suffixOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(dot + 1);
}

// Tween types outside the known curves ease as sine in-out; stored as one
// such type so the value stays a valid enumerator.
cairn::tweenfunc::TweenType tweenTypeOf(int type) {
    if ((type >= cairn::tweenfunc::CustomEasing && type <= cairn::tweenfunc::BounceEaseInOut) ||
        type == cairn::tweenfunc::TweenEasingMax)
        return static_cast<cairn::tweenfunc::TweenType>(type);
    return static_cast<cairn::tweenfunc::TweenType>(cairn::tweenfunc::BounceEaseInOut + 1);
}

template <class Table>
void readCommon(Frame* frame, const Table* table) {
    frame->setFrameIndex(static_cast<unsigned int>(table->frameIndex()));
    frame->setTween(table->tween());
}

void readEasing(Frame* frame, const cairn::CSBEasingDataTable* easing) {
    if (!easing) return;
    frame->setTweenType(tweenTypeOf(easing->type()));
    if (const auto* points = easing->points()) {
        std::vector<float> params;
        params.reserve(points->size() * 2);
        for (const cairn::CSBVec2* p : *points) {
            params.push_back(p->x());
            params.push_back(p->y());
        }
        frame->setEasingParams(params);
    }
}

std::string textureNameOf(const cairn::CSBResourceData* file) {
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    const std::string path = file->path() ? file->path()->str() : std::string();
    const std::string plist = file->plistFile() ? file->plistFile()->str() : std::string();
    switch (file->resourceType()) {
        case 0:
            return files->isFileExist(path) ? files->fullPathForFilename(path) : std::string();
        case 1:
            return files->isFileExist(plist) ? path : std::string();
        default:
            return std::string();
    }
}

// One frame of a listed property from its frame table; null (with `why`
// set) when the table lacks what the property needs.
Frame* frameOf(const std::string& property, const cairn::CSBFrameTable* table, std::string& why) {
    auto need = [&why, &property](const void* part, const char* what) {
        if (!part) why = "a \"" + property + "\" frame has no " + what;
        return part != nullptr;
    };
    if (property == "VisibleForFrame") {
        const auto* t = table->boolFrame();
        if (!need(t, "bool frame")) return nullptr;
        VisibleFrame* f = VisibleFrame::create();
        readCommon(f, t);
        f->setVisible(t->value());
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "Position") {
        const auto* t = table->pointFrame();
        if (!need(t, "point frame") || !need(t->position(), "position")) return nullptr;
        PositionFrame* f = PositionFrame::create();
        readCommon(f, t);
        f->setPosition(cairn::Vec2(t->position()->x(), t->position()->y()));
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
        const auto* t = table->scaleFrame();
        if (!need(t, "scale frame") || !need(t->scale(), "scale")) return nullptr;
        const float x = t->scale()->x(), y = t->scale()->y();
        Frame* f = nullptr;
        if (property == "Scale") {
            ScaleFrame* s = ScaleFrame::create();
            s->setScaleX(x);
            s->setScaleY(y);
            f = s;
        } else if (property == "RotationSkew") {
            RotationSkewFrame* s = RotationSkewFrame::create();
            s->setSkewX(x);
            s->setSkewY(y);
            f = s;
        } else {
            AnchorPointFrame* a = AnchorPointFrame::create();
            a->setAnchorPoint(cairn::Vec2(x, y));
            f = a;
        }
        readCommon(f, t);
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "CColor") {
        const auto* t = table->colorFrame();
        if (!need(t, "colour frame") || !need(t->color(), "colour")) return nullptr;
        ColorFrame* f = ColorFrame::create();
        readCommon(f, t);
        f->setColor(cairn::Color3B(t->color()->r(), t->color()->g(), t->color()->b()));
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "FrameEvent") {
        const auto* t = table->eventFrame();
        if (!need(t, "event frame")) return nullptr;
        EventFrame* f = EventFrame::create();
        readCommon(f, t);
        if (t->value() && t->value()->size() > 0) f->setEvent(t->value()->str());
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "FileData") {
        const auto* t = table->textureFrame();
        if (!need(t, "texture frame") || !need(t->textureFile(), "texture file")) return nullptr;
        TextureFrame* f = TextureFrame::create();
        readCommon(f, t);
        f->setTextureName(textureNameOf(t->textureFile()));
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "Alpha" || property == "ZOrder") {
        const auto* t = table->intFrame();
        if (!need(t, "int frame")) return nullptr;
        if (property == "Alpha") {
            AlphaFrame* f = AlphaFrame::create();
            readCommon(f, t);
            f->setAlpha(static_cast<uint8_t>(t->value()));
            return f;
        }
        ZOrderFrame* f = ZOrderFrame::create();
        readCommon(f, t);
        f->setZOrder(t->value());
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "ActionValue") {
        const auto* t = table->innerActionFrame();
        if (!need(t, "inner action frame")) return nullptr;
        InnerActionFrame* f = InnerActionFrame::create();
        readCommon(f, t);
        f->setInnerActionType(t->innerActionType());
        f->setSingleFrameIndex(t->singleFrameIndex());
        f->setEnterWithName(true);
        f->setAnimationName(t->currentAniamtionName() ? t->currentAniamtionName()->str() : std::string());
        readEasing(f, t->easingData());
        return f;
    }
    if (property == "BlendFunc") {
        const auto* t = table->blendFrame();
        if (!need(t, "blend frame")) return nullptr;
        BlendFuncFrame* f = BlendFuncFrame::create();
        readCommon(f, t);
        if (const cairn::CSBBlendFunc* blend = t->blendFunc())
            f->setBlendFunc(
                cairn::BlendFunc{static_cast<unsigned int>(blend->src()), static_cast<unsigned int>(blend->dst())});
        return f;
    }
    return nullptr;
}

bool isListedProperty(const std::string& p) {
    static const char* const kProperties[] = {"VisibleForFrame", "Position",   "Scale",       "RotationSkew",
                                              "CColor",          "FrameEvent", "FileData",    "Alpha",
                                              "AnchorPoint",     "ZOrder",     "ActionValue", "BlendFunc"};
    for (const char* name : kProperties)
        if (p == name) return true;
    return false;
}

}  // namespace timeline_cache

ActionTimelineCache* ActionTimelineCache::getInstance() {
    if (!timeline_cache::g_instance) timeline_cache::g_instance = new ActionTimelineCache();
    return timeline_cache::g_instance;
}

void ActionTimelineCache::destroyInstance() {
    delete timeline_cache::g_instance;
    timeline_cache::g_instance = nullptr;
}

void ActionTimelineCache::purge() { _animationActions.clear(); }

void ActionTimelineCache::removeAction(const std::string& fileName) { _animationActions.erase(fileName); }

ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName) {
    const std::string suffix = timeline_cache::suffixOf(fileName);
    if (suffix == "csb") return createActionWithFlatBuffersFile(fileName);
    if (suffix == "json" || suffix == "ExportJson") return createActionFromJson(fileName);
    return nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string& fileName) {
    ActionTimeline* action = loadAnimationActionWithFlatBuffersFile(fileName);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName) {
    if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    const cairn::Data data = path.empty() ? cairn::Data() : files->getDataFromFile(path);
    ActionTimeline* action =
        buildAction(data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()), fileName);
    if (action) _animationActions.insert(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::createActionFromBuffer(const cairn::Data& data, const std::string& fileName) {
    ActionTimeline* action = loadActionFromBuffer(data, fileName);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadActionFromBuffer(const cairn::Data& data, const std::string& fileName) {
    if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
    ActionTimeline* action =
        buildAction(data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()), fileName);
    if (action) _animationActions.insert(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::buildActionFromBuffer(const cairn::Data& data) {
    return buildAction(data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()), "a buffer");
}

ActionTimeline* ActionTimelineCache::buildAction(const unsigned char* bytes, size_t size, const std::string& source) {
    if (!bytes || size == 0) {
        cairn::log("ActionTimelineCache: %s cannot be loaded: no data", source.c_str());
        return nullptr;
    }
    flatbuffers::Verifier verifier(bytes, size, timeline_cache::kVerifierDepth, timeline_cache::verifierTables(size));
    if (!verifier.VerifyBuffer<cairn::CSBRootTable>(nullptr)) {
        cairn::log("ActionTimelineCache: %s cannot be loaded: not a scene buffer", source.c_str());
        return nullptr;
    }
    const cairn::CSBRootTable* root = flatbuffers::GetRoot<cairn::CSBRootTable>(bytes);
    std::string why;
    const cairn::CSBNodeActionTable* actionTable = root->action();
    if (!actionTable)
        why = "no action table";
    else if (!actionTable->timeLines())
        why = "no timeline list";
    else if (!root->animationList())
        why = "no animation list";
    else
        for (const cairn::CSBAnimationInfoTable* info : *root->animationList())
            if (!info->name()) {
                why = "an animation has no name";
                break;
            }

    ActionTimeline* action = why.empty() ? ActionTimeline::create() : nullptr;
    if (action) {
        action->setDuration(actionTable->duration());
        action->setTimeSpeed(actionTable->speed());
        for (const cairn::CSBAnimationInfoTable* info : *root->animationList())
            action->addAnimationInfo(AnimationInfo(info->name()->str(), info->startIndex(), info->endIndex()));

        // Stepped in property order, whatever order the file lists them in;
        // equal properties keep file order.
        // The timelines are autoreleased: alive until the pool drains.
        std::multimap<std::string, Timeline*> byProperty;
        for (const cairn::CSBTimelineTable* table : *actionTable->timeLines()) {
            Timeline* timeline = loadTimelineFromBuffer(table, why);
            if (!why.empty()) break;
            if (timeline) byProperty.emplace(table->property()->str(), timeline);
        }
        if (why.empty())
            for (auto& entry : byProperty) action->addTimeline(entry.second);
    }
    if (!why.empty()) {
        cairn::log("ActionTimelineCache: %s cannot be loaded: %s", source.c_str(), why.c_str());
        return nullptr;
    }
    return action;
}

Timeline* ActionTimelineCache::loadTimelineFromBuffer(const cairn::CSBTimelineTable* table, std::string& why) {
    if (!table->property()) {
        why = "a timeline has no property";
        return nullptr;
    }
    const std::string property = table->property()->str();
    if (property.empty()) return nullptr;
    Timeline* timeline = Timeline::create();
    if (!timeline) return nullptr;
    timeline->setActionTag(table->actionTag());
    if (!timeline_cache::isListedProperty(property)) return timeline;
    if (!table->frames()) {
        why = "a \"" + property + "\" timeline has no frame list";
        return nullptr;
    }
    for (const cairn::CSBFrameTable* frameTable : *table->frames()) {
        Frame* frame = timeline_cache::frameOf(property, frameTable, why);
        if (!frame) {
            if (why.empty()) why = "a frame could not be made";
            return nullptr;
        }
        timeline->addFrame(frame);
    }
    return timeline;
}

ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName) {
    ActionTimeline* action = _animationActions.at(fileName);
    if (!action) action = loadAnimationActionWithFile(fileName);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName) {
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    const std::string content = path.empty() ? std::string() : files->getStringFromFile(path);
    return loadAnimationActionWithContent(fileName, content);
}

ActionTimeline* ActionTimelineCache::createActionFromContent(const std::string& fileName, const std::string& content) {
    ActionTimeline* action = _animationActions.at(fileName);
    if (!action) action = loadAnimationActionWithContent(fileName, content);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content) {
    if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
    ActionTimeline* action = ActionTimeline::create();
    if (!action) return nullptr;
    // A text that does not parse (a missing file reads as the empty text) is
    // an empty action, duration 0 and speed 1, cached like any other: callers
    // always get an action to run. Only nesting past the parser's limit is
    // logged, as everywhere.
    cairn::JsonDocument doc;
    const std::string what = "ActionTimelineCache: " + fileName + " cannot be loaded";
    action->setDuration(0);
    action->setTimeSpeed(1.0f);
    if (cairn::parseJson(doc, content, what.c_str(), cairn::JsonSyntaxErrors::quiet)) {
        JsonDictHelper* json = JsonDictHelper::getInstance();
        const rapidjson::Value& actionValue = json->getSubValue(doc, "action");
        action->setDuration(json->getIntValue(actionValue, "duration", 0));
        action->setTimeSpeed(json->getFloatValue(actionValue, "speed", 1.0f));
    }
    // Timelines of the JSON form have no frame readers: none is added.
    _animationActions.insert(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string& fileName) {
    CsdToBinaryConverter* converter = CsdToBinaryConverter::getInstance();
    if (!converter) return nullptr;
    converter->enterSimulatorMode();
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder = converter->createBufferFromCsdFile(fileName);
    if (!builder) return nullptr;
    return buildAction(builder->GetBufferPointer(), builder->GetSize(), fileName);
}

}  // namespace timeline
}  // namespace studio
