// The skeleton editor's own 3.7 exports (JSON and binary) played through the
// animation node, against the values a correct runtime reports for them.
// The files live beside the checkout, never in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "scene2d/LayerTestSupport.h"

namespace cairn {
namespace editorexporttest {

// Plays exported skeletons in their JSON and binary forms and compares what the runtime reports
// with a stored list. The export folder is found first, and without it the test is skipped.
// cases.txt is then read into Skeleton records, each with its files, the bones to watch and the
// scripted cases. report() turns each record and form into text lines that start with the
// skeleton's name and the form. Every line of expected.txt is looked up among them by its leading
// words and compared with a small tolerance for numbers.
bool isDir(const std::string& path) {
    std::ifstream f(path + "/cases.txt");
    return f.good();
}

// ../shared beside the checkout; for a worktree, beside its main checkout.
std::string exportsDir() {
    const std::string source = CAIRN_SOURCE_DIR;
    const std::string direct = source + "/../shared/fixtures/skeleton-3.7";
    if (isDir(direct)) return direct;
    std::ifstream git(source + "/.git");
    std::string line;
    // In a git worktree ".git" is a file whose one line names the real git directory. In a main
    // checkout it is a directory, so no line can be read and this branch is passed over.
    if (git && std::getline(git, line) && line.rfind("gitdir: ", 0) == 0) {
        std::string dir = line.substr(8);
        // With "/w/main/.git/worktrees/a" the main checkout is "/w/main", and the folder looked
        // for is "/w/shared/fixtures/skeleton-3.7".
        const size_t at = dir.find("/.git/");
        if (at != std::string::npos) {
            const std::string main = dir.substr(0, at);
            const std::string beside = main.substr(0, main.find_last_of('/')) + "/shared/fixtures/skeleton-3.7";
            if (isDir(beside)) return beside;
        }
    }
    return "";
}

// Runs of white space count as one separator, so a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// "set:walk:1" gives "set", "walk" and "1". Empty parts in the middle are kept, but a separator at
// the very end adds none.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

// Four decimals are finer than the 1e-3 that sameLine() allows, so rounding here does not decide a
// comparison. snprintf cuts longer text to fit the buffer.
std::string fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    return buf;
}

// The three files are named relative to the export folder. Each case is a label with its
// operations in the order they are to run.
struct Skeleton {
    std::string name, json, skel, atlas;
    std::vector<std::string> bones;
    std::vector<std::pair<std::string, std::vector<std::string>>> cases;
};

const char* eventName(spEventType t) {
    switch (t) {
        case SP_ANIMATION_START:
            return "start";
        case SP_ANIMATION_INTERRUPT:
            return "interrupt";
        case SP_ANIMATION_END:
            return "end";
        case SP_ANIMATION_COMPLETE:
            return "complete";
        case SP_ANIMATION_DISPOSE:
            return "dispose";
        default:
            return "event";
    }
}

class EditorExportTest : public layertest::PixelSceneTest {
protected:
    // What the runtime reports for one form of one skeleton, a fact a line.
    std::vector<std::string> report(const std::string& dir, const Skeleton& sk, bool binary) {
        std::vector<std::string> out;
        // With a skeleton called "hero" the lines start "hero json " or "hero skel ", which keeps
        // the two forms apart in the lookup.
        const std::string head = sk.name + (binary ? " skel " : " json ");
        auto load = [&] {
            const std::string file = dir + "/" + (binary ? sk.skel : sk.json), atlas = dir + "/" + sk.atlas;
            return binary ? spine::SkeletonAnimation::createWithBinaryFile(file, atlas)
                          : spine::SkeletonAnimation::createWithJsonFile(file, atlas);
        };
        spine::SkeletonAnimation* node = load();
        if (!node) {
            out.push_back(head + "load failed");
            return out;
        }
        out.push_back(head + "load ok");
        spSkeletonData* data = node->getSkeleton()->data;
        out.push_back(head + "bones " + std::to_string(data->bones.size()));
        std::string names = head + "bonenames";
        for (spBoneData* b : data->bones) names += " " + b->name;
        out.push_back(names);
        out.push_back(head + "slots " + std::to_string(data->slots.size()));
        std::vector<std::string> anims;
        for (spAnimation* a : data->animations) anims.push_back(a->name + " " + fixed(a->duration));
        // Sorted so that the report does not depend on the order in which the runtime holds its
        // animations.
        std::sort(anims.begin(), anims.end());
        for (const std::string& a : anims) out.push_back(head + "anim " + a);
        for (const auto& [label, ops] : sk.cases) {
            // Each case loads a node of its own, so skin, mix times and track state do not carry
            // over from the case before.
            spine::SkeletonAnimation* n = load();
            if (!n) {
                out.push_back(head + "case " + label + " load failed");
                continue;
            }
            std::string events;
            // Adds one word for each event, such as " start/walk", or " event/walk/step" when a
            // named event fires. The leading space separates it from the word before.
            auto note = [&](spTrackEntry* e, spEventType t, spEvent* ev) {
                events += std::string(" ") + eventName(t) + "/" + e->animation->name;
                if (ev) events += "/" + ev->data->name;
            };
            // The listeners go on before the first operation, or the events of the first animation
            // would be missed.
            n->setStartListener([&](spTrackEntry* e) { note(e, SP_ANIMATION_START, nullptr); });
            n->setInterruptListener([&](spTrackEntry* e) { note(e, SP_ANIMATION_INTERRUPT, nullptr); });
            n->setEndListener([&](spTrackEntry* e) { note(e, SP_ANIMATION_END, nullptr); });
            n->setDisposeListener([&](spTrackEntry* e) { note(e, SP_ANIMATION_DISPOSE, nullptr); });
            n->setCompleteListener([&](spTrackEntry* e) { note(e, SP_ANIMATION_COMPLETE, nullptr); });
            n->setEventListener([&](spTrackEntry* e, spEvent* ev) { note(e, SP_ANIMATION_EVENT, ev); });
            for (const std::string& op : ops) {
                // The forms are skin:name, setup, set:name:loop, add:name:loop:delay,
                // mix:from:to:seconds and up:seconds. Loop is on only for "1", and an unknown
                // operation does nothing.
                const std::vector<std::string> f = split(op, ':');
                if (f[0] == "skin") {
                    n->setSkin(f[1]);
                    // A new skin alone does not replace what the slots already show; resetting
                    // them attaches the new skin's parts.
                    n->setSlotsToSetupPose();
                } else if (f[0] == "setup") {
                    n->setToSetupPose();
                } else if (f[0] == "set") {
                    n->setAnimation(0, f[1], f[2] == "1");
                } else if (f[0] == "add") {
                    n->addAnimation(0, f[1], f[2] == "1", std::stof(f[3]));
                } else if (f[0] == "mix") {
                    n->setMix(f[1], f[2], std::stof(f[3]));
                } else if (f[0] == "up") {
                    // Time moves by the scripted steps, so the pose does not depend on a frame
                    // rate.
                    n->update(std::stof(f[1]));
                }
            }
            const std::string c = head + "case " + label + " ";
            for (const std::string& b : sk.bones) {
                spBone* bone = n->findBone(b);
                // A bone that is not found becomes "none" and shows up as a mismatch instead of
                // ending the run.
                out.push_back(c + "bone " + b + " " +
                              (bone ? fixed(bone->worldX) + " " + fixed(bone->worldY) : "none"));
            }
            const Rect box = n->getBoundingBox();
            out.push_back(c + "bounds " + fixed(box.origin.x) + " " + fixed(box.origin.y) + " " +
                          fixed(box.size.width) + " " + fixed(box.size.height));
            out.push_back(c + "events" + events);
        }
        return out;
    }
};

// Numbers agree within 1e-3, everything else exactly.
bool sameLine(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> e = words(expected), a = words(actual);
    // An extra or absent event changes the word count and fails here, before any word is compared.
    if (e.size() != a.size()) return false;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i] == a[i]) continue;
        char* end1 = nullptr;
        char* end2 = nullptr;
        // Differing words pass only if both are numbers to their last character. "1.0000" and
        // "1.0004" agree, "1.0000" and "1.0020" do not, and two different names never do.
        const double x = std::strtod(e[i].c_str(), &end1), y = std::strtod(a[i].c_str(), &end2);
        if (*end1 || *end2 || e[i].empty() || a[i].empty() || std::fabs(x - y) > 1e-3) return false;
    }
    return true;
}

TEST_F(EditorExportTest, BothFormsOfBothSkeletonsPoseAsTheEditorShowsThem) {
    const std::string dir = exportsDir();
    if (dir.empty())
        GTEST_SKIP() << "the skeleton editor's exports are not beside the checkout (../shared/fixtures/skeleton-3.7)";
    std::vector<Skeleton> skeletons;
    std::ifstream cases(dir + "/cases.txt");
    for (std::string line; std::getline(cases, line);) {
        const std::vector<std::string> w = words(line);
        // The empty check comes first because w[0][0] needs a first word.
        if (w.empty() || w[0][0] == '#') continue;
        // The keyword is followed by name, JSON file, binary file and atlas. The "bones" and
        // "case" lines after it belong to this skeleton until the next one starts.
        if (w[0] == "skeleton" && w.size() == 5) {
            skeletons.push_back({w[1], w[2], w[3], w[4], {}, {}});
        } else if (w[0] == "bones" && !skeletons.empty()) {
            skeletons.back().bones.assign(w.begin() + 1, w.end());
        } else if (w[0] == "case" && w.size() > 1 && !skeletons.empty()) {
            // A case needs a label but no operations; with two words the range from begin() + 2 is
            // simply empty.
            skeletons.back().cases.push_back({w[1], std::vector<std::string>(w.begin() + 2, w.end())});
        }
    }
    // Guards against a case list that was read as nothing and would leave little to compare.
    ASSERT_EQ(skeletons.size(), 2u);
    std::vector<std::string> actual;
    for (const Skeleton& sk : skeletons)
        for (bool binary : {false, true}) {
            std::vector<std::string> r = report(dir, sk, binary);
            actual.insert(actual.end(), r.begin(), r.end());
        }
    std::ifstream expectedFile(dir + "/expected.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(expectedFile, line);)
        if (!words(line).empty()) expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    // Prints all actual lines, for a look at the full report when values differ.
    if (std::getenv("SPINE_EXPORT_DUMP"))
        for (const std::string& a : actual) std::printf("%s\n", a.c_str());
    int mismatches = 0;
    for (const std::string& e : expected) {
        // The line of the same fact: the same words up to the values.
        const std::vector<std::string> ew = words(e);
        const std::string* match = nullptr;
        for (const std::string& a : actual) {
            const std::vector<std::string> aw = words(a);
            // The key is the part of a line that names the fact. "hero json case walk bone hip 1.0
            // 2.0" has six key words, a bounds or events line five, an animation four, and lines
            // such as "hero json bones 12" three.
            size_t keyWords = ew.size() >= 4 && ew[2] == "case" ? std::min<size_t>(ew.size(), ew[4] == "bone" ? 6 : 5)
                                                                : std::min<size_t>(ew.size(), ew[2] == "anim" ? 4 : 3);
            if (aw.size() >= keyWords && std::equal(ew.begin(), ew.begin() + static_cast<long>(keyWords), aw.begin())) {
                match = &a;
                break;
            }
        }
        // ADD_FAILURE does not stop the test, so one run lists every line that differs or has no
        // counterpart.
        if (!match || !sameLine(e, *match)) {
            ++mismatches;
            ADD_FAILURE() << "expected: " << e << "\n  actual: " << (match ? *match : std::string("(none)"));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace editorexporttest
}  // namespace cairn
