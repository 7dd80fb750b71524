#pragma once
// Shared pieces of the action tests: actions that write what happens to them
// into a trace, and a fixture with a fresh Director on the GL table that
// does nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionSpeedFollow.h"
#include "scene2d/ActionManager.h"

namespace cairn {
namespace actiontest {

using Trace = std::vector<std::string>;

inline std::string fmt(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.4g", static_cast<double>(v));
    return text;
}

// An interval action that notes "<name> start", "<name> <t>" and
// "<name> stop". Its reverse is named "<name>~".
class TraceInterval : public ActionInterval {
public:
    static TraceInterval* create(const std::string& name, float duration, Trace* trace) {
        return createAction<TraceInterval>([&](TraceInterval* a) {
            a->_name = name;
            a->_trace = trace;
            return a->initWithDuration(duration);
        });
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _trace->push_back(_name + " start");
    }
    void update(float t) override { _trace->push_back(_name + " " + fmt(t)); }
    void stop() override {
        _trace->push_back(_name + " stop");
        ActionInterval::stop();
    }
    TraceInterval* clone() const override { return create(_name, _duration, _trace); }
    TraceInterval* reverse() const override { return create(_name + "~", _duration, _trace); }

private:
    std::string _name;
    Trace* _trace = nullptr;
};

class TraceInstant : public ActionInstant {
public:
    static TraceInstant* create(const std::string& name, Trace* trace) {
        return createAction<TraceInstant>([&](TraceInstant* a) {
            a->_name = name;
            a->_trace = trace;
            return true;
        });
    }
    void startWithTarget(Node* target) override {
        ActionInstant::startWithTarget(target);
        _trace->push_back(_name + " start");
    }
    void update(float t) override {
        ActionInstant::update(t);
        _trace->push_back(_name + " " + fmt(t));
    }
    void stop() override {
        _trace->push_back(_name + " stop");
        ActionInstant::stop();
    }
    TraceInstant* clone() const override { return create(_name, _trace); }
    TraceInstant* reverse() const override { return create(_name + "~", _trace); }

private:
    std::string _name;
    Trace* _trace = nullptr;
};

// An action for the manager tests: each step notes "<name> step" and runs
// the hook; done once `finish` is set.
class HookAction : public Action {
public:
    static HookAction* create(const std::string& name, Trace* trace, std::function<void(HookAction*)> hook = {}) {
        return createAction<HookAction>([&](HookAction* a) {
            a->name = name;
            a->trace = trace;
            a->hook = std::move(hook);
            return true;
        });
    }
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        trace->push_back(name + " start");
    }
    void step(float) override {
        trace->push_back(name + " step");
        if (hook) hook(this);
    }
    void stop() override {
        trace->push_back(name + " stop");
        Action::stop();
    }
    bool isDone() const override { return finish; }
    ~HookAction() override {
        if (trace) trace->push_back(name + " gone");
    }

    std::string name;
    Trace* trace = nullptr;
    std::function<void(HookAction*)> hook;
    bool finish = false;
};

// A node that notes when it is destroyed.
class MortalNode : public Node {
public:
    static MortalNode* create(bool* gone) {
        auto* node = new MortalNode();
        node->init();
        node->_gone = gone;
        node->autorelease();
        return node;
    }
    ~MortalNode() override {
        if (_gone) *_gone = true;
    }

private:
    bool* _gone = nullptr;
};

class ActionTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        sgtest::SceneGraphTest::SetUp();
        useView(480, 320);
        manager = director->getActionManager();
    }
    // Drops what the test made so far, so that only real owners hold it.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    ActionManager* manager = nullptr;
};

}  // namespace actiontest
}  // namespace cairn
