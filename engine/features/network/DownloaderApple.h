#pragma once
// The Downloader's implementation on our URL session stand-in
// (platform/URLSession.h). DownloaderAppleImpl is the session's delegate:
// it keeps one DownloadTaskWrapper per task, starts at most
// `countOfMaxProcessingTasks` transfers in a burst (the limit counts queue
// entries, which a completion drops, not running transfers), collects data
// tasks' bodies, and puts downloaded files in place by an atomic rename.
//
// Destinations: an absolute storage path is used as it is; any other is
// taken from the Documents folder and refused (-1) when it leads outside.
// Resume data lives at the destination followed by `tempFileNameSuffix`;
// it is written when the downloader is destroyed during a download, used by
// the next file task for the same destination and the same URL, and
// removed once that task has put its file in place.
//
// Engine thread only. After doDestroy nothing is reported.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/Downloader.h"
#include "platform/URLSession.h"

namespace cairn {

class Scheduler;

namespace network {

class DownloaderAppleImpl;

class DownloadTaskApple : public IDownloadTask {
public:
    // Exactly one is set. Dropping them does not cancel the transfer.
    std::shared_ptr<os::URLSessionTask> dataTask;
    std::shared_ptr<os::URLSessionTask> downloadTask;
};

class DownloaderApple : public IDownloaderImpl {
public:
    explicit DownloaderApple(const DownloaderHints& hints);
    ~DownloaderApple() override;
    IDownloadTask* createCoTask(std::shared_ptr<const DownloadTask>& task) override;

private:
    std::shared_ptr<DownloaderAppleImpl> _impl;
};

class DownloadTaskWrapper {
public:
    explicit DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task) : _task(std::move(task)) {
        _dataArray.reserve(8);
    }
    const std::shared_ptr<const DownloadTask>& get() const { return _task; }
    void addData(const std::vector<char>& chunk);
    // Copies whole chunks while they fit; returns the bytes copied.
    int64_t transferDataToBuffer(unsigned char* buffer, int64_t length);
    int64_t bytesReceived() const { return _bytesReceived; }
    int64_t totalBytesReceived() const { return _totalBytesReceived; }

    // A data task whose body passed the bound; it is cancelled.
    bool tooLarge = false;

    // File tasks: where the file goes and where its resume data lives.
    std::string destination;
    std::string resumeDataPath;

private:
    std::shared_ptr<const DownloadTask> _task;
    std::vector<std::vector<char>> _dataArray;
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
};

class DownloaderAppleImpl : public os::URLSessionDelegate {
public:
    DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints);
    ~DownloaderAppleImpl() override;
    // Makes the session; false when it cannot be made.
    bool init(const std::shared_ptr<DownloaderAppleImpl>& self);
    const DownloaderHints& getHints() const { return _hints; }

    std::shared_ptr<os::URLSessionTask> createDataTask(const std::shared_ptr<const DownloadTask>& task);
    // Null when the destination is refused (reported already).
    std::shared_ptr<os::URLSessionTask> createFileTask(const std::shared_ptr<const DownloadTask>& task);
    void doDestroy();

    // The destination of a storage path, or empty when it is refused.
    static std::string destinationFor(const std::string& storagePath);

    void didReceiveData(os::URLSessionTask& task, const std::vector<char>& chunk) override;
    void didWriteData(os::URLSessionTask& task, int64_t bytesWritten, int64_t totalBytesWritten,
                      int64_t totalBytesExpectedToWrite) override;
    void didFinishDownloadingTo(os::URLSessionTask& task, const std::string& location) override;
    void didResumeAtOffset(os::URLSessionTask& task, int64_t fileOffset, int64_t expectedTotalBytes) override;
    void didComplete(os::URLSessionTask& task, const os::URLError* error) override;

private:
    void startOrPark(const std::shared_ptr<os::URLSessionTask>& sessionTask);
    void advanceQueue();
    void reportFinish(const DownloadTask& task, int code, int internal, const std::string& text,
                      std::vector<unsigned char>& data);
    os::URLRequest requestFor(const DownloadTask& task) const;

    DownloaderApple* _outer;
    DownloaderHints _hints;
    // An empty entry stands for a started task, a task for a parked one.
    std::deque<std::shared_ptr<os::URLSessionTask>> _taskQueue;
    std::shared_ptr<os::URLSession> _downloadSession;
    std::map<os::URLSessionTask*, std::unique_ptr<DownloadTaskWrapper>> _taskDict;
    Scheduler* _scheduler = nullptr;  // retained while the session may post
};

}  // namespace network
}  // namespace cairn
