/*
 * Captures the screen to a file, searches nodes by name, makes sprites from base64 text and hashes
 * files. A capture runs in stages: captureScreen() waits for the after-draw event, the listener
 * renders one custom command, the command's function reads the pixels back, and a pool task writes
 * the file before the callback reports. Two globals guard the stages: g_captureListener is set
 * while a capture waits for the frame to end, g_captureInProgress from the read-back until the
 * report.
 */
#include "scene2d/SceneUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/DataMD5.h"
#include "base/Log.h"
#include "base/MathBase.h"
#include "base/base64.h"
#include "core/AsyncTaskPool.h"
#include "core/EventListenerCustom.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Node.h"
#include "scene2d/SceneHost.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace utils {

// ------------------------------------------------------------ capture

namespace ccutils_detail {

// Built on first use and kept for the process: the Renderer holds the
// command only while it renders it.
CustomCommand& captureCommand() {
    static CustomCommand command;
    return command;
}
EventListenerCustom* g_captureListener = nullptr;
bool g_captureInProgress = false;

}  // namespace ccutils_detail

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename) {
    // A request made while another still waits for the frame's end is dropped without calling its
    // callback; onCaptureScreen() in contrast reports false when it is busy.
    if (ccutils_detail::g_captureListener) return;
    CustomCommand& command = ccutils_detail::captureCommand();
    command.init(3.4028235e38f);
    // Captured by value, because the command runs after this call has returned.
    command.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };
    EventDispatcher* dispatcher = SceneHost::get()->getEventDispatcher();
    ccutils_detail::g_captureListener = dispatcher->addCustomEventListener(kDirectorEventAfterDraw, [](EventCustom*) {
        SceneHost* host = SceneHost::get();
        // Removing the listener destroys this function object once the
        // dispatch is over; nothing below touches its captures.
        host->getEventDispatcher()->removeEventListener(ccutils_detail::g_captureListener);
        ccutils_detail::g_captureListener = nullptr;
        Renderer* renderer = host->getRenderer();
        // The event comes after the frame has been drawn, so the command needs a render of its
        // own.
        renderer->addCommand(&ccutils_detail::captureCommand());
        renderer->render();
    });
}

void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename) {
    if (ccutils_detail::g_captureInProgress) {
        // Here the callback gets the name as it was asked for, not the full path.
        if (afterCaptured) afterCaptured(false, filename);
        return;
    }
    ccutils_detail::g_captureInProgress = true;

    const Size frame = SceneHost::get()->getFrameSize();
    const int width = saturatingInt(frame.width);
    const int height = saturatingInt(frame.height);
    Image* image = nullptr;
    // A script may have set any frame size: no frame buffer is larger than
    // the GL's biggest viewport, so neither is what can be read back.
    GLint maxDims[2] = {0, 0};
    gl::getLimit(GL_MAX_VIEWPORT_DIMS, maxDims);
    if (width > maxDims[0] || height > maxDims[1]) {
        log("captureScreen: the frame (%d x %d) is larger than any frame buffer (%d x %d)", width, height, maxDims[0],
            maxDims[1]);
    } else if (width > 0 && height > 0) {
        // Four bytes per RGBA pixel, computed in size_t: 32768 x 32768 pixels need 4294967296
        // bytes, more than a 32-bit int holds.
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
        // Rows must be packed tightly to fit the buffer. With an alignment of 8 left by other
        // code, a row of 3 pixels (12 bytes) would take 16 and the read would run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL rows run bottom-up; image files top-down.
        std::vector<unsigned char> flipped(pixels.size());
        // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        for (int row = 0; row < height; ++row)
            std::memcpy(&flipped[static_cast<size_t>(height - 1 - row) * rowBytes],
                        &pixels[static_cast<size_t>(row) * rowBytes], rowBytes);
        image = new (std::nothrow) Image();
        if (image && !image->initWithRawData(flipped.data(), static_cast<int64_t>(flipped.size()), width, height, 8)) {
            image->release();
            image = nullptr;
        }
    }
    // Reached by an oversized frame, an empty one and a failed image alike. The callback gets an
    // empty path, and the flag is cleared because no task will follow to do it.
    if (!image) {
        log("captureScreen: no image of the frame (%d x %d)", width, height);
        if (afterCaptured) afterCaptured(false, "");
        ccutils_detail::g_captureInProgress = false;
        return;
    }

    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string outputFile =
        fileUtils->isAbsolutePath(filename) ? filename : fileUtils->getWritablePath() + filename;
    // Written by the worker and read by the report, which the task pool
    // runs after the task has returned.
    auto saved = std::make_shared<bool>(false);
    // The arguments are the report, its parameter and then the work. The image's reference passes
    // to the work, which releases it after saving; the report passes on the result with the full
    // path and only then allows the next capture.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [afterCaptured, outputFile, saved](void*) {
            if (afterCaptured) afterCaptured(*saved, outputFile);
            ccutils_detail::g_captureInProgress = false;
        },
        nullptr,
        [image, outputFile, saved] {
            *saved = image->saveToFile(outputFile, true);
            image->release();
        });
}

// ------------------------------------------------------- child search

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* child) {
        found.push_back(child);
        return false;
    });
    return found;
}

// The root itself is not tested. Direct children are checked before any deeper node, then each
// child's whole subtree in turn: a match deep under the first child wins over a direct child of
// the second.
Node* findChild(Node* levelRoot, const std::string& name) {
    if (levelRoot == nullptr || name.empty()) return nullptr;
    if (Node* child = levelRoot->getChildByName(name)) return child;
    for (Node* child : levelRoot->getChildren())
        if (Node* found = findChild(child, name)) return found;
    return nullptr;
}

// ------------------------------------------------------ base64 sprites

namespace ccutils_detail {
// The image the text encodes, or null (logged) when the text or the image
// data does not decode.
Image* imageFromBase64(const char* base64String) {
    // Null text is the one failure that is not logged.
    if (!base64String) return nullptr;
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64String),
                                    static_cast<unsigned int>(std::strlen(base64String)), &decoded);
    Image* image = nullptr;
    if (decoded && length > 0) {
        image = new (std::nothrow) Image();
        if (image && !image->initWithImageData(decoded, length)) {
            image->release();
            image = nullptr;
        }
    }
    // The decoder's buffer is freed on success and failure alike; free accepts null.
    std::free(decoded);
    if (!image) log("createSpriteFromBase64: the text is not an encoded image");
    return image;
}
}  // namespace ccutils_detail

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key) {
    TextureCache* cache = SceneHost::get()->getTextureCache();
    if (!cache || !key) return nullptr;
    Texture2D* texture = cache->getTextureForKey(key);
    // The text is decoded only when the key is not cached. On a hit it is not looked at, so a
    // known key gives its texture even with null or different text.
    if (!texture) {
        Image* image = ccutils_detail::imageFromBase64(base64String);
        if (!image) return nullptr;
        texture = cache->addImage(image, key);
        // Drops the reference from decoding, whether or not the cache made a texture.
        image->release();
        if (!texture) return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

Sprite* createSpriteFromBase64(const char* base64String) {
    Image* image = ccutils_detail::imageFromBase64(base64String);
    if (!image) return nullptr;
    // Not entered in the cache: every call decodes the text again and makes a texture of its own.
    auto* texture = new (std::nothrow) Texture2D();
    Sprite* sprite = nullptr;
    if (texture && texture->initWithImage(image)) {
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
    }
    image->release();
    // Gives up the creating reference; after a failed init this destroys the texture, and the
    // result is null.
    CC_SAFE_RELEASE(texture);
    return sprite;
}

// ----------------------------------------------------------------- MD5

std::string getFileMD5Hash(const std::string& filename) {
    // The whole file is held in memory while it is hashed.
    const Data data = FileUtils::getInstance()->getDataFromFile(filename);
    return getDataMD5Hash(data);
}

}  // namespace utils
}  // namespace cairn
