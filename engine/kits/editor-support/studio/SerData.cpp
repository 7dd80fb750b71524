#include "editor-support/studio/SerData.h"

#include <cstdlib>

#include "base/ccUtils.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"

namespace studio {

int compactCount(const stExpCompactNode& node) {
    if (node.objectIndex < 0 && node.attributeIndex >= 0) return 0;
    return node.getChildCount();
}

const char* compactChildValue(CompactLoader* loader, const stExpCompactNode* node, int idx) {
    if (!loader || !node || idx < 0 || idx >= compactCount(*node)) return nullptr;
    return node->getChildren(loader)[idx].getValue(loader);
}

namespace serdata {

bool readJsonRecord(const rapidjson::Value& v, ComRecord& out) {
    auto* dict = JsonDictHelper::getInstance();
    const char* cls = dict->getStringValue(v, "classname");
    if (!cls) return false;
    out.json = true;
    out.className = cls;
    const char* name = dict->getStringValue(v, "name");
    out.comName = name ? name : cls;
    out.loop = dict->getIntValue(v, "loop", 0);
    if (const char* sel = dict->getStringValue(v, "selectedactionname")) {
        out.hasSelectedAction = true;
        out.selectedAction = sel;
    }
    const rapidjson::Value& fileData = dict->getSubValue(v, "fileData");
    if (!fileData.IsObject()) return false;
    out.hasFileData = true;
    if (const char* file = dict->getStringValue(fileData, "path")) {
        out.hasFile = true;
        out.file = file;
    }
    if (const char* plist = dict->getStringValue(fileData, "plistFile")) {
        out.hasPlist = true;
        out.plist = plist;
    }
    out.resourceType = dict->getIntValue(fileData, "resourceType", -1);
    return true;
}

bool readCompactRecord(CompactLoader* loader, stExpCompactNode* node, int fileDataChild, ComRecord& out) {
    const char* cls = compactChildValue(loader, node, 1);
    if (!cls) return false;
    out.className = cls;
    const char* name = compactChildValue(loader, node, 2);
    out.comName = name && *name ? name : cls;
    if (const char* loop = compactChildValue(loader, node, 5)) out.loop = cairn::utils::atoi(loop);
    if (const char* sel = compactChildValue(loader, node, 6)) {
        out.hasSelectedAction = *sel != '\0';
        out.selectedAction = sel;
    }
    if (fileDataChild >= compactCount(*node)) return false;
    stExpCompactNode* fileData = &node->getChildren(loader)[fileDataChild];
    if (compactCount(*fileData) == 0) return false;
    out.hasFileData = true;
    if (const char* file = compactChildValue(loader, fileData, 0)) {
        out.hasFile = true;
        out.file = file;
    }
    if (const char* plist = compactChildValue(loader, fileData, 1)) {
        out.hasPlist = *plist != '\0';
        out.plist = plist;
    }
    if (const char* type = compactChildValue(loader, fileData, 2)) out.resourceType = cairn::utils::atoi(type);
    return true;
}

}  // namespace serdata

bool readComRecord(const SerData* data, int fileDataChild, ComRecord& out) {
    if (!data) return false;
    if (data->_rData) return serdata::readJsonRecord(*data->_rData, out);
    if (data->_cocoNode && data->_cocoLoader)
        return serdata::readCompactRecord(data->_cocoLoader, data->_cocoNode, fileDataChild, out);
    return false;
}

}  // namespace studio
