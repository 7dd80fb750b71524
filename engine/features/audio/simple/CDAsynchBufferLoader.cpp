#include "audio/simple/CDAsynchBufferLoader.h"

#include <AL/alc.h>

#include <new>

#include "audio/AudioContext.h"
#include "audio/simple/CDSoundEngine.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/OperationQueue.h"
#include "platform/RunLoop.h"

namespace cairn {

CDBufferLoadRequest* CDBufferLoadRequest::create(int soundId, const std::string& filePath) {
    auto* request = new (std::nothrow) CDBufferLoadRequest;
    if (request && request->init(soundId, filePath)) {
        request->autorelease();
        return request;
    }
    delete request;
    return nullptr;
}

bool CDBufferLoadRequest::init(int soundId, const std::string& filePath) {
    _soundId = soundId;
    _filePath = filePath;
    return true;
}

CDAsynchBufferLoader::CDAsynchBufferLoader() = default;

CDAsynchBufferLoader::~CDAsynchBufferLoader() {
    // The worker has finished `main` (it handed this release over), so
    // the join below only waits for it to leave the queue.
    _queue.reset();
    CC_SAFE_RELEASE(_soundEngine);
    CC_SAFE_RELEASE(_scheduler);
}

bool CDAsynchBufferLoader::init(const Vector<CDBufferLoadRequest*>& loadRequests, CDSoundEngine* theSoundEngine) {
    if (!theSoundEngine) return false;
    _loadRequests = loadRequests;
    safeAssign(_soundEngine, theSoundEngine);
    return true;
}

void CDAsynchBufferLoader::main() {
    if (!_soundEngine) return;
    // Bound for the loads, and dropped before the worker goes on, so the
    // engine's teardown can destroy its context.
    experimental::audiocontext::ThreadBinding binding(_soundEngine->openALContext());
    _soundEngine->setAsynchLoadProgress(0.0f);
    const ssize_t total = _loadRequests.size();
    if (total > 0) {
        const float increment = 1.0f / static_cast<float>(total);
        for (CDBufferLoadRequest* request : _loadRequests) {
            _soundEngine->loadBuffer(request->soundId(), request->filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + increment);
        }
    }
    _soundEngine->setAsynchLoadProgress(1.0f);
    // A set-up retried by a load binds the new context here as well.
    experimental::audiocontext::unbindThread();
    os::NoticeCenter::shared().post(kCDN_AsynchLoadComplete);
}

void CDAsynchBufferLoader::start() {
    safeAssign(_scheduler, Director::getInstance()->getScheduler());
    _queue.reset(new os::OperationQueue);
    // The queue holds the reference this loader was made with; the
    // worker gives it back to the main thread when the loads are done.
    Scheduler* scheduler = _scheduler;
    _queue->addOperation([this, scheduler] {
        main();
        scheduler->performFunctionInMainThread([this] { release(); });
    });
}

}  // namespace cairn
