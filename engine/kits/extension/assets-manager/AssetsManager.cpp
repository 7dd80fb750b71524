#include "extension/assets-manager/AssetsManager.h"

#include <cstdio>
#include <thread>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "core/UserDefault.h"
#include "extension/assets-manager/ZipUnpacker.h"
#include "network/Downloader.h"
#include "files/FileUtils.h"

namespace cairn {
namespace extension {
namespace assetsmanager_cpp {

const char* const kVersionKey = "current-version-code";
const char* const kDownloadedKey = "downloaded-version-code";

class DelegateProtocolImpl : public AssetsManagerDelegateProtocol {
public:
    DelegateProtocolImpl(AssetsManager::ErrorCallback error, AssetsManager::ProgressCallback progress,
                         AssetsManager::SuccessCallback success)
        : _error(std::move(error)), _progress(std::move(progress)), _success(std::move(success)) {}
    void reportError(AssetsManager::ErrorCode code) override {
        if (_error) _error(static_cast<int>(code));
    }
    void reportProgress(int percent) override {
        if (_progress) _progress(percent);
    }
    void reportSuccess() override {
        if (_success) _success();
    }

private:
    AssetsManager::ErrorCallback _error;
    AssetsManager::ProgressCallback _progress;
    AssetsManager::SuccessCallback _success;
};

std::string keyFor(const char* base, const std::string& url) {
    return StringUtils::format("%s%zd", base, static_cast<ssize_t>(std::hash<std::string>()(url)));
}

}  // namespace assetsmanager_cpp

using namespace assetsmanager_cpp;

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                     ErrorCallback errorCallback, ProgressCallback progressCallback,
                                     SuccessCallback successCallback) {
    auto* manager = new (std::nothrow) AssetsManager(packageUrl, versionFileUrl, storagePath);
    if (!manager) return nullptr;
    auto* delegate = new (std::nothrow)
        DelegateProtocolImpl(std::move(errorCallback), std::move(progressCallback), std::move(successCallback));
    if (!delegate) {
        delete manager;
        return nullptr;
    }
    manager->setDelegate(delegate);
    manager->_shouldDeleteDelegateWhenExit = true;
    manager->autorelease();
    return manager;
}

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _packageUrl(packageUrl ? packageUrl : ""), _versionFileUrl(versionFileUrl ? versionFileUrl : "") {
    declareDrawnRect<AssetsManager>(DrawnRect::NOTHING);
    setStoragePath(storagePath);
    _downloader = std::make_unique<network::Downloader>();
    _downloader->onDataTaskSuccess = [this](const network::DownloadTask&, std::vector<unsigned char>& data) {
        onVersionReceived(data);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask&) { downloadAndUncompress(); };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t received,
                                         int64_t expected) {
        if (FileUtils::getInstance()->getFileExtension(task.requestURL) != ".zip" || !_delegate) return;
        const int64_t percent = expected > 0 ? received * 100 / expected : 0;
        _delegate->reportProgress(static_cast<int>(percent));
    };
    _downloader->onTaskError = [this](const network::DownloadTask&, int code, int, const std::string&) {
        _isDownloading = false;
        if (!_delegate) return;
        _delegate->reportError(code == network::DownloadTask::ERROR_FILE_OP_FAILED ? ErrorCode::FILE_ERROR
                                                                                   : ErrorCode::NETWORK_ERROR);
    };
}

AssetsManager::~AssetsManager() {
    _downloader.reset();
    if (_shouldDeleteDelegateWhenExit) delete _delegate;
}

void AssetsManager::setDelegate(AssetsManagerDelegateProtocol* delegate) {
    if (_shouldDeleteDelegateWhenExit && delegate != _delegate) {
        delete _delegate;
        _shouldDeleteDelegateWhenExit = false;
    }
    _delegate = delegate;
}

void AssetsManager::setStoragePath(const char* path) {
    _storagePath = path ? path : "";
    if (!_storagePath.empty() && _storagePath.back() != '/') _storagePath += '/';
}

std::string AssetsManager::versionKey() const { return keyFor(kVersionKey, _packageUrl); }
std::string AssetsManager::downloadedVersionKey() const { return keyFor(kDownloadedKey, _packageUrl); }

std::string AssetsManager::getVersion() { return UserDefault::getInstance()->getStringForKey(versionKey().c_str()); }

void AssetsManager::deleteVersion() { UserDefault::getInstance()->setStringForKey(versionKey().c_str(), ""); }

bool AssetsManager::checkUpdate() {
    if (_versionFileUrl.empty() || _isDownloading) return false;
    _version.clear();
    _isDownloading = true;
    _downloader->createDownloadDataTask(_versionFileUrl);
    return true;
}

void AssetsManager::update() {}

void AssetsManager::onVersionReceived(const std::vector<unsigned char>& data) {
    _version.append(data.begin(), data.end());
    if (getVersion() == _version) {
        if (_delegate) _delegate->reportError(ErrorCode::ALREADY_CURRENT);
        prependStoragePath();
        _isDownloading = false;
        return;
    }
    if (_versionFileUrl.empty() || _packageUrl.empty() ||
        FileUtils::getInstance()->getFileExtension(_packageUrl) != ".zip") {
        _isDownloading = false;
        return;
    }
    _downloadedVersion = UserDefault::getInstance()->getStringForKey(downloadedVersionKey().c_str());
    if (_downloadedVersion == _version) {
        downloadAndUncompress();
        return;
    }
    _downloader->createDownloadFileTask(_packageUrl, packagePath());
}

void AssetsManager::downloadAndUncompress() {
    // The thread and the result it posts refer to the manager: it stays
    // alive until the result has been handled on the engine thread.
    retain();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::thread([this, scheduler, package = packagePath(), storage = _storagePath] {
        const bool succeeded = !storage.empty() && unpackZipSafely(package, storage);
        scheduler->performFunctionInMainThread([this, succeeded] {
            onUnpacked(succeeded);
            release();
        });
    }).detach();
}

void AssetsManager::onUnpacked(bool succeeded) {
    _isDownloading = false;
    UserDefault* defaults = UserDefault::getInstance();
    if (!succeeded) {
        log("AssetsManager: the package of %s did not unpack", _packageUrl.c_str());
        defaults->setStringForKey(downloadedVersionKey().c_str(), "");
        defaults->flush();
        if (_delegate) _delegate->reportError(ErrorCode::UNZIP_ERROR);
        return;
    }
    defaults->setStringForKey(versionKey().c_str(), _version);
    defaults->setStringForKey(downloadedVersionKey().c_str(), "");
    defaults->flush();
    prependStoragePath();
    std::remove(packagePath().c_str());
    if (_delegate) _delegate->reportSuccess();
}

void AssetsManager::prependStoragePath() {
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), _storagePath);
    files->setSearchPaths(paths);
}

}  // namespace extension
}  // namespace cairn
