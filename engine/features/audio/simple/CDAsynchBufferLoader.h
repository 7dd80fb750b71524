#pragma once
// Asynchronous buffer loading of the sound engine: the requests (an id and
// a path each) and the operation that loads them one after another on the
// worker thread of an operation queue of its own
// (`platform/OperationQueue.h`).
//
// The loader retains its requests and the engine until it is done; since
// reference counts belong to the main thread, its last release is handed
// back there through the Scheduler's queue of main-thread functions.
#include <memory>
#include <string>

#include "base/Ref.h"
#include "base/Vector.h"

namespace cairn {

class CDSoundEngine;
class Scheduler;
namespace os {
class OperationQueue;
}

class CDBufferLoadRequest : public Ref {
public:
    static CDBufferLoadRequest* create(int soundId, const std::string& filePath);
    bool init(int soundId, const std::string& filePath);       // init:filePath:
    const std::string& filePath() const { return _filePath; }  // filePath
    int soundId() const { return _soundId; }                   // soundId

private:
    std::string _filePath;
    int _soundId = 0;
};

class CDAsynchBufferLoader : public Ref {
public:
    CDAsynchBufferLoader();
    ~CDAsynchBufferLoader() override;                                                            // dealloc
    bool init(const Vector<CDBufferLoadRequest*>& loadRequests, CDSoundEngine* theSoundEngine);  // init:soundEngine:
    // The loads, on the calling thread.
    void main();  // main
    // Main thread: runs `main` on a new queue's worker and gives the last
    // reference back to the main thread afterwards.
    void start();

private:
    Vector<CDBufferLoadRequest*> _loadRequests;
    CDSoundEngine* _soundEngine = nullptr;
    Scheduler* _scheduler = nullptr;
    std::unique_ptr<os::OperationQueue> _queue;
};

}  // namespace cairn
