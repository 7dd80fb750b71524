// The console's built-in commands that reach into the engine. Callbacks run
// on the console thread; everything that reads or changes engine state is
// handed to the engine thread and sends its output from there.
#include "director/ConsoleCommands.h"

#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/base64.h"
#include "base/ccUtils.h"
#include "core/Configuration.h"
#include "core/Console.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "files/FileUtils.h"
#include "view/GLView.h"
#include "renderer/TextureCache.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

// Prints the subtree parent first, one dash per level, and returns the number of nodes in it, this
// one included. A scene with one child that has one child prints lines led by no dash, one dash
// and two dashes, and returns 3. It recurses once per level and reads live nodes, so it belongs on
// the engine thread. The node must not be null.
int consoleSceneGraph(int fd, Node* node, int depth) {
    for (int i = 0; i < depth; ++i) Console::Utility::sendText(fd, "-", 1);
    Console::Utility::sendFormatted(fd, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) total += consoleSceneGraph(fd, child, depth + 1);
    return total;
}

// A touch lands in the scene the frame shows. One taken before the first
// scene has started (run, but no frame has switched to it yet) would find
// that scene's listeners still off and be lost: it waits for the frame that
// starts the scene.
bool consoleTouchCanLand() {
    Director* director = Director::getInstance();
    // The second half covers the case with no scene at all: nothing is pending that could start,
    // so the touch is let through instead of being held back.
    return director->getRunningScene() || !director->getNextScene();
}

}  // namespace

// Builds each command, attaches its subcommands and then registers it with the console. The
// callbacks keep the raw pointer c, so the console must outlive every callback that can still run.
// Work passed on to the engine thread captures its values by copy, because the argument string is
// only a reference belonging to the callback. A command that prints a report sends its prompt as
// the last step of the same task, so the prompt follows the output.
void addEngineConsoleCommands(Console& console) {
    Console* c = &console;
    using U = Console::Utility;
    using Command = Console::Command;

    console.addCommand(
        Command("config", "Print the Configuration object. Args: [-h | help | ]", [c](int fd, const std::string&) {
            c->runOnEngineThread([fd] {
                // The text goes through a "%s" format, so percent signs inside it are printed and
                // not read as format directives. The other reports do the same with paths and node
                // descriptions.
                U::sendFormatted(fd, "%s", Configuration::getInstance()->getInfo().c_str());
                U::sendPrompt(fd);
            });
        }));

    // This command has no callback of its own, only subcommands. Those ignore the descriptor and
    // send no output themselves.
    Command director("director", "director commands, type -h or [director help] to list supported directives");
    director.addSubCommand(
        Command("pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                [c](int, const std::string&) { c->runOnEngineThread([] { Director::getInstance()->pause(); }); }));
    // While paused or stopped the Scheduler's queue does not run, so these
    // three go through the Director's own per-pass hook instead.
    director.addSubCommand(Command("resume", "resume all scheduled timers", [c](int, const std::string&) {
        c->runDirectorRequest([] { Director::getInstance()->resume(); });
    }));
    director.addSubCommand(Command("stop", "Stops the animation. Nothing will be drawn.", [c](int, const std::string&) {
        c->runOnEngineThread([] { Director::getInstance()->stopAnimation(); });
    }));
    director.addSubCommand(Command(
        "start", "Restart the animation again, Call this function only if [director stop] was called earlier",
        [c](int, const std::string&) { c->runDirectorRequest([] { Director::getInstance()->startAnimation(); }); }));
    director.addSubCommand(Command("end", "exit this app.", [c](int, const std::string&) {
        c->runDirectorRequest([] { Director::getInstance()->end(); });
    }));
    console.addCommand(director);

    Command fileutils("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                      [c](int fd, const std::string&) {
                          // The search paths, resolution order and path cache are walked inside
                          // the task, on the thread that also runs the flush below. Walking them
                          // on the console thread could meet a container while it is being
                          // changed.
                          c->runOnEngineThread([fd] {
                              FileUtils* fu = FileUtils::getInstance();
                              U::sendText(fd, std::string("\nSearch Paths:\n"));
                              for (const std::string& p : fu->getSearchPaths()) U::sendFormatted(fd, "%s\n", p.c_str());
                              U::sendText(fd, std::string("\nResolution Order:\n"));
                              for (const std::string& p : fu->getSearchResolutionsOrder())
                                  U::sendFormatted(fd, "%s\n", p.c_str());
                              U::sendText(fd, std::string("\nWritable Path:\n"));
                              U::sendFormatted(fd, "%s\n", fu->getWritablePath().c_str());
                              U::sendText(fd, std::string("\nFull Path Cache:\n"));
                              for (const auto& kv : fu->getFullPathCache())
                                  U::sendFormatted(fd, "%s -> %s\n", kv.first.c_str(), kv.second.c_str());
                              U::sendPrompt(fd);
                          });
                      });
    fileutils.addSubCommand(Command("flush", "Purges the file searching cache.", [c](int, const std::string&) {
        c->runOnEngineThread([] { FileUtils::getInstance()->purgeCachedEntries(); });
    }));
    console.addCommand(fileutils);

    Command fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", [c](int fd, const std::string&) {
        // The flag is read on the engine thread; the answer goes from there.
        c->runOnEngineThread([fd] {
            U::sendFormatted(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
            U::sendPrompt(fd);
        });
    });
    // One handler serves both subcommands. The argument text starts with the subcommand's own
    // word, so it is "on" for one and "off" for the other, and anything but exactly "on" switches
    // the display off. The comparison is made here, before the hand-over, so only a bool travels
    // to the engine thread.
    auto setFps = [c](int, const std::string& args) {
        bool on = args == "on";
        c->runOnEngineThread([on] { Director::getInstance()->setDisplayStats(on); });
    };
    fps.addSubCommand(Command("on", "Display the FPS on the bottom-left corner.", setFps));
    fps.addSubCommand(Command("off", "Hide the FPS on the bottom-left corner.", setFps));
    console.addCommand(fps);

    Command projection("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                       [c](int fd, const std::string&) {
                           c->runOnEngineThread([fd] {
                               // Stays in place if the projection matches none of the cases below,
                               // so the format always gets a valid string.
                               const char* name = "unknown";
                               switch (Director::getInstance()->getProjection()) {
                                   case Director::Projection::_2D:
                                       name = "2d";
                                       break;
                                   case Director::Projection::_3D:
                                       name = "3d";
                                       break;
                                   case Director::Projection::CUSTOM:
                                       name = "custom";
                                       break;
                               }
                               U::sendFormatted(fd, "Current projection: %s\n", name);
                               U::sendPrompt(fd);
                           });
                       });
    projection.addSubCommand(
        Command("2d", "sets a 2D projection (orthogonal projection).", [c](int, const std::string&) {
            c->runOnEngineThread([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
        }));
    projection.addSubCommand(
        Command("3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.", [c](int, const std::string&) {
            c->runOnEngineThread([] { Director::getInstance()->setProjection(Director::Projection::_3D); });
        }));
    console.addCommand(projection);

    Command resolution("resolution",
                       "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                       [c](int, const std::string& args) {
                           // Three integers; a missing or unreadable one, and every one
                           // after it, counts as 0.
                           int values[3] = {0, 0, 0};
                           const char* p = args.c_str();
                           // strtol skips leading blanks and leaves end at the first character it
                           // could not use, which is where the next number starts. "960 640 1"
                           // fills all three values. "960 x 2" gives 960, 0, 0, because the x
                           // stops the loop before the 2 is reached.
                           for (int& v : values) {
                               char* end = nullptr;
                               long n = strtol(p, &end, 10);
                               if (end == p) break;
                               // The limit is applied while the number is still a long, which can
                               // be wider than int, so the cast cannot change the value. Input too
                               // large even for long is saturated by strtol and then limited here
                               // as well.
                               v = n > 1000000 ? 1000000 : (n < -1000000 ? -1000000 : static_cast<int>(n));
                               p = end;
                           }
                           int width = values[0], height = values[1], policy = values[2];
                           c->runOnEngineThread([width, height, policy] {
                               if (GLView* view = Director::getInstance()->getOpenGLView())
                                   view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                                                 static_cast<ResolutionPolicy>(policy));
                           });
                       });
    resolution.addSubCommand(Command("", "", [c](int fd, const std::string&) {
        c->runOnEngineThread([fd] {
            Director* d = Director::getInstance();
            // The view can be null. The design size, policy and visible rectangle are then
            // reported as zeros, while the window sizes still come from the Director.
            GLView* view = d->getOpenGLView();
            Size points = d->getWinSize();
            Size pixels = d->getWinSizeInPixels();
            Size design = view ? view->getDesignResolutionSize() : Size::ZERO;
            int policy = view ? static_cast<int>(view->getResolutionPolicy()) : 0;
            Rect visible = view ? view->getVisibleRect() : Rect::ZERO;
            // The sizes are floats but %d needs an int, so each one is converted explicitly. A
            // plain cast of a float outside the int range would be undefined behaviour, which the
            // saturating conversion avoids.
            U::sendFormatted(fd,
                             "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design "
                             "resolution)\nResolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                             saturatingCast<int>(points.width), saturatingCast<int>(points.height),
                             saturatingCast<int>(pixels.width), saturatingCast<int>(pixels.height),
                             saturatingCast<int>(design.width), saturatingCast<int>(design.height), policy,
                             saturatingCast<int>(visible.origin.x), saturatingCast<int>(visible.origin.y),
                             saturatingCast<int>(visible.size.width), saturatingCast<int>(visible.size.height));
            U::sendPrompt(fd);
        });
    }));
    console.addCommand(resolution);

    console.addCommand(Command("scenegraph", "Print the scene graph", [c](int fd, const std::string&) {
        c->runOnEngineThread([fd] {
            U::sendText(fd, "\n", 1);
            int total = 0;
            // With no running scene nothing is walked, the total stays 0 and the prompt is still
            // sent.
            if (Scene* scene = Director::getInstance()->getRunningScene()) total = consoleSceneGraph(fd, scene, 0);
            U::sendFormatted(fd, "Total Nodes: %d\n", total);
            U::sendPrompt(fd);
        });
    }));

    Command texture("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                    [c](int fd, const std::string&) {
                        c->runOnEngineThread([fd] {
                            TextureCache* cache = Director::getInstance()->getTextureCache();
                            // Without a texture cache the report is empty, but the prompt still
                            // follows. The flush subcommand makes the same null test and then does
                            // nothing.
                            U::sendFormatted(fd, "%s", cache ? cache->getCachedTextureInfo().c_str() : "");
                            U::sendPrompt(fd);
                        });
                    });
    texture.addSubCommand(Command("flush", "Purges the dictionary of loaded textures.", [c](int, const std::string&) {
        c->runOnEngineThread([] {
            if (TextureCache* cache = Director::getInstance()->getTextureCache()) cache->removeAllTextures();
        });
    }));
    console.addCommand(texture);

    Command touch("touch", "simulate touch event via console, type -h or [touch help] to list supported directives");
    touch.addSubCommand(
        Command("tap", "touch tap x y: simulate touch tap at (x,y).", [c](int fd, const std::string& args) {
            // The subcommand's own word is element 0, so "tap 10 20" splits into three words and
            // the coordinates are elements 1 and 2. Bad input is answered straight from the
            // console thread, since no engine state is involved.
            std::vector<std::string> words = U::split(args, ' ');
            if (words.size() != 3 || !U::isFloat(words[1]) || !U::isFloat(words[2])) {
                U::sendText(fd, std::string("touch: invalid arguments.\n"));
                return;
            }
            float x = static_cast<float>(utils::atof(words[1].c_str()));
            float y = static_cast<float>(utils::atof(words[2].c_str()));
            srand(static_cast<unsigned>(time(nullptr)));
            c->getSimulatedTouchId()->store(rand());
            // The task holds its own shared pointer to the id, which keeps the value alive until
            // the task runs. The id is atomic because it is written on the console thread and read
            // on the engine thread.
            std::shared_ptr<std::atomic<intptr_t>> touchId = c->getSimulatedTouchId();
            c->runOnEngineThreadWhen(consoleTouchCanLand, [touchId, x, y] {
                GLView* view = Director::getInstance()->getOpenGLView();
                if (!view) return;
                intptr_t id = touchId->load();
                float xs[1] = {x}, ys[1] = {y};
                // Begin and end carry the same id, so they count as one touch, and they are
                // delivered back to back in one task with no frame drawn between them.
                view->handleTouchesBegin(1, &id, xs, ys);
                view->handleTouchesEnd(1, &id, xs, ys);
            });
        }));
    touch.addSubCommand(Command("swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                                [c](int fd, const std::string& args) {
                                    std::vector<std::string> words = U::split(args, ' ');
                                    // Five words are expected: the subcommand and two coordinate
                                    // pairs, as in "swipe 0 0 100 50".
                                    if (words.size() != 5 || !U::isFloat(words[1]) || !U::isFloat(words[2]) ||
                                        !U::isFloat(words[3]) || !U::isFloat(words[4])) {
                                        U::sendText(fd, std::string("touch: invalid arguments.\n"));
                                        return;
                                    }
                                    float x1 = static_cast<float>(utils::atof(words[1].c_str()));
                                    float y1 = static_cast<float>(utils::atof(words[2].c_str()));
                                    float x2 = static_cast<float>(utils::atof(words[3].c_str()));
                                    float y2 = static_cast<float>(utils::atof(words[4].c_str()));
                                    // One move is queued per point of travel: a distance far beyond
                                    // any screen would queue millions of them.
                                    const float kMaxTravel = 16384.0f;
                                    for (float v : {x1, y1, x2, y2}) {
                                        // The finite test is needed for NaN, which compares false
                                        // with the limit and would slip past it. The limit also
                                        // keeps the loops below finite: they count down by 1, and
                                        // a float of 33554432 or infinity does not change when 1
                                        // is subtracted. With both ends inside the limit, the
                                        // travel on one axis is at most 32768, which queues 32767
                                        // moves.
                                        if (!std::isfinite(v) || std::fabs(v) > kMaxTravel) {
                                            U::sendText(fd, std::string("touch: invalid arguments.\n"));
                                            return;
                                        }
                                    }
                                    srand(static_cast<unsigned>(time(nullptr)));
                                    c->getSimulatedTouchId()->store(rand());
                                    std::shared_ptr<std::atomic<intptr_t>> touchId = c->getSimulatedTouchId();

                                    enum class Phase { BEGIN, MOVE, END };
                                    // Queues one touch event as its own task. Phase and position
                                    // are copied in, so the caller can go on changing its running
                                    // x and y. Every event waits on the same condition as a tap,
                                    // and the view is looked up again each time, because it may be
                                    // gone by the time the task runs.
                                    auto queue = [c, touchId](Phase phase, float x, float y) {
                                        c->runOnEngineThreadWhen(consoleTouchCanLand, [touchId, phase, x, y] {
                                            GLView* view = Director::getInstance()->getOpenGLView();
                                            if (!view) return;
                                            intptr_t id = touchId->load();
                                            float xs[1] = {x}, ys[1] = {y};
                                            if (phase == Phase::BEGIN)
                                                view->handleTouchesBegin(1, &id, xs, ys);
                                            else if (phase == Phase::MOVE)
                                                view->handleTouchesMove(1, &id, xs, ys);
                                            else
                                                view->handleTouchesEnd(1, &id, xs, ys);
                                        });
                                    };
                                    queue(Phase::BEGIN, x1, y1);
                                    float dx = std::fabs(x1 - x2);
                                    float dy = std::fabs(y1 - y2);
                                    float x = x1, y = y1;
                                    // The longer axis sets the number of moves and advances one
                                    // unit per move. A level swipe from x = 0 to x = 3 queues
                                    // moves at 1 and 2, since the loop stops once the remaining
                                    // distance is 1. Equal distances take the second branch, and a
                                    // swipe whose start and end coincide queues no moves at all,
                                    // only begin and end.
                                    if (dx > dy) {
                                        while (dx > 1) {
                                            x += x1 < x2 ? 1 : (x1 > x2 ? -1 : 0);
                                            y += y1 < y2 ? dy / dx : (y1 > y2 ? -dy / dx : 0);
                                            queue(Phase::MOVE, x, y);
                                            dx -= 1;
                                        }
                                    } else {
                                        while (dy > 1) {
                                            x += x1 < x2 ? dx / dy : (x1 > x2 ? -dx / dy : 0);
                                            y += y1 < y2 ? 1 : (y1 > y2 ? -1 : 0);
                                            queue(Phase::MOVE, x, y);
                                            dy -= 1;
                                        }
                                    }
                                    // The touch is released at the requested end point itself, not
                                    // at the last move, which stops up to one unit short on the
                                    // longer axis.
                                    queue(Phase::END, x2, y2);
                                }));
    console.addCommand(touch);
}

}  // namespace cairn
