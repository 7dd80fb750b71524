/*
 * Each texture is held in one map under a string key, with one reference owned by the cache, and
 * callers get borrowed pointers. A synchronous load decodes and uploads within the call. An
 * asynchronous load enters a request in a list of outstanding ones and in the queue to the loader
 * thread, which decodes it and passes it on through a second queue; a scheduled callback then
 * makes the texture, runs the caller's callback and frees the request. The two mutexes guard the
 * two hand-over queues. The loader thread never touches the map, the outstanding list or the
 * request count, so these have no lock.
 */
#include "renderer/TextureCache.h"

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "core/Scheduler.h"
#include "files/FileUtils.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/RenderHost.h"

namespace cairn {

namespace texture_cache {

// Read by the loader thread without a lock: changed only while no
// asynchronous request is pending.
std::string g_etc1AlphaFileSuffix = "@alpha";

}  // namespace texture_cache

TextureCache* TextureCache::getInstance() {
    RenderHost* host = RenderHost::get();
    return host ? host->getTextureCache() : nullptr;
}

// The suffix goes after the whole file name, extension included: with "@alpha", "hero.pkm" is
// paired with "hero.pkm@alpha". An empty suffix turns the lookup off.
void TextureCache::setETC1AlphaFileSuffix(const std::string& suffix) { texture_cache::g_etc1AlphaFileSuffix = suffix; }

std::string TextureCache::getETC1AlphaFileSuffix() { return texture_cache::g_etc1AlphaFileSuffix; }

TextureCache::TextureCache() { _textures.max_load_factor(1.0f); }

TextureCache::~TextureCache() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
    // A thread still running here would outlive the cache it reads from; it
    // is stopped rather than left to crash.
    if (_loadingThread && _loadingThread->joinable()) waitForQuit();
    // Destroying a std::thread that is still joinable ends the program, so the join has to come
    // before this.
    delete _loadingThread;
    // This list holds the undelivered requests whichever hand-over queue they are in, so freeing
    // through it alone frees each one once. Their callbacks are not run.
    for (AsyncStruct* request : _asyncStructQueue) delete request;
}

std::string TextureCache::getDescription() const {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "<TextureCache | Number of textures = %d>",
                  static_cast<int>(_textures.size()));
    return buffer;
}

// The key is tried as given first, which finds images added under a name of the caller's choice,
// and then as the full path it resolves to, which finds textures loaded from files. A literal
// match therefore wins.
std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findByKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return it;
}

// Reads the insets from the decoded pixels, so it has to run before the image is released. Other
// file names are left alone.
void TextureCache::parseNinePatch(Texture2D* texture, Image* image, const std::string& path) {
    if (!NinePatchImageParser::isNinePatchImage(path)) return;
    NinePatchImageParser parser(
        image, Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())), false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

// The lookup is by resolved path, so two spellings that resolve to the same file share one
// texture. A failed load adds no entry, and the next call tries the file again.
Texture2D* TextureCache::addImage(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullpath = files->fullPathForFilename(path);
    if (fullpath.empty()) return nullptr;
    auto it = _textures.find(fullpath);
    if (it != _textures.end()) return it->second;

    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    if (!image->initWithImageFile(fullpath)) {
        image->release();
        return nullptr;
    }

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        CC_SAFE_RELEASE(texture);
        image->release();
        return nullptr;
    }
    // The reference that came with new becomes the cache's own, with no extra retain; the release
    // on removal balances it.
    _textures.emplace(fullpath, texture);

    const std::string& suffix = texture_cache::g_etc1AlphaFileSuffix;
    // ETC1 data has no alpha channel, so alpha comes from a second file. It is optional: if it is
    // absent or fails to load, the colour texture stays cached and is still returned.
    if (image->getFileType() == Image::Format::ETC && !suffix.empty()) {
        const std::string alphaPath = path + suffix;
        if (files->isFileExist(alphaPath)) {
            Image alphaImage;
            if (alphaImage.initWithImageFile(alphaPath)) {
                auto* alphaTexture = new (std::nothrow) Texture2D();
                if (alphaTexture && alphaTexture->initWithImage(&alphaImage)) texture->setAlphaTexture(alphaTexture);
                CC_SAFE_RELEASE(alphaTexture);
            }
        }
    }

    parseNinePatch(texture, image, path);
    image->release();
    return texture;
}

// The key is not resolved to a path. An existing entry wins and the image is then ignored, so new
// pixels under a used key need the old entry removed first. The caller keeps its own reference to
// the image.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        CC_SAFE_RELEASE(texture);
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

// --- asynchronous loading ------------------------------------------------------------

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    // The path as passed doubles as the callback key, so unbindImageAsync must be given the same
    // spelling, not the full path.
    addImageAsync(path, callback, path);
}

// The callback runs before this returns when the texture is cached or the file does not exist, and
// from a later scheduled call otherwise, so callers must cope with both. Two requests for one
// uncached file are both decoded; the second then finds the first one's texture on delivery.
void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                 const std::string& callbackKey) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullpath = files->fullPathForFilename(path);
    auto it = _textures.find(fullpath);
    if (it != _textures.end()) {
        if (callback) callback(it->second);
        return;
    }
    if (fullpath.empty() || !files->isFileExist(fullpath)) {
        if (callback) callback(nullptr);
        return;
    }

    if (!_loadingThread) {
        // Written before the thread exists, because the thread reads it as soon as it starts.
        _needQuit = false;
        _loadingThread = new (std::nothrow) std::thread(&TextureCache::loadImage, this);
        if (!_loadingThread) {
            log("TextureCache: cannot start the loader thread for %s", fullpath.c_str());
            if (callback) callback(nullptr);
            return;
        }
    }

    // The first outstanding request registers the per-frame callback. Three requests in a row take
    // the count from 0 to 3 but schedule once.
    if (_asyncRefCount == 0) {
        if (Scheduler* scheduler = RenderHost::get() ? RenderHost::get()->getScheduler() : nullptr)
            scheduler->schedule(CC_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(fullpath, callback, callbackKey);
    // Taken now, so a later change of the default format does not affect requests already made.
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    // Entered here before the loader can see the request. The delivery side drops the front of
    // this list without comparing, which works because a single loader thread keeps the order.
    _asyncStructQueue.push_back(request);

    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

// This does not cancel the load: the file is still decoded and its texture cached, but nobody is
// told. It clears the callback of every outstanding request with this key.
void TextureCache::unbindImageAsync(const std::string& callbackKey) {
    for (AsyncStruct* request : _asyncStructQueue)
        if (request->callbackKey == callbackKey) request->callback = nullptr;
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* request : _asyncStructQueue) request->callback = nullptr;
}

// Between the two queues a request's images and loadSuccess belong to this thread alone; the
// mutexes make its results visible to the main thread.
void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate covers both spurious wake-ups and a notify sent before the wait began.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            // Tested before the queue is read, so quitting leaves waiting requests undecoded
            // instead of working them off.
            if (_needQuit) return;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // Decoding runs without a lock, so new requests can be queued meanwhile. A failed one is
        // passed on too, since its callback still has to be told.
        request->loadSuccess = request->image.initWithFullPath(request->filename);
        const std::string& suffix = texture_cache::g_etc1AlphaFileSuffix;
        if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC && !suffix.empty()) {
            const std::string alphaPath = request->filename + suffix;
            if (FileUtils::getInstance()->isFileExist(alphaPath)) request->imageAlpha.initWithFullPath(alphaPath);
        }

        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    std::unique_lock<std::mutex> lock(_responseMutex);
    while (!_responseQueue.empty()) {
        AsyncStruct* request = _responseQueue.front();
        _responseQueue.pop_front();
        // Both queues hold the requests in the same order.
        _asyncStructQueue.pop_front();
        // Released during upload and user code so the loader is not held up; results it adds
        // meanwhile are picked up by this same loop.
        lock.unlock();

        Texture2D* result = nullptr;
        auto it = _textures.find(request->filename);
        // A synchronous load or an earlier request may have cached the file since this one was
        // queued. That texture is used and the fresh decode is dropped.
        if (it != _textures.end()) {
            result = it->second;
        } else if (request->loadSuccess) {
            auto* texture = new (std::nothrow) Texture2D();
            // A texture that could not be uploaded is neither cached nor
            // handed out: the caller sees the same null as for a bad file.
            if (texture && texture->initWithImage(&request->image, request->pixelFormat)) {
                parseNinePatch(texture, &request->image, request->filename);
                _textures.emplace(request->filename, texture);
                // Count 1 is the cache's, and this raises it to 2 until the autorelease pool
                // drains. The texture thus outlives the callback even if the callback removes it
                // from the cache.
                texture->retain();
                texture->autorelease();
                if (request->imageAlpha.getFileType() == Image::Format::ETC) {
                    auto* alphaTexture = new (std::nothrow) Texture2D();
                    if (alphaTexture && alphaTexture->initWithImage(&request->imageAlpha, request->pixelFormat))
                        texture->setAlphaTexture(alphaTexture);
                    CC_SAFE_RELEASE(alphaTexture);
                }
                result = texture;
            } else {
                CC_SAFE_RELEASE(texture);
            }
        }

        if (request->callback) request->callback(result);
        delete request;
        // Counted down after the callback, so a request made inside it sees a nonzero count: 1
        // becomes 2, then 1 again, and the schedule stays registered.
        --_asyncRefCount;
        lock.lock();
    }
    lock.unlock();

    if (_asyncRefCount == 0) {
        if (Scheduler* scheduler = RenderHost::get() ? RenderHost::get()->getScheduler() : nullptr)
            scheduler->unschedule(CC_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
    }
}

void TextureCache::waitForQuit() {
    {
        // Setting the flag under the mutex keeps the loader from testing it, missing the notify
        // and then sleeping for good.
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    // Waits for a decode in progress to finish. After a join the thread is no longer joinable, so
    // a second call returns at once.
    if (_loadingThread && _loadingThread->joinable()) _loadingThread->join();
}

// --- lookup and removal ----------------------------------------------------------------

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = findByKey(key);
    return it == _textures.end() ? nullptr : it->second;
}

bool TextureCache::reloadTexture(const std::string& fileName) {
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullpath.empty()) return false;
    auto it = _textures.find(fullpath);
    if (it == _textures.end()) return addImage(fullpath) != nullptr;

    // The existing texture object is filled again, so those who hold its pointer get the new
    // pixels.
    auto* image = new (std::nothrow) Image();
    if (!image) return false;
    bool ok = false;
    if (image->initWithImageFile(fullpath)) ok = it->second->initWithImage(image);
    image->release();
    return ok;
}

// Textures retained elsewhere live on outside the cache; loading such a file again makes a second
// texture.
void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // One reference means the cache is the sole holder. A texture still waiting in an
        // autorelease pool counts 2 and is kept.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // The map is keyed by name, so finding a pointer takes a linear scan.
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = findByKey(key);
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName) {
    auto it = findByKey(srcName);
    if (it == _textures.end()) return;
    const std::string dstPath = FileUtils::getInstance()->fullPathForFilename(dstName);
    Texture2D* texture = it->second;

    auto* image = new (std::nothrow) Image();
    if (!image) return;
    // More than a change of key: the destination file is loaded into the same texture object. If
    // that fails, the entry stays under its old key.
    if (image->initWithImageFile(dstName) && texture->initWithImage(image)) {
        // Erased before the insert, so a destination equal to the old key finds its place free.
        _textures.erase(it);
        // The destination key keeps the texture it already had; the renamed
        // one then has no entry, so the cache gives up its reference.
        if (!_textures.emplace(dstPath, texture).second) texture->release();
    }
    image->release();
}

// Returns the key, which for an image added by name need not be a path.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures)
        if (entry.second == texture) return entry.first;
    return "";
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string report;
    char buffer[4096];
    uint32_t totalBytes = 0;
    long count = 0;
    for (const auto& entry : _textures) {
        Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        const auto w = static_cast<uint32_t>(texture->getPixelsWide());
        const auto h = static_cast<uint32_t>(texture->getPixelsHigh());
        // 1024 x 1024 at 32 bpp is 33554432 bits, and dividing by 8192 gives 4096 KB. A 16 x 16
        // texture at 16 bpp prints 0 KB, yet its 512 bytes count in the total.
        const uint32_t bits = w * h * bpp;
        totalBytes += bits / 8;
        ++count;
        std::snprintf(buffer, sizeof(buffer), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()), static_cast<unsigned long>(w),
                      static_cast<unsigned long>(h), static_cast<long>(bpp), static_cast<unsigned long>(bits / 8192));
        report += buffer;
    }
    std::snprintf(buffer, sizeof(buffer), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n", count,
                  static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    report += buffer;
    return report;
}

}  // namespace cairn
