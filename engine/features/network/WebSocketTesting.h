#pragma once
// Hooks of the WebSocket worker for tests and benchmarks.
#include <cstddef>
#include <cstdint>

namespace cairn {
namespace network {
class WebSocket;

namespace testing {

// The largest message the worker assembles (WebSocket::kDefaultMaxMessageSize
// unless a test chose another).
void setMaxMessageSize(size_t bytes);
size_t maxMessageSize();

// Workers started from now on fail to create their library context.
void setContextCreationFails(bool fails);

// While held, workers leave connection requests queued, so that a test can
// act before a connection begins.
void holdWorker(bool held);

// Worker threads started since the process began, and whether one runs now.
uint64_t workersStarted();
bool workerRunning();
// Rounds the workers have run since the process began.
uint64_t workerRounds();

// Hands `socket` one piece of an incoming message as the worker does with
// what the library read; `messageEnds` stands for the library's "last byte
// of the final fragment". Answers what the worker answers the library (-1
// closes the connection). Worker-side state: only while no worker runs
// this socket.
int receiveForTesting(WebSocket& socket, const void* bytes, size_t length, bool messageEnds, bool binary);

}  // namespace testing
}  // namespace network
}  // namespace cairn
