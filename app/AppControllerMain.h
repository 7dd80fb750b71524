#pragma once
// The Linux program around the application delegate: options, the
// lifecycle from launch to termination, frame counting, the PNG of the
// last frame and the script-test mode. main() parses the flags and calls
// `appMain`; tests call it in-process.
#include <string>
#include <vector>

struct AppRunOptions {
    std::string bundleDir = "examples/demo";
    std::string dataDir;  // empty: the user's data home
    int width = 640;      // surface pixels
    int height = 1136;
    bool window = false;
    int frames = -1;  // frames to draw before quitting; -1: headless 60, windowed until closed
    std::string pngPath;
    std::string testScript;     // the test mode's entry script
    bool traceStartup = false;  // log phase times up to the first frame
    bool help = false;          // print appHelp instead of running
};

// False with a message for the user when the flags do not parse.
bool parseAppArguments(const std::vector<std::string>& args, AppRunOptions& options, std::string& error);
// The one-line reminder printed after a flag that does not parse.
const char* appUsage();
// Every flag with its meaning and default, the defaults resolved for the
// flags given (the data folder of the bundle named), and the signals.
std::string appHelp(const AppRunOptions& options);

// 0 when the bundle ran (and, in test mode, the script passed); 1 when it
// could not launch, its entry script failed, a test failed or the PNG could
// not be written.
//
// SIGTERM and SIGINT end the run as the platform's termination does (user
// defaults saved, status 0, the entry script interrupted or not), without
// waiting for sounds still playing. A script
// running when one comes is interrupted: it fails with "interrupted",
// logged with its traceback as any script error. When the main thread is
// still not back from scripts kAppInterruptSeconds after the signal (the
// script caught the error and went on, or LuaJIT runs a compiled loop that
// never leaves its trace, where no hook is seen), a watchdog thread logs
// it, flushes user defaults and ends the process at once with status
// 128 + the signal's number. The same holds when the main thread is ending
// the run and has not finished it kAppInterruptSeconds after the signal
// (it waits for a thread that does not end); the watchdog then touches
// nothing that thread tears down, and flushes the user defaults, which is
// safe beside their destruction.
int appMain(const AppRunOptions& options);

// What the app waits after SIGTERM or SIGINT for a script to stop: long
// enough for an interrupted script to unwind on a loaded machine, short
// enough that a supervisor's grace period is not used up.
constexpr double kAppInterruptSeconds = 1.0;

// Ends a launched app: the Director, user defaults, the script engine.
void appTerminate();

// What a script's os.exit does: ends the process at once with `status`,
// after writing out the user defaults and the C streams. The exit handlers
// and static destructors do not run: they would tear the engine down under
// the script call still running (the Director, its scenes, the audio and
// network threads), which is what the standard os.exit does.
[[noreturn]] void appExitFromScript(int status);

// Writes the current framebuffer (width x height pixels) as a PNG.
bool writeFramebufferPng(const std::string& path, int width, int height);
