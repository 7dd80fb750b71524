#pragma once
// The skeleton model as a document tree, shared by both skeleton readers:
// the JSON reader parses text into it, the binary reader decodes its own
// encoding into the same tree, so one set of checks builds the data.
#include <rapidjson/document.h>

#include <string>

#include "Spine.h"

// Null on failure, with `error` set and a log line.
spSkeletonData* spReadSkeletonDocument(const rapidjson::Value& root, spAttachmentLoader* loader, float scale,
                                       std::string& error);
