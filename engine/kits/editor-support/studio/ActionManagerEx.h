#pragma once
// The animations of the older UI files, by file name (the part after the
// last "/"), played and stopped by animation name.
#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/ActionObject.h"

namespace cairn {
class CallFunc;
}

namespace studio {

class ActionManagerEx : public cairn::Ref {
public:
    static ActionManagerEx* getInstance();
    static void destroyInstance();
    // False once destroyInstance has run and nothing asked for a new one.
    static bool hasInstance();

    ActionObject* getActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName, cairn::CallFunc* func);
    ActionObject* stopActionByName(const char* jsonName, const char* actionName);

    void loadActionsFromJson(const char* file, const rapidjson::Value& dic, cairn::Ref* root, int version = 1600);
    void loadActionsFromCompactLoader(const char* file, cairn::Ref* root, CompactLoader* loader,
                                      stExpCompactNode* node);
    void releaseActions();
    // 0 before any JSON load.
    int getStudioVersionNumber() const { return _studioVersionNumber; }

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override;
    static std::string fileKey(const char* path);
    std::unordered_map<std::string, cairn::Vector<ActionObject*>> _actionDic;
    int _studioVersionNumber = 0;
};

}  // namespace studio
