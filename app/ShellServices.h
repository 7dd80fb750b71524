#pragma once
// What the script services share: answering a script function by id,
// reading the call's dictionary, the bundle configuration and the
// registration of every service class with the bridge.
#include <functional>
#include <string>

#include "base/Value.h"

namespace cairn {
namespace shell {

// Registers the class methods of every service with the bridge's class
// registry. The launch calls it once before the entry script runs; calling
// it again changes nothing.
void registerShellServices();

// Calls the script function `functionId` with `text` on the main thread's
// Lua stack. An id the bridge does not know calls nothing and leaves the
// stack as it was. False when nothing was called.
bool answer(int functionId, const std::string& text);
// Drops one retain of the id.
void release(int functionId);
// answer, then release.
void answerAndRelease(int functionId, const std::string& text);

// Reading the call's dictionary: a missing key reads as 0 / nothing.
int intArg(const ValueMap& args, const char* key);
bool hasArg(const ValueMap& args, const char* key);
// The value as text (numbers as the platform prints them); false when absent.
bool textArg(const ValueMap& args, const char* key, std::string& out);
double doubleArg(const ValueMap& args, const char* key);

// The bundle's "Info.plist" read as a file (the ad, attribution and
// analytics services), empty when missing.
ValueMap infoPlistFile();
// A key read as text; false when absent.
bool plistText(const ValueMap& plist, const char* key, std::string& out);

// Runs `operation`; an exception from a platform call ends it and is
// dropped with a log line.
void guarded(const char* operation, const std::function<void()>& body);

// Runs `fn` on the main thread (through the Scheduler's queue).
void runOnMainThread(std::function<void()> fn);

}  // namespace shell
}  // namespace cairn
