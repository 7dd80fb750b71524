#pragma once
// Brings the game's updatable content up to the newest version a server
// publishes: fetches the version file and the project manifest from the
// version path, downloads the changed assets into a temporary folder
// beside the storage folder (resumable: the temp manifest records each
// asset's state), checks each against its digest, unpacks archives on the
// task pool and merges the folder into storage, where the new manifest's
// search paths make the updated files win. Everything is reported as
// events under the manager's own name (EventListenerAssetsManagerEx).
//
// Engine thread only. An interrupted merge (a finished marker left in the
// temp folder) is completed by the next manager made on the same storage
// before it chooses its manifest.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "extension/assets-manager/EventAssetsManagerEx.h"
#include "extension/assets-manager/Manifest.h"

namespace cairn {

class EventDispatcher;
class FileUtils;

namespace network {
class Downloader;
class DownloadTask;
}  // namespace network

namespace extension {

class AssetsManagerEx : public Ref {
public:
    enum class State : int {
        INITIAL = 0,
        VERSION_PENDING,
        VERSION_DOWNLOADING,
        VERSION_READY,
        MANIFEST_PENDING,
        MANIFEST_DOWNLOADING,
        MANIFEST_READY,
        NEEDS_UPDATE,
        DOWNLOADING_FILES,
        UNPACKING,
        CURRENT,
        FAILED,
    };
    enum class Request : char { NONE = 0, CHECK = 1, UPDATE = 2 };

    static const std::string VERSION_ID;   // "@version"
    static const std::string MANIFEST_ID;  // "@manifest"
    // Left in the temp folder once every asset is in it: the merge may run.
    static const std::string FINISHED_MARKER;

    using VerifyCallback = std::function<bool(const std::string& path, ManifestAsset asset)>;

    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);
    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
    ~AssetsManagerEx() override;

    void checkUpdate();
    void update();
    void downloadFailedAssets();

    int getState() const { return static_cast<int>(_state); }
    const std::string& getStoragePath() const { return _storagePath; }
    const Manifest* getLocalManifest() const { return _localManifest; }
    const Manifest* getRemoteManifest() const { return _remoteManifest; }

    void setVersionPath(const std::string& path) { _versionPath = path; }
    const std::string& getVersionPath() const { return _versionPath; }
    int getMaxConcurrentTask() const { return _maxConcurrentTask; }
    void setMaxConcurrentTask(int max) { _maxConcurrentTask = max; }
    void setVersionCompareHandle(const VersionCompareHandle& handle) { _versionCompareHandle = handle; }
    // An extra check after the digest check; optional.
    void setVerifyCallback(const VerifyCallback& callback) { _verifyCallback = callback; }

    virtual void onDownloadError(const network::DownloadTask& task, int errorCode, int internalErrorCode,
                                 const std::string& errorText);
    virtual void onDownloadProgress(double total, double downloaded, const std::string& url,
                                    const std::string& assetId);
    virtual void onDownloadSuccess(const std::string& url, const std::string& storagePath, const std::string& assetId);

    // The path up to, not including, its last "/" or "\"; the whole path
    // when it has neither.
    static std::string directoryOf(const std::string& path);

private:
    void setStoragePath(const std::string& path);
    void createManifests();
    void chooseLocalManifest();
    void completeInterruptedMerge();
    void sendEvent(EventAssetsManagerEx::EventCode code, const std::string& assetId = "",
                   const std::string& message = "", int errorCode = 0, int internalErrorCode = 0);
    void fetchVersionFile();
    void fetchManifestFile();
    void onVersionFileReady();
    void onManifestFileReady();
    void finishUpdate();
    void mergeTempFolder();

    void beginUpdate();
    void queueAllUnits();
    void startQueuedDownloads();
    void onAssetDownloaded(const std::string& assetId, const std::string& storagePath);
    void onUnitDone(const std::string& assetId, const std::string& path, bool startNext = true);
    void onUnitFailed(const std::string& assetId, const std::string& message, int errorCode, int internalErrorCode);
    void onAllUnitsDone();
    void retryUnits(const AssetDownloadUnits& units);
    void decompressDownloadedZip(const std::string& assetId, const std::string& zipPath);
    void writeTempManifest();
    void saveTempManifestSoon();
    void saveTempManifestTick(float dt);
    const ManifestAsset* remoteAsset(const std::string& assetId) const;

    std::string _eventName;
    // Retained: a script may give the Director another dispatcher.
    RefPtr<EventDispatcher> _eventDispatcher;
    FileUtils* _fileUtils = nullptr;
    State _state = State::INITIAL;
    std::shared_ptr<network::Downloader> _downloader;
    std::string _storagePath;
    std::string _tempStoragePath;
    std::string _tempVersionPath;
    std::string _cacheManifestPath;
    std::string _tempManifestPath;
    std::string _manifestUrl;
    std::string _versionPath;
    Manifest* _localManifest = nullptr;
    Manifest* _tempManifest = nullptr;
    Manifest* _remoteManifest = nullptr;
    Request _request = Request::NONE;
    AssetDownloadUnits _downloadUnits;
    AssetDownloadUnits _failedUnits;
    std::vector<std::string> _queue;
    int _maxConcurrentTask = 32;
    int _currConcurrentTask = 0;
    float _percent = 0;
    float _percentByFile = 0;
    bool _totalSizeKnown = false;
    int _sizeCollected = 0;
    double _totalSize = 0;
    std::unordered_map<std::string, double> _downloadedSize;
    int _totalToDownload = 0;
    int _totalWaitToDownload = 0;
    float _nextSavePoint = 0;
    VersionCompareHandle _versionCompareHandle;
    VerifyCallback _verifyCallback;
    bool _inited = false;
    bool _tempManifestDirty = false;
    bool _saveScheduled = false;
};

}  // namespace extension
}  // namespace cairn
