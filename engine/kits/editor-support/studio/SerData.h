#pragma once
// The record a studio component reads itself from: one component entry of
// a scene file, either a JSON object or a node of the compact binary tree
// together with the loader that owns it.
#include <rapidjson/document.h>

#include <string>

namespace studio {

class CompactLoader;
struct stExpCompactNode;

struct SerData {
    const rapidjson::Value* _rData = nullptr;
    stExpCompactNode* _cocoNode = nullptr;
    CompactLoader* _cocoLoader = nullptr;
};

// The fields every component record shares, read from either form.
// fileDataChild is the binary child holding the file data (4 for render
// and audio records, 3 for attribute records).
struct ComRecord {
    std::string className;
    std::string comName;  // the class name when the record names none
    bool hasFileData = false;
    bool hasFile = false, hasPlist = false;
    std::string file, plist;
    int resourceType = -1;
    int loop = 0;
    bool hasSelectedAction = false;
    std::string selectedAction;
    bool json = false;
};

// False for a null record, a record without a class name or without file
// data; the rest is left to the component.
bool readComRecord(const SerData* data, int fileDataChild, ComRecord& out);

// A node's child count; 0 for an array item of a simple type, whose count
// byte holds its type and which has no children to walk.
int compactCount(const stExpCompactNode& node);

// The value of child idx of a binary node, null when the node has fewer
// children.
const char* compactChildValue(CompactLoader* loader, const stExpCompactNode* node, int idx);

}  // namespace studio
