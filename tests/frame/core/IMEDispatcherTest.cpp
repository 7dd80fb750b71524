/*
 * Checks how one shared dispatcher hands keyboard input to delegates: who may attach, who is asked
 * before that changes, and who hears about the keyboard. The delegates write each callback into a
 * list that a test shares among them, so one comparison covers both the calls and their order
 * across objects. Text and deletions go to the attached delegate alone, while keyboard notices
 * reach delegates that are not attached as well. The dispatcher outlives the single test; the
 * delegates are local, and their destruction takes them out of it before the next test begins.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/IMEDispatcher.h"

using namespace cairn;

namespace {

// A delegate that records every call into a shared log and answers the
// consent questions as configured.
class RecordingDelegate : public IMEDelegate {
public:
    // The log is held by reference, so it must outlive the delegate. The tests declare it first,
    // which makes it the last to be destroyed.
    RecordingDelegate(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}

    // Both answers are read when the question comes, so a test can change a delegate's mind
    // between two calls.
    bool canAttach = true;
    bool canDetach = true;
    // Run from inside didDetachWithIME, to observe the dispatcher then.
    std::function<void()> onDidDetach;
    // Run from inside keyboardWillShow, to change the set of delegates while a notice is being
    // handed out.
    std::function<void()> onKeyboardWillShow;

protected:
    bool canAttachWithIME() override {
        _log.push_back(_name + ".canAttach");
        return canAttach;
    }
    void didAttachWithIME() override { _log.push_back(_name + ".didAttach"); }
    bool canDetachWithIME() override {
        _log.push_back(_name + ".canDetach");
        return canDetach;
    }
    void didDetachWithIME() override {
        _log.push_back(_name + ".didDetach");
        // Runs after the entry is written, so whatever the hook logs stands behind "didDetach" in
        // the list.
        if (onDidDetach) onDidDetach();
    }
    void insertText(const char* text, size_t len) override {
        // Builds the string from the given length, so the entry shows exactly the characters the
        // dispatcher passed on.
        _log.push_back(_name + ".insert:" + std::string(text, len));
    }
    void deleteBackward() override { _log.push_back(_name + ".delete"); }
    void keyboardWillShow(KeyboardNotificationInfo& info) override {
        // std::to_string prints six decimals, so a duration of 0.25 appears as "0.250000".
        _log.push_back(_name + ".willShow:" + std::to_string(info.duration));
        if (onKeyboardWillShow) onKeyboardWillShow();
    }
    void keyboardDidShow(KeyboardNotificationInfo&) override { _log.push_back(_name + ".didShow"); }
    void keyboardWillHide(KeyboardNotificationInfo&) override { _log.push_back(_name + ".willHide"); }
    void keyboardDidHide(KeyboardNotificationInfo&) override { _log.push_back(_name + ".didHide"); }

private:
    std::string _name;
    std::vector<std::string>& _log;
};

// Keeps the defaults of the base class.
class PlainDelegate : public IMEDelegate {};

IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }

}  // namespace

TEST(IMEDispatcherTest, SwitchingDelegatesAsksBothThenDetachesBeforeAttaching) {
    std::vector<std::string> log;
    RecordingDelegate d("d", log);
    RecordingDelegate e("e", log);

    ASSERT_TRUE(d.attachWithIME());
    EXPECT_EQ((std::vector<std::string>{"d.canAttach", "d.didAttach"}), log);

    // The old delegate's detach runs while no delegate is attached.
    d.onDidDetach = [&] {
        // This text must reach nobody. Were d still attached, the list would hold "d.insert:x";
        // were e attached already, "e.insert:x".
        ime()->dispatchInsertText("x", 1);
        log.push_back("inserted during detach");
    };
    log.clear();
    ASSERT_TRUE(e.attachWithIME());
    // Both consents are collected before anything changes, so a refusal by either side needs no
    // undoing.
    EXPECT_EQ((std::vector<std::string>{"d.canDetach", "e.canAttach", "d.didDetach", "inserted during detach",
                                        "e.didAttach"}),
              log);

    log.clear();
    ime()->dispatchInsertText("hi", 2);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ((std::vector<std::string>{"e.insert:hi", "e.delete"}), log);
}

// Walks through each way a change of delegate can be turned down and checks that the attached one
// stays. The list is cleared before a step, so it shows only what that step caused.
TEST(IMEDispatcherTest, RefusalsChangeNothing) {
    std::vector<std::string> log;
    RecordingDelegate d("d", log);
    RecordingDelegate e("e", log);
    ASSERT_TRUE(d.attachWithIME());

    // Attaching the attached delegate again: accepted, nobody is told.
    log.clear();
    EXPECT_TRUE(d.attachWithIME());
    EXPECT_TRUE(log.empty());

    // d refuses to let go: e is not even asked.
    d.canDetach = false;
    EXPECT_FALSE(e.attachWithIME());
    // The old delegate is asked first and its refusal ends the attempt.
    EXPECT_EQ((std::vector<std::string>{"d.canDetach"}), log);

    // e refuses to take over.
    d.canDetach = true;
    e.canAttach = false;
    log.clear();
    EXPECT_FALSE(e.attachWithIME());
    // d has agreed to let go, but gets no didDetach because e then declined; d is still the
    // attached one in the steps below.
    EXPECT_EQ((std::vector<std::string>{"d.canDetach", "e.canAttach"}), log);

    // Only the attached delegate can detach, and only with its consent.
    log.clear();
    // e is not attached, so it is turned down without a question and leaves no entry in the list.
    EXPECT_FALSE(e.detachWithIME());
    d.canDetach = false;
    EXPECT_FALSE(d.detachWithIME());
    // The text arriving at d shows that neither failed detach has loosened it.
    ime()->dispatchInsertText("still d", 7);
    EXPECT_EQ((std::vector<std::string>{"d.canDetach", "d.insert:still d"}), log);

    d.canDetach = true;
    log.clear();
    EXPECT_TRUE(d.detachWithIME());
    ime()->dispatchInsertText("lost", 4);
    ime()->dispatchDeleteBackward();
    // The list ends with didDetach: the text and the deletion sent afterwards are dropped, not
    // kept for a later delegate.
    EXPECT_EQ((std::vector<std::string>{"d.canDetach", "d.didDetach"}), log);
}

TEST(IMEDispatcherTest, DefaultDelegateNeverAttaches) {
    PlainDelegate plain;
    // A delegate has to override the consent question to receive input; the second call fails
    // because nothing was attached.
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_FALSE(plain.detachWithIME());
}

TEST(IMEDispatcherTest, EmptyTextIsDropped) {
    std::vector<std::string> log;
    RecordingDelegate d("d", log);
    ASSERT_TRUE(d.attachWithIME());
    log.clear();
    // Either sign of emptiness is enough: real text with length 0, or a null pointer with a length
    // of 3.
    ime()->dispatchInsertText("abc", 0);
    ime()->dispatchInsertText(nullptr, 3);
    EXPECT_TRUE(log.empty());
}

TEST(IMEDispatcherTest, DestroyedAttachedDelegateReceivesNothingMore) {
    std::vector<std::string> log;
    RecordingDelegate other("other", log);
    auto d = std::make_unique<RecordingDelegate>("d", log);
    ASSERT_TRUE(d->attachWithIME());
    // Destroyed while attached and without detachWithIME(). The list is cleared afterwards, so
    // only calls made after the destruction would count.
    d.reset();

    log.clear();
    ime()->dispatchInsertText("x", 1);
    ime()->dispatchDeleteBackward();
    EXPECT_TRUE(log.empty());

    // Nothing is attached any more, so another delegate attaches without
    // anyone being asked to let go.
    EXPECT_TRUE(other.attachWithIME());
    EXPECT_EQ((std::vector<std::string>{"other.canAttach", "other.didAttach"}), log);
}

TEST(IMEDispatcherTest, KeyboardNoticesReachEveryDelegateNewestFirst) {
    std::vector<std::string> log;
    // Constructing a delegate is enough to be told about the keyboard; neither of these two
    // attaches. e is the newer one and so comes first in each pair.
    RecordingDelegate d("d", log);
    RecordingDelegate e("e", log);
    KeyboardNotificationInfo info;
    info.duration = 0.25f;

    ime()->dispatchKeyboardWillShow(info);
    ime()->dispatchKeyboardDidShow(info);
    ime()->dispatchKeyboardWillHide(info);
    ime()->dispatchKeyboardDidHide(info);
    EXPECT_EQ((std::vector<std::string>{"e.willShow:0.250000", "d.willShow:0.250000", "e.didShow", "d.didShow",
                                        "e.willHide", "d.willHide", "e.didHide", "d.didHide"}),
              log);
}

TEST(IMEDispatcherTest, DelegateDestroyedDuringNoticeIsSkipped) {
    std::vector<std::string> log;
    auto d = std::make_unique<RecordingDelegate>("d", log);
    RecordingDelegate e("e", log);
    // e is told first and destroys d, which must then not be called.
    e.onKeyboardWillShow = [&] { d.reset(); };
    KeyboardNotificationInfo info;
    // The set of delegates shrinks while the dispatcher is walking it, so the walk must not go on
    // to the destroyed d. e's entry reads 0.000000 because no duration was set.
    ime()->dispatchKeyboardWillShow(info);
    EXPECT_EQ((std::vector<std::string>{"e.willShow:0.000000"}), log);
}
