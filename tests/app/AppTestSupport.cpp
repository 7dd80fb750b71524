/*
 * Builds a throwaway bundle on disk and runs the application on it inside the test process. The
 * bundle path, run loop, lifecycle and file utilities are shared by the whole process, so they are
 * set up again before each launch, and the loop and lifecycle are reset once more when the
 * launched application is destroyed. For that reason launches are meant to follow one another, not
 * overlap.
 */
#include "AppTestSupport.h"

#include <sys/stat.h>

#include "AppController.h"
#include "AppControllerMain.h"
#include "AppDelegate.h"
#include "view/EAGLView.h"
#include "files/FileUtils.h"
#include "platform/AppLifecycle.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"

using namespace cairn;

namespace {
// The one application object of the test program, as the shell has one.
AppDelegate s_testApplication;
}  // namespace

namespace apptest {

TempBundle::TempBundle(const std::string& mainLua, const std::string& bundleId) {
    _bundle.write("Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>CFBundleIdentifier</key><string>" +
                      bundleId +
                      "</string>\n<key>CFBundleShortVersionString</key><string>2.5.1</string>\n"
                      "<key>BuglyId</key><string>bugly-7</string>\n<key>TdChannel</key><string>beta</string>\n"
                      "</dict>\n</plist>\n");
    // The folder must exist before the script is written into it. With an empty `mainLua` the
    // bundle has an empty src folder and no entry script.
    mkdir((_bundle.path() + "src").c_str(), 0755);
    if (!mainLua.empty()) _bundle.write("src/main.lua", mainLua);
}

void prepareProcess(const std::string& bundleDir, const std::string& dataDir, int width, int height) {
    os::Bundle::setMainBundlePath(bundleDir);
    FileUtils::destroyInstance();
    os::setAppDataDirectory(dataDir);
    os::MainScreen::setPixelSize(width, height);
    CCEAGLView::setUseWindow(false);
    os::RunLoop::main().reset();
    os::RunLoop::main().setVirtualTime(true);
    os::AppLifecycle::shared().reset();
    AppDelegate::setEntryScript("src/main.lua");
}

// Defined here so that the header needs no controller type. The destructor of LaunchedApp is in
// this file too, because unique_ptr needs the complete type to delete it.
struct LaunchedApp::Impl {
    AppController controller;
};

LaunchedApp::LaunchedApp(const TempBundle& bundle, int width, int height)
    : LaunchedApp(bundle.dir(), bundle.dataDir(), width, height) {}

LaunchedApp::LaunchedApp(const std::string& bundleDir, const std::string& dataDir, int width, int height)
    : _impl(new Impl) {
    prepareProcess(bundleDir, dataDir, width, height);
    // The delegate is set after prepareProcess, which resets the lifecycle. The lifecycle gets a
    // plain pointer, so `_impl` has to live until termination is done.
    os::AppLifecycle::shared().setDelegate(&_impl->controller);
    _launched = os::AppLifecycle::shared().launch();
}

LaunchedApp::~LaunchedApp() {
    // Termination comes first, while the controller still exists.
    appTerminate();
    _impl.reset();
    os::RunLoop::main().reset();
    os::AppLifecycle::shared().reset();
}

void LaunchedApp::turn(int count) {
    for (int i = 0; i < count; ++i) os::RunLoop::main().runOnce();
}

}  // namespace apptest
