#pragma once
// The older single-package updater: a plain-text version file and one zip
// with the complete update. When the server's version differs from the one
// recorded in the user defaults, the package is downloaded into the storage
// folder and unpacked there on a thread of its own; the storage folder then
// goes in front of the search paths. A node that draws nothing, so scenes
// can own it.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene2d/Node.h"

namespace cairn {

namespace network {
class Downloader;
}

namespace extension {

class AssetsManagerDelegateProtocol;

class AssetsManager : public Node {
public:
    enum class ErrorCode : int {
        FILE_ERROR = 0,
        NETWORK_ERROR = 1,
        ALREADY_CURRENT = 2,
        UNZIP_ERROR = 3,
    };

    using ErrorCallback = std::function<void(int code)>;
    using ProgressCallback = std::function<void(int percent)>;
    using SuccessCallback = std::function<void()>;

    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 ErrorCallback errorCallback, ProgressCallback progressCallback,
                                 SuccessCallback successCallback);

    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    ~AssetsManager() override;

    virtual bool checkUpdate();
    // The node's per-frame update stays reachable beside the package update.
    using Node::update;
    virtual void update();

    std::string getVersion();
    void deleteVersion();

    const char* getPackageUrl() const { return _packageUrl.c_str(); }
    void setPackageUrl(const char* url) { _packageUrl = url ? url : ""; }
    const char* getVersionFileUrl() const { return _versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* url) { _versionFileUrl = url ? url : ""; }
    const char* getStoragePath() const { return _storagePath.c_str(); }
    void setStoragePath(const char* path);

    // Not owned unless `create` made it; the one `create` made goes when
    // another takes its place.
    void setDelegate(AssetsManagerDelegateProtocol* delegate);
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

    void setConnectionTimeout(unsigned int timeout) { _connectionTimeout = timeout; }
    unsigned int getConnectionTimeout() const { return _connectionTimeout; }

    // Unpacks the package on a thread of its own; the result comes back on
    // the engine thread.
    void downloadAndUncompress();

    // The user-default keys, the package URL's hash appended.
    std::string versionKey() const;
    std::string downloadedVersionKey() const;
    // The package file inside the storage folder.
    std::string packagePath() const { return _storagePath + "cairn-update-temp-package.zip"; }

private:
    void onVersionReceived(const std::vector<unsigned char>& data);
    void onUnpacked(bool succeeded);
    void prependStoragePath();

    std::string _storagePath;
    std::string _version;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _downloadedVersion;
    std::unique_ptr<network::Downloader> _downloader;
    unsigned int _connectionTimeout = 0;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
    std::atomic<bool> _isDownloading{false};
    bool _shouldDeleteDelegateWhenExit = false;
};

class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void reportError(AssetsManager::ErrorCode) {}
    virtual void reportProgress(int) {}
    virtual void reportSuccess() {}
};

}  // namespace extension
}  // namespace cairn
