/*
 * Adds no commands, answers uploads with an error text and calls handed functions inline.
 */
#include "core/Console.h"

namespace cairn {

void Console::addEngineCommands() {}

void Console::commandUpload(int fd) { Utility::sendText(fd, std::string("can't create file!\n")); }

void Console::runOnEngineThread(std::function<void()> fn) { fn(); }

}  // namespace cairn
