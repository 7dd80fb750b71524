// cairn-app: runs a bundle (default examples/demo) headless or in a window,
// or a script test with --test.
#include <string>
#include <vector>

#include "AppControllerMain.h"
#include "AppDelegate.h"
#include "base/Log.h"

namespace {
// The application object exists before main() runs, and is never
// destroyed: a script that ends the process through the C library's exit
// (ExitGame) does so inside a script call, with the engine running, and
// the static destructors run after the bindings' own tables are gone; a
// delegate torn down then would free the engine under that call. A normal
// run has ended the engine before main returns.
AppDelegate& s_sharedApplication = *new AppDelegate;
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AppRunOptions options;
    std::string error;
    if (!parseAppArguments(args, options, error)) {
        cairn::log("cairn-app: %s", error.c_str());
        cairn::log("%s\n(--help says what each flag does)", appUsage());
        return 2;
    }
    if (options.help) {
        cairn::log("%s", appHelp(options).c_str());
        return 0;
    }
    return appMain(options);
}
