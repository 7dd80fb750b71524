#include "extension/assets-manager/AssetsManagerEx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "core/AsyncTaskPool.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/Scheduler.h"
#include "extension/assets-manager/ZipUnpacker.h"
#include "network/Downloader.h"
#include "files/FileUtils.h"
#include "scene2d/SceneUtils.h"
#include "base/MathBase.h"

namespace cairn {
namespace extension {
namespace assetsmanagerex_cpp {

constexpr float kSaveInterval = 0.1f;
constexpr const char* kVerifyFailed = "Asset file verification failed after downloaded";

bool sameDigest(const std::string& computed, const std::string& expected) {
    if (computed.empty() || computed.size() != expected.size()) return false;
    for (size_t i = 0; i < computed.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(computed[i])) !=
            std::tolower(static_cast<unsigned char>(expected[i]))) {
            return false;
        }
    }
    return true;
}

// What the unpacking task hands back to the engine thread.
struct UnpackRecord {
    AssetsManagerEx* manager;
    std::string assetId;
    std::string zipPath;
    bool succeeded = false;
};

}  // namespace assetsmanagerex_cpp

using namespace assetsmanagerex_cpp;
using Code = EventAssetsManagerEx::EventCode;

const std::string AssetsManagerEx::VERSION_ID = "@version";
const std::string AssetsManagerEx::MANIFEST_ID = "@manifest";
const std::string AssetsManagerEx::FINISHED_MARKER = "update.finished";

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath) {
    auto* manager = new (std::nothrow) AssetsManagerEx(manifestUrl, storagePath);
    if (manager) manager->autorelease();
    return manager;
}

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _eventName(assetsManagerEventName(this)),
      _eventDispatcher(Director::getInstance()->getEventDispatcher()),
      _fileUtils(FileUtils::getInstance()),
      _manifestUrl(manifestUrl) {
    network::DownloaderHints hints;
    hints.countOfMaxProcessingTasks = static_cast<uint32_t>(_maxConcurrentTask);
    hints.timeoutInSeconds = 45;
    hints.tempFileNameSuffix = ".tmp";
    _downloader = std::make_shared<network::Downloader>(hints);
    _downloader->onTaskError = [this](const network::DownloadTask& task, int code, int internal,
                                      const std::string& text) { onDownloadError(task, code, internal, text); };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t received,
                                         int64_t expected) {
        onDownloadProgress(static_cast<double>(expected), static_cast<double>(received), task.requestURL,
                           task.identifier);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask& task) {
        onDownloadSuccess(task.requestURL, task.storagePath, task.identifier);
    };
    setStoragePath(storagePath);
    _tempVersionPath = _tempStoragePath + "version.manifest";
    _cacheManifestPath = _storagePath + "project.manifest";
    _tempManifestPath = _tempStoragePath + "project.manifest.temp";
    // A merge cut short must end before the cached manifest is read, or
    // the old manifest would be paired with half-new files.
    if (_fileUtils->isFileExist(_tempStoragePath + FINISHED_MARKER)) completeInterruptedMerge();
    createManifests();
}

AssetsManagerEx::~AssetsManagerEx() {
    _downloader.reset();
    Director::getInstance()->getScheduler()->unschedule(CC_SCHEDULE_SELECTOR(AssetsManagerEx::saveTempManifestTick),
                                                        this);
    if (_tempManifestDirty) writeTempManifest();
    if (_tempManifest && _tempManifest != _localManifest && _tempManifest != _remoteManifest) {
        _tempManifest->release();
    }
    if (_localManifest) _localManifest->release();
    if (_remoteManifest) _remoteManifest->release();
}

std::string AssetsManagerEx::directoryOf(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(0, at);
}

void AssetsManagerEx::setStoragePath(const std::string& path) {
    _storagePath = path;
    if (!_storagePath.empty() && _storagePath.back() != '/') _storagePath += '/';
    _fileUtils->createDirectory(_storagePath);
    _tempStoragePath = _storagePath;
    if (!_tempStoragePath.empty()) _tempStoragePath.insert(_tempStoragePath.size() - 1, "_temp");
    _fileUtils->createDirectory(_tempStoragePath);
}

void AssetsManagerEx::completeInterruptedMerge() {
    log("AssetsManagerEx: completing the update left unmerged in %s", _tempStoragePath.c_str());
    mergeTempFolder();
    // Downloads land in it.
    _fileUtils->createDirectory(_tempStoragePath);
}

void AssetsManagerEx::createManifests() {
    _inited = true;
    _localManifest = new (std::nothrow) Manifest();
    if (_localManifest) chooseLocalManifest();
    _tempManifest = new (std::nothrow) Manifest();
    if (_tempManifest) {
        _tempManifest->parseManifestFile(_tempManifestPath);
        if (_fileUtils->isFileExist(_tempManifestPath) && !_tempManifest->isLoaded()) {
            _fileUtils->removeDirectory(_tempStoragePath);
            _tempManifest->release();
            _tempManifest = nullptr;
        }
    }
    _remoteManifest = new (std::nothrow) Manifest();
    if (!_localManifest || !_remoteManifest) {
        _inited = false;
        if (_localManifest) _localManifest->release();
        if (_tempManifest) _tempManifest->release();
        if (_remoteManifest) _remoteManifest->release();
        _localManifest = _tempManifest = _remoteManifest = nullptr;
    }
}

void AssetsManagerEx::chooseLocalManifest() {
    Manifest* cached = nullptr;
    if (_fileUtils->isFileExist(_cacheManifestPath)) {
        cached = new (std::nothrow) Manifest();
        if (cached) {
            cached->parseManifestFile(_cacheManifestPath);
            if (!cached->isLoaded()) {
                _fileUtils->removeFile(_cacheManifestPath);
                cached->release();
                cached = nullptr;
            }
        }
    }
    const std::vector<std::string> saved = _fileUtils->getSearchPaths();
    if (cached) {
        std::vector<std::string> trimmed = saved;
        for (const std::string& p : cached->getSearchPaths()) {
            auto it = std::find(trimmed.begin(), trimmed.end(), p);
            if (it != trimmed.end()) trimmed.erase(it);
        }
        _fileUtils->setSearchPaths(trimmed);
    }
    _localManifest->parseManifestFile(_manifestUrl);
    if (cached) _fileUtils->setSearchPaths(saved);

    if (_localManifest->isLoaded()) {
        if (cached) {
            if (_localManifest->compareVersions(cached, _versionCompareHandle)) {
                // The application carries content at least as new as the
                // update: the old download must not shadow it.
                _fileUtils->removeDirectory(_storagePath);
                _fileUtils->createDirectory(_storagePath);
                cached->release();
            } else {
                _localManifest->release();
                _localManifest = cached;
            }
        }
        _localManifest->applySearchPaths();
    } else {
        if (cached) cached->release();
        sendEvent(Code::LOCAL_MANIFEST_MISSING);
    }
}

void AssetsManagerEx::sendEvent(Code code, const std::string& assetId, const std::string& message, int errorCode,
                                int internalErrorCode) {
    switch (code) {
        case Code::NEWER_VERSION:
            if (_request == Request::CHECK) _request = Request::NONE;
            break;
        case Code::PROGRESS:
        case Code::FILE_DONE:
            break;
        default:
            _request = Request::NONE;
            break;
    }
    EventAssetsManagerEx event(_eventName, this, code, _percent, _percentByFile, _totalToDownload,
                               static_cast<float>(_totalSize), assetId, message, errorCode, internalErrorCode);
    // A listener may release the manager; it lives until the step that sent
    // the event has returned.
    retain();
    _eventDispatcher->dispatchEvent(&event);
    autorelease();
}

void AssetsManagerEx::checkUpdate() {
    if (_request != Request::NONE) return;
    if (!_inited || !_localManifest->isLoaded()) {
        sendEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    _request = Request::CHECK;
    switch (_state) {
        case State::INITIAL:
        case State::VERSION_PENDING:
            fetchVersionFile();
            break;
        case State::NEEDS_UPDATE:
        case State::FAILED:
            sendEvent(Code::NEWER_VERSION);
            break;
        case State::CURRENT:
            sendEvent(Code::VERSION_CURRENT);
            break;
        default:
            break;
    }
}

void AssetsManagerEx::update() {
    if (_request != Request::NONE) return;
    if (!_inited || !_localManifest->isLoaded()) {
        sendEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    _request = Request::UPDATE;
    switch (_state) {
        case State::INITIAL:
            _state = State::VERSION_PENDING;
            fetchVersionFile();
            break;
        case State::VERSION_PENDING:
            fetchVersionFile();
            break;
        case State::VERSION_READY:
            onVersionFileReady();
            break;
        case State::MANIFEST_PENDING:
            fetchManifestFile();
            break;
        case State::MANIFEST_READY:
            onManifestFileReady();
            break;
        case State::NEEDS_UPDATE:
        case State::FAILED:
            if (_remoteManifest && _remoteManifest->isLoaded()) {
                // A failed batch resumes from its record; left in FAILED the
                // batch would never start and the request never clear.
                _state = State::NEEDS_UPDATE;
                beginUpdate();
            } else {
                _state = State::MANIFEST_PENDING;
                fetchManifestFile();
            }
            break;
        case State::DOWNLOADING_FILES:
        case State::UNPACKING:
        case State::CURRENT:
            _request = Request::NONE;
            break;
        default:
            break;
    }
}

void AssetsManagerEx::fetchVersionFile() {
    if (_state != State::INITIAL && _state != State::VERSION_PENDING) return;
    _state = State::VERSION_DOWNLOADING;
    _downloader->createDownloadFileTask(_versionPath + "/version.manifest", _tempVersionPath, VERSION_ID);
}

void AssetsManagerEx::fetchManifestFile() {
    if (_state != State::MANIFEST_PENDING) return;
    _state = State::MANIFEST_DOWNLOADING;
    _downloader->createDownloadFileTask(_versionPath + "/project.manifest", _tempManifestPath, MANIFEST_ID);
}

void AssetsManagerEx::onDownloadSuccess(const std::string&, const std::string& storagePath,
                                        const std::string& assetId) {
    if (assetId == VERSION_ID) {
        _state = State::VERSION_READY;
        onVersionFileReady();
    } else if (assetId == MANIFEST_ID) {
        _state = State::MANIFEST_READY;
        onManifestFileReady();
    } else {
        onAssetDownloaded(assetId, storagePath);
    }
}

void AssetsManagerEx::onDownloadError(const network::DownloadTask& task, int errorCode, int internalErrorCode,
                                      const std::string& errorText) {
    if (task.identifier == VERSION_ID) {
        // No version file is no error: the manifest decides.
        _state = State::MANIFEST_PENDING;
        fetchManifestFile();
    } else if (task.identifier == MANIFEST_ID) {
        sendEvent(Code::MANIFEST_DOWNLOAD_FAILED, MANIFEST_ID, errorText, errorCode, internalErrorCode);
        _state = State::FAILED;
    } else {
        onUnitFailed(task.identifier, errorText, errorCode, internalErrorCode);
    }
}

void AssetsManagerEx::onDownloadProgress(double total, double downloaded, const std::string&,
                                         const std::string& assetId) {
    if (assetId == VERSION_ID || assetId == MANIFEST_ID) {
        if (total > 0) _percent = static_cast<float>(100 * downloaded / total);
        sendEvent(Code::PROGRESS, assetId);
        return;
    }
    double sum = 0;
    bool found = false;
    for (auto& [id, size] : _downloadedSize) {
        if (id == assetId) {
            size = downloaded;
            found = true;
        }
        sum += size;
    }
    if (!found) {
        if (_tempManifest) {
            _tempManifest->setAssetState(assetId, DOWNLOADING);
            saveTempManifestSoon();
        }
        _downloadedSize.emplace(assetId, downloaded);
        auto unit = _downloadUnits.find(assetId);
        if (unit != _downloadUnits.end() && unit->second.size == 0) {
            _totalSize += total;
            ++_sizeCollected;
            if (_sizeCollected == _totalToDownload) _totalSizeKnown = true;
        }
    }
    if (_totalSizeKnown && _state == State::DOWNLOADING_FILES && _totalSize > 0) {
        const float p = static_cast<float>(100 * sum / _totalSize);
        if (saturatingCast<int>(p) != saturatingCast<int>(_percent)) {
            _percent = p;
            sendEvent(Code::PROGRESS, assetId);
        }
    }
}

void AssetsManagerEx::onVersionFileReady() {
    if (_state != State::VERSION_READY) return;
    _remoteManifest->parseVersionFile(_tempVersionPath);
    if (!_remoteManifest->isVersionLoaded()) {
        _state = State::MANIFEST_PENDING;
        fetchManifestFile();
    } else if (_localManifest->compareVersions(_remoteManifest, _versionCompareHandle)) {
        _state = State::CURRENT;
        _fileUtils->removeDirectory(_tempStoragePath);
        sendEvent(Code::VERSION_CURRENT);
    } else {
        _state = State::NEEDS_UPDATE;
        if (_request == Request::UPDATE) {
            sendEvent(Code::NEWER_VERSION);
            _state = State::MANIFEST_PENDING;
            fetchManifestFile();
        } else {
            sendEvent(Code::NEWER_VERSION);
        }
    }
}

void AssetsManagerEx::onManifestFileReady() {
    if (_state != State::MANIFEST_READY) return;
    _remoteManifest->parseManifestFile(_tempManifestPath);
    if (!_remoteManifest->isLoaded()) {
        sendEvent(Code::MANIFEST_PARSE_FAILED);
        _state = State::INITIAL;
    } else if (_localManifest->compareVersions(_remoteManifest, _versionCompareHandle)) {
        _state = State::CURRENT;
        _fileUtils->removeDirectory(_tempStoragePath);
        sendEvent(Code::VERSION_CURRENT);
    } else {
        _state = State::NEEDS_UPDATE;
        sendEvent(Code::NEWER_VERSION);
        if (_request == Request::UPDATE) beginUpdate();
    }
}

void AssetsManagerEx::mergeTempFolder() {
    const std::string recordPath = _tempStoragePath + "project.manifest";
    if (_fileUtils->isFileExist(_tempManifestPath)) _fileUtils->renameFile(_tempManifestPath, recordPath);
    if (_fileUtils->isDirectoryExist(_tempStoragePath)) {
        std::vector<std::string> entries;
        _fileUtils->listFilesRecursively(_tempStoragePath, &entries);
        const std::string marker = _tempStoragePath + FINISHED_MARKER;
        for (const std::string& entry : entries) {
            if (entry == marker || entry == recordPath) continue;
            const std::string target = _storagePath + entry.substr(_tempStoragePath.size());
            if (!entry.empty() && entry.back() == '/') {
                _fileUtils->createDirectory(target);
            } else {
                if (_fileUtils->isFileExist(target)) _fileUtils->removeFile(target);
                _fileUtils->renameFile(entry, target);
            }
        }
        // The manifest goes last: until it is in place the old one names
        // the content, and the marker lets the next start finish the move.
        if (_fileUtils->isFileExist(recordPath)) _fileUtils->renameFile(recordPath, _cacheManifestPath);
        _fileUtils->removeDirectory(_tempStoragePath);
    }
}

void AssetsManagerEx::finishUpdate() {
    writeTempManifest();
    const std::string marker = _tempStoragePath + FINISHED_MARKER;
    if (!os::writeFileAtomically(marker, "1", 1, 0644)) {
        log("AssetsManagerEx: cannot write %s; merging without it", marker.c_str());
    }
    mergeTempFolder();
    if (_tempManifest == _localManifest) _tempManifest = nullptr;
    _localManifest->release();
    _localManifest = _remoteManifest;
    _localManifest->setRootPath(_storagePath);
    _remoteManifest = nullptr;
    _localManifest->applySearchPaths();
    _state = State::CURRENT;
    sendEvent(Code::FINISHED);
}

void AssetsManagerEx::writeTempManifest() {
    _tempManifestDirty = false;
    if (_tempManifest) _tempManifest->writeToFile(_tempManifestPath);
}

void AssetsManagerEx::saveTempManifestSoon() {
    // One write a frame: rewriting the whole record per finished asset is
    // quadratic in the batch. A crash before the write loses only the
    // frame's states, and those files are found present with their digest.
    _tempManifestDirty = true;
    if (_saveScheduled) return;
    _saveScheduled = true;
    Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(AssetsManagerEx::saveTempManifestTick), this,
                                                      0, 0, 0, false);
}

void AssetsManagerEx::saveTempManifestTick(float) {
    _saveScheduled = false;
    if (_tempManifestDirty) writeTempManifest();
}

const ManifestAsset* AssetsManagerEx::remoteAsset(const std::string& assetId) const {
    if (!_remoteManifest) return nullptr;
    const auto& assets = _remoteManifest->getAssetEntries();
    auto it = assets.find(assetId);
    return it == assets.end() ? nullptr : &it->second;
}

// ---- the batch ----

void AssetsManagerEx::beginUpdate() {
    if (_state != State::NEEDS_UPDATE) return;
    _state = State::DOWNLOADING_FILES;
    _failedUnits.clear();
    _downloadUnits.clear();
    _downloadedSize.clear();
    _totalToDownload = _totalWaitToDownload = 0;
    _nextSavePoint = 0;
    _totalSize = 0;
    _sizeCollected = 0;
    _percent = _percentByFile = 0;
    _totalSizeKnown = false;

    if (_tempManifest && _tempManifest->isLoaded() && _tempManifest->sameVersion(_remoteManifest)) {
        writeTempManifest();
        _tempManifest->collectResumeUnits(_downloadUnits, _versionPath);
        _totalToDownload = _totalWaitToDownload = static_cast<int>(_downloadUnits.size());
        queueAllUnits();
        sendEvent(Code::PROGRESS, "",
                  StringUtils::format("Resuming from previous unfinished update, %d files remains to be finished.",
                                      _totalToDownload));
        return;
    }

    if (_tempManifest) {
        // Keep the version file just fetched across the wipe of the folder.
        auto* scratch = new (std::nothrow) Manifest();
        if (scratch) scratch->parseVersionFile(_tempVersionPath);
        _fileUtils->removeDirectory(_tempStoragePath);
        if (_tempManifest != _localManifest && _tempManifest != _remoteManifest) _tempManifest->release();
        _fileUtils->createDirectory(_tempStoragePath);
        _remoteManifest->writeToFile(_tempManifestPath);
        if (scratch) {
            scratch->writeToFile(_tempVersionPath);
            scratch->release();
        }
    }
    _tempManifest = _remoteManifest;

    const auto diff = _localManifest->diffAssets(_remoteManifest);
    if (diff.empty()) {
        finishUpdate();
        return;
    }
    writeTempManifest();
    for (const auto& [key, entry] : diff) {
        if (entry.kind == ASSET_REMOVED) continue;
        AssetDownloadUnit unit;
        unit.url = _versionPath + "/" + entry.asset.path;
        unit.storagePath = _tempStoragePath + entry.asset.path;
        unit.assetId = key;
        unit.size = entry.asset.size;
        unit.md5 = entry.asset.md5;
        _downloadUnits.emplace(key, unit);
        _tempManifest->setAssetState(key, NOT_STARTED);
    }
    _totalToDownload = _totalWaitToDownload = static_cast<int>(_downloadUnits.size());
    queueAllUnits();
    sendEvent(Code::PROGRESS, "",
              StringUtils::format("Start to update %d files from remote package.", _totalToDownload));
}

void AssetsManagerEx::queueAllUnits() {
    _queue.clear();
    for (const auto& [key, unit] : _downloadUnits) {
        if (unit.size > 0) {
            _totalSize += unit.size;
            ++_sizeCollected;
        }
        _queue.push_back(key);
    }
    if (_sizeCollected == _totalToDownload) _totalSizeKnown = true;
    startQueuedDownloads();
}

void AssetsManagerEx::startQueuedDownloads() {
    if (_totalWaitToDownload == 0) {
        onAllUnitsDone();
        return;
    }
    std::vector<std::pair<std::string, std::string>> present;
    while (_currConcurrentTask < _maxConcurrentTask && !_queue.empty()) {
        const std::string key = _queue.back();
        _queue.pop_back();
        ++_currConcurrentTask;
        const AssetDownloadUnit& unit = _downloadUnits[key];
        if (_fileUtils->isFileExist(unit.storagePath)) {
            if (sameDigest(utils::getFileMD5Hash(unit.storagePath), unit.md5)) {
                const ManifestAsset* asset = remoteAsset(key);
                if (asset && asset->compressed) {
                    decompressDownloadedZip(key, unit.storagePath);
                } else {
                    // Finished below, once no loop walks the queue.
                    present.emplace_back(key, unit.storagePath);
                }
                continue;
            }
            _fileUtils->removeFile(unit.storagePath);
        }
        _fileUtils->createDirectory(directoryOf(unit.storagePath));
        _downloader->createDownloadFileTask(unit.url, unit.storagePath, unit.assetId);
        if (_tempManifest) _tempManifest->setAssetState(key, DOWNLOADING);
    }
    if (_percentByFile / 100 > _nextSavePoint) {
        saveTempManifestSoon();
        _nextSavePoint += kSaveInterval;
    }
    if (!present.empty()) {
        for (const auto& [key, path] : present) onUnitDone(key, path, false);
        startQueuedDownloads();
    }
}

void AssetsManagerEx::onAssetDownloaded(const std::string& assetId, const std::string& storagePath) {
    const ManifestAsset* asset = remoteAsset(assetId);
    auto unit = _downloadUnits.find(assetId);
    const std::string& expected = unit != _downloadUnits.end() ? unit->second.md5 : asset ? asset->md5 : "";
    // Downloaded content runs as the game's code and data: nothing passes
    // that does not match the digest its manifest names.
    if (!sameDigest(utils::getFileMD5Hash(storagePath), expected)) {
        log("AssetsManagerEx: %s does not match its digest", storagePath.c_str());
        _fileUtils->removeFile(storagePath);
        onUnitFailed(assetId, kVerifyFailed, 0, 0);
        return;
    }
    if (asset && _verifyCallback && !_verifyCallback(storagePath, *asset)) {
        onUnitFailed(assetId, kVerifyFailed, 0, 0);
        return;
    }
    if (asset && asset->compressed) {
        decompressDownloadedZip(assetId, storagePath);
        return;
    }
    onUnitDone(assetId, storagePath);
}

void AssetsManagerEx::decompressDownloadedZip(const std::string& assetId, const std::string& zipPath) {
    auto* record = new UnpackRecord{this, assetId, zipPath, false};
    // The completion comes back after the scripts may have let the manager
    // go; it stays alive until then.
    retain();
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_OTHER,
        [](void* param) {
            auto* r = static_cast<UnpackRecord*>(param);
            AssetsManagerEx* manager = r->manager;
            if (r->succeeded) {
                manager->onUnitDone(r->assetId, r->zipPath);
            } else {
                std::remove(r->zipPath.c_str());
                manager->onUnitFailed(r->assetId, "Unable to decompress file " + r->zipPath, 0, 0);
            }
            delete r;
            manager->release();
        },
        record,
        [record] {
            const size_t at = record->zipPath.find_last_of("/\\");
            record->succeeded =
                at != std::string::npos && unpackZipSafely(record->zipPath, record->zipPath.substr(0, at + 1));
            std::remove(record->zipPath.c_str());
        });
}

void AssetsManagerEx::onUnitDone(const std::string& assetId, const std::string&, bool startNext) {
    if (_tempManifest) {
        _tempManifest->setAssetState(assetId, DOWNLOADED);
        saveTempManifestSoon();
    }
    _failedUnits.erase(assetId);
    if (_downloadUnits.count(assetId)) {
        --_totalWaitToDownload;
        _percentByFile =
            100.0f * static_cast<float>(_totalToDownload - _totalWaitToDownload) / static_cast<float>(_totalToDownload);
        sendEvent(Code::PROGRESS);
    }
    sendEvent(Code::FILE_DONE, assetId);
    _currConcurrentTask = std::max(0, _currConcurrentTask - 1);
    if (startNext) startQueuedDownloads();
}

void AssetsManagerEx::onUnitFailed(const std::string& assetId, const std::string& message, int errorCode,
                                   int internalErrorCode) {
    auto unit = _downloadUnits.find(assetId);
    if (unit != _downloadUnits.end()) {
        --_totalWaitToDownload;
        _failedUnits.emplace(assetId, unit->second);
    }
    sendEvent(Code::FILE_FAILED, assetId, message, errorCode, internalErrorCode);
    if (_tempManifest) _tempManifest->setAssetState(assetId, NOT_STARTED);
    _currConcurrentTask = std::max(0, _currConcurrentTask - 1);
    startQueuedDownloads();
}

void AssetsManagerEx::onAllUnitsDone() {
    // A unit refused inside the create call can end the batch from a
    // nested start; the outer one must not end it again.
    if (_state != State::DOWNLOADING_FILES) return;
    if (!_failedUnits.empty()) {
        writeTempManifest();
        _state = State::FAILED;
        sendEvent(Code::FAILED_WITH_ERRORS);
        return;
    }
    finishUpdate();
}

void AssetsManagerEx::downloadFailedAssets() {
    const AssetDownloadUnits units = _failedUnits;
    retryUnits(units);
}

void AssetsManagerEx::retryUnits(const AssetDownloadUnits& units) {
    if (!_inited) {
        sendEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    if (_state == State::DOWNLOADING_FILES || !_localManifest->isLoaded() || !_remoteManifest ||
        !_remoteManifest->isLoaded()) {
        return;
    }
    _state = State::DOWNLOADING_FILES;
    _downloadUnits.clear();
    _downloadedSize.clear();
    _totalSize = 0;
    _percent = _percentByFile = 0;
    _nextSavePoint = 0;
    _sizeCollected = 0;
    _totalSizeKnown = false;
    _totalToDownload = _totalWaitToDownload = static_cast<int>(units.size());
    if (units.empty()) {
        onAllUnitsDone();
        return;
    }
    _downloadUnits = units;
    queueAllUnits();
}

}  // namespace extension
}  // namespace cairn
