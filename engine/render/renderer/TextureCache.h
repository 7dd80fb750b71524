#pragma once
// Shares the textures made from image files, keyed by full path. Loads
// synchronously, or asynchronously on one loader thread that only decodes;
// the textures themselves are made on the main thread by a scheduled
// callback that delivers results in request order. One cache per Director.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"
#include "image/Image.h"
#include "renderer/Texture2D.h"

namespace cairn {

class TextureCache : public Ref {
public:
    // The Director's cache.
    static TextureCache* getInstance();

    static void setETC1AlphaFileSuffix(const std::string& suffix);
    static std::string getETC1AlphaFileSuffix();

    TextureCache();
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    virtual std::string getDescription() const;

    // Owned by the cache, not autoreleased. Null when the file cannot be
    // found, decoded or uploaded.
    Texture2D* addImage(const std::string& path);
    // Cached under `key` exactly as passed.
    Texture2D* addImage(Image* image, const std::string& key);

    // The callback runs on the main thread, with null when the file cannot
    // be found, decoded or uploaded.
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                       const std::string& callbackKey);
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    bool reloadTexture(const std::string& fileName);
    void removeAllTextures();
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void renameTextureWithKey(const std::string& srcName, const std::string& dstName);
    std::string getTextureFilePath(Texture2D* texture) const;
    std::string getCachedTextureInfo() const;

    // Ends the loader thread and waits for it.
    void waitForQuit();

    // The main-thread side of asynchronous loading, run every frame while
    // requests are outstanding.
    void addImageAsyncCallBack(float dt);

    struct AsyncStruct {
        AsyncStruct(const std::string& fn, const std::function<void(Texture2D*)>& cb, const std::string& key)
            : filename(fn), callback(cb), callbackKey(key) {}
        std::string filename;
        std::function<void(Texture2D*)> callback;
        std::string callbackKey;
        Image image;
        Image imageAlpha;
        Texture2D::PixelFormat pixelFormat = Texture2D::PixelFormat::AUTO;
        bool loadSuccess = false;
    };

private:
    void loadImage();
    std::unordered_map<std::string, Texture2D*>::const_iterator findByKey(const std::string& key) const;
    void parseNinePatch(Texture2D* texture, Image* image, const std::string& path);

    std::thread* _loadingThread = nullptr;
    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace cairn
