#pragma once
// The helpers of the utils namespace that reach into the frame, the files
// and the scene graph; the plain ones live in base/ccUtils.h.
#include <functional>
#include <string>
#include <vector>

#include "base/ccUtils.h"

namespace cairn {

class Node;
class Sprite;

namespace utils {

// Captures the frame at the end of the next frame's drawing and writes it
// to `filename` (under the writable path unless absolute): PNG when the
// name contains ".png", JPEG otherwise. The pixels are read inside the
// frame; the file is written on the task pool's I/O worker. The callback
// gets the outcome and the path on the main thread. A request made while another is pending is
// dropped and its callback never called.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);
// The capture itself; runs inside the frame, after the scene was drawn.
void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

// Every node that `node.enumerateChildren` matches with the pattern, in
// the order it finds them.
std::vector<Node*> findChildren(const Node& node, const std::string& name);
// The first node named `name` below `levelRoot`, direct children before
// deeper ones; null for a null root or an empty name.
Node* findChild(Node* levelRoot, const std::string& name);

// A sprite showing the image (PNG, JPEG, ...) that `base64String` encodes;
// null for text or image data that does not decode. The cached form keeps
// the texture in the Director's texture cache under `key`, so each image
// is decoded and uploaded once.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);
// Uncached, sampled nearest-neighbour.
Sprite* createSpriteFromBase64(const char* base64String);

// MD5 of the file's contents as 32 lower-case hexadecimal digits; the
// empty text for an unreadable or empty file.
std::string getFileMD5Hash(const std::string& filename);

}  // namespace utils
}  // namespace cairn
