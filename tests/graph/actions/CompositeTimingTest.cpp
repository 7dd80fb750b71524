// Interval timing and the composite actions, as traces of what each child
// receives per step.
#include <cmath>

#include "TestSupport.h"
#include "ActionTestSupport.h"
#include "base/Log.h"

namespace cairn {
namespace {

using actiontest::Trace;
using actiontest::TraceInstant;
using actiontest::TraceInterval;

// One row of the table. Without stopAfter, expected needs one entry more than dts; with it, two
// more. An empty entry means that no child received anything.
struct TimingCase {
    const char* name;
    std::function<FiniteTimeAction*(Trace*)> make;
    std::vector<float> dts;
    // [0]: what the start did; then one line per step; "done" ends the
    // step after which the composite reports done; a last "stop" line is
    // what stop did, when the case stops it.
    std::vector<std::string> expected;
    bool stopAfter = false;
};

// Puts the events of one step on one line, in the order they happened; an empty trace gives an
// empty string.
std::string joined(const Trace& trace) {
    std::string out;
    for (const std::string& line : trace) out += (out.empty() ? "" : "; ") + line;
    return out;
}

class CompositeTimingTest : public actiontest::ActionTest {};

TEST_F(CompositeTimingTest, ChildrenReceiveExactlyTheseStartsUpdatesAndStops) {
    // The first step after a start counts as 0 whatever its dt, so steps of 0.5, 0.5, 0.5 over 1 s
    // give 0, 0.5, 1. That is why many rows begin with a step of 0. A zero duration skips this and
    // goes straight to 1. A sequence starts its children from its updates and not from its own
    // start, hence the empty first entries.
    const std::vector<TimingCase> cases = {
        {"first tick discards dt",
         [](Trace* t) { return TraceInterval::create("A", 1, t); },
         {0.5f, 0.5f, 0.5f},
         {"A start", "A 0", "A 0.5", "A 1; done"}},
        {"zero duration", [](Trace* t) { return TraceInterval::create("A", 0, t); }, {0.1f}, {"A start", "A 1; done"}},
        {"two instants in a sequence",
         [](Trace* t) { return Sequence::create(TraceInstant::create("I", t), TraceInstant::create("J", t), nullptr); },
         {0.1f},
         {"", "I start; I 1; I stop; J start; J 1; done"}},
        {"one action is padded and runs alone",
         [](Trace* t) { return Sequence::create(TraceInterval::create("A", 1, t), nullptr); },
         {0, 1},
         {"", "A start; A 0", "A 1; A stop; done"}},
        {"a zero-duration first child is run whole before the second",
         [](Trace* t) {
             // A takes no share of the time, so progress 0 already belongs to B. A is still
             // started, given 1 and stopped first, so its end state is in place before B starts.
             return Sequence::createWithTwoActions(TraceInterval::create("A", 0, t), TraceInterval::create("B", 1, t));
         },
         {0, 0.5f, 0.5f},
         {"", "A start; A 1; A stop; B start; B 0", "B 0.5", "B 1; done"}},
        {"a step over the first child finishes it first",
         [](Trace* t) {
             // The whole lasts 2 s and A ends at 0.5. After 1.5 s progress is 0.75, which is (0.75
             // - 0.5) / 0.5 = 0.5 for B. A had only seen 0, so it gets its 1 and its stop before B
             // starts.
             return Sequence::createWithTwoActions(TraceInterval::create("A", 1, t), TraceInterval::create("B", 1, t));
         },
         {0, 1.5f, 1},
         {"", "A start; A 0", "A 1; A stop; B start; B 0.5", "B 1; done"}},
        {"a sequence stops only the child that ran last",
         [](Trace* t) {
             // A was already stopped when the sequence moved on to B, so stopping the sequence
             // must not stop it a second time.
             return Sequence::createWithTwoActions(TraceInterval::create("A", 1, t), TraceInterval::create("B", 1, t));
         },
         {0, 1.5f},
         {"", "A start; A 0", "A 1; A stop; B start; B 0.5", "B stop"},
         true},
        {"stepping backwards (reverse time of a sequence)",
         [](Trace* t) {
             // The sequence receives 1 - t. At t = 0 it gets 1, so A is run whole and B starts at
             // its end. After 1.5 s of 2 it gets 0.25, which lies in A's half: B is taken back to
             // 0 and stopped, then A starts again at 0.25 / 0.5 = 0.5.
             return ReverseTime::create(
                 Sequence::createWithTwoActions(TraceInterval::create("A", 1, t), TraceInterval::create("B", 1, t)));
         },
         {0, 0.5f, 1, 0.5f},
         {"", "A start; A 1; A stop; B start; B 1", "B 0.5", "B 0; B stop; A start; A 0.5", "A 0; done"}},
        {"spawn of 1 s and 3 s pads the short one",
         [](Trace* t) {
             // The 1 s child is put in a sequence with a 2 s delay. The start therefore shows only
             // B, as the sequence starts A at its first update. After 1.5 s of 3, A is past its
             // third and gets 1 and stop, while B gets 0.5.
             return Spawn::create(TraceInterval::create("A", 1, t), TraceInterval::create("B", 3, t), nullptr);
         },
         {0, 1.5f, 1.5f},
         {"B start", "A start; A 0; B 0", "A 1; A stop; B 0.5", "B 1; done"}},
        {"the reversed spawn runs the delay first",
         [](Trace* t) {
             // Reversing puts the 2 s delay in front of A~, so the first step reaches only B~.
             // After 2.25 s progress is 0.75, and A~ gets (0.75 - 2/3) / (1/3) = 0.25.
             return Spawn::createWithTwoActions(TraceInterval::create("A", 1, t), TraceInterval::create("B", 3, t))
                 ->reverse();
         },
         {0, 2.25f, 0.75f},
         {"B~ start", "B~ 0", "A~ start; A~ 0.25; B~ 0.75", "A~ 1; B~ 1; done"}},
        {"repeat crossing two boundaries, completing at t = 1",
         [](Trace* t) { return Repeat::create(TraceInterval::create("A", 1, t), 3); },
         {0, 2.5f, 0.5f},
         // After a boundary the inner action gets the repeat's progress past the
         // repetition's start (2.5 / 3 - 2 / 3), not that progress rescaled.
         {"A start", "A 0", "A 1; A stop; A start; A 1; A stop; A start; A 0.1667",
          "A 1; A stop; A start; A stop; done"}},
        {"repeat whose last boundary rounds past 1 still completes at t = 1",
         // 0.9 s x 9: share x 9 is 1.00000012 in floats, so the loop stops
         // after eight repetitions and the end completes the ninth.
         [](Trace* t) { return Repeat::create(TraceInterval::create("A", 0.9f, t), 9); },
         {0, 9},
         {"A start", "A 0",
          [] {
              // Eight boundaries that each finish A and start it again, then the ending that
              // finishes the ninth run without a new start: nine times "A 1" in all.
              std::string s;
              for (int i = 0; i < 8; ++i) s += "A 1; A stop; A start; ";
              return s + "A 1; A stop; done";
          }()}},
        {"repeat of an instant runs every repetition in one step",
         [](Trace* t) { return Repeat::create(TraceInstant::create("I", t), 3); },
         {0.1f},
         {"I start", "I 1; I stop; I start; I 1; I stop; I start; I 1; I stop; done"}},
        {"repeat of a sequence of instants finishes too",
         [](Trace* t) {
             return Repeat::create(
                 Sequence::create(TraceInstant::create("I", t), TraceInstant::create("J", t), nullptr), 2);
         },
         {0.1f},
         {"", "I start; I 1; I stop; J start; J 1; J stop; I start; I 1; I stop; J start; J 1; J stop; done"}},
        {"repeat forever restarts with the overshoot modulo the duration",
         [](Trace* t) { return RepeatForever::create(TraceInterval::create("A", 1, t)); },
         {0, 0.5f, 3},
         {"A start", "A 0", "A 0.5", "A 1; A start; A 0; A 0.5"}},
        {"targeted action: stop reaches the action only",
         [](Trace* t) { return TargetedAction::create(Node::create(), TraceInterval::create("A", 1, t)); },
         {0, 1},
         {"A start", "A 0", "A 1; done", "A stop"},
         true},
    };

    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        Node* node = Node::create();
        // Nothing here retains the action or the node. The autorelease pool keeps them alive until
        // the drain at the end of the pass.
        FiniteTimeAction* action = c.make(&trace);
        ASSERT_NE(action, nullptr);
        std::vector<std::string> got;
        // The action is started and stepped directly, without an action manager, so it receives
        // only the dts of the row. No one stops it at its end either, which is why finished rows
        // can end in "B 1; done" without "B stop".
        action->startWithTarget(node);
        got.push_back(joined(trace));
        for (float dt : c.dts) {
            // Cleared before each step, so an entry holds only what that step caused.
            trace.clear();
            action->step(dt);
            if (action->isDone()) trace.push_back("done");
            got.push_back(joined(trace));
        }
        if (c.stopAfter) {
            trace.clear();
            action->stop();
            got.push_back(joined(trace));
        }
        EXPECT_EQ(got, c.expected);
        // Drained inside the loop, while the trace whose address the actions were given still
        // exists, and so that no row leaves objects for the next.
        drainPool();
    }
}

TEST_F(CompositeTimingTest, TargetedActionWorksOnTheForcedTargetAndKeepsItsOwn) {
    Node* runOn = Node::create();
    Node* forced = Node::create();
    auto* move = TargetedAction::create(forced, MoveBy::create(1, Vec2(10, 0)));
    move->startWithTarget(runOn);
    // Uses up the first tick, whose dt is dropped. Without it the step of 1 would count as 0 and
    // the node would not move.
    move->step(0);
    move->step(1);
    EXPECT_EQ(forced->getPosition(), Vec2(10, 0));
    EXPECT_EQ(runOn->getPosition(), Vec2::ZERO);
    move->stop();
    // The target is the node the action was started on, not the forced one, and stop does not
    // clear it.
    EXPECT_EQ(move->getTarget(), runOn);
}

TEST_F(CompositeTimingTest, ActionFloatRunsFromToAndItsReverseBack) {
    for (bool reversed : {false, true}) {
        std::vector<float> seen;
        ActionFloat* f = ActionFloat::create(1, 10, 20, [&](float v) { seen.push_back(v); });
        // The reverse keeps the callback, so both directions write into the same vector.
        if (reversed) f = f->reverse();
        f->startWithTarget(Node::create());
        for (float dt : {0.0f, 0.5f, 0.5f}) f->step(dt);
        EXPECT_EQ(seen, reversed ? std::vector<float>({20, 15, 10}) : std::vector<float>({10, 15, 20}));
        EXPECT_TRUE(f->isDone());
    }
}

TEST_F(CompositeTimingTest, ProgressClampsTreatNaNAsMissing) {
    Trace trace;
    auto* a = TraceInterval::create("A", 1, &trace);
    a->startWithTarget(Node::create());
    a->step(0);
    // The sum is now -3, and the clamp turns the negative progress into 0 instead of passing it to
    // the child.
    a->step(-3);   // elapsed below 0: progress 0
    a->step(NAN);  // elapsed NaN: the clamps give 1 and elapsed never reaches the end
    EXPECT_EQ(trace, Trace({"A start", "A 0", "A 0", "A 1"}));
    // A comparison with NaN is false, so the action does not count as done although its child has
    // received 1. Code that waits for isDone would go on waiting.
    EXPECT_FALSE(a->isDone());
}

TEST_F(CompositeTimingTest, NullChildrenAreRefusedWithTheirMessages) {
    test::LogCapture logs;
    // A typed null, so that it can be passed as the first action of the variadic create, where the
    // plain nullptr ends the list.
    FiniteTimeAction* none = nullptr;
    // The null is the second action here and the first one in the spawn below, so both positions
    // are covered.
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), none), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(none, DelayTime::create(1)), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(Sequence::create(none, nullptr), nullptr);
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    // Null reaches these from careless callers: refused, not dereferenced.
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
    EXPECT_EQ(TargetedAction::create(Node::create(), nullptr), nullptr);
    EXPECT_TRUE(logs.contains("Sequence::initWithTwoActions error: action is nullptr!!"));
    EXPECT_TRUE(logs.contains("Spawn::initWithTwoActions error: action is nullptr!"));
    EXPECT_TRUE(logs.contains("RepeatForever::initWithAction error:action is nullptr!"));
    EXPECT_TRUE(logs.contains("ReverseTime::create error: action is nullptr!"));
    EXPECT_TRUE(logs.contains("TargetedAction::initWithTarget error: action is nullptr!"));

    // A composite made with new and never initialised is stepped safely.
    auto* bare = new Sequence();
    bare->startWithTarget(Node::create());
    bare->step(0.1f);
    bare->stop();
    // Made with new and not put in the pool, so the test holds the only reference it has to give
    // back.
    bare->release();
    EXPECT_TRUE(logs.contains("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!"));
}

TEST_F(CompositeTimingTest, VectorFormsFoldFromTheLeft) {
    Trace trace;
    Vector<FiniteTimeAction*> list;
    list.pushBack(TraceInterval::create("a", 1, &trace));
    list.pushBack(TraceInterval::create("b", 1, &trace));
    list.pushBack(TraceInterval::create("c", 2, &trace));
    Sequence* s = Sequence::create(list);
    ASSERT_NE(s, nullptr);
    // Durations add up in a sequence, 1 + 1 + 2 = 4. In the spawn below the longest child counts,
    // which is 2.
    EXPECT_FLOAT_EQ(s->getDuration(), 4);
    Spawn* p = Spawn::create(list);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), 2);
    s->startWithTarget(Node::create());
    // Only the sequence is run; the spawn is checked for its duration alone. The second step ends
    // exactly on the border of a and b. A border belongs to the later child, so a gets 1 and stop
    // and b gets start and 0 in that same step.
    for (float dt : {0.0f, 1.0f, 1.0f, 2.0f}) s->step(dt);
    EXPECT_EQ(trace,
              Trace({"a start", "a 0", "a 1", "a stop", "b start", "b 0", "b 1", "b stop", "c start", "c 0", "c 1"}));
    EXPECT_TRUE(s->isDone());
}

// A script engine that follows actions itself (script type 2) and takes
// every update it is offered.
class ActionFollowingEngine : public sgtest::RecordingScriptEngine {
public:
    // This type is what makes the actions offer their events to the engine before they act
    // themselves.
    ccScriptType getScriptType() override { return kScriptTypeJavascript; }
    // The return value decides who acts: 1 claims the event and the action skips its own update, 0
    // leaves the event alone.
    int sendEvent(ScriptEvent* event) override {
        if (event->type != kScriptActionEvent) return 0;
        auto* data = static_cast<ActionObjectScriptData*>(event->data);
        // Event type 0 carries the progress as a float behind param. Other types are recorded as
        // -1 without reading param, so the exact list in the test also shows that no other action
        // event was offered.
        offered.push_back(*data->eventType == 0 ? *static_cast<float*>(data->param) : -1);
        return 1;
    }
    std::vector<float> offered;
};

TEST_F(CompositeTimingTest, AScriptEngineThatFollowsActionsTakesTheirUpdates) {
    auto* engine = new ActionFollowingEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    Trace trace;
    auto* a = TraceInterval::create("A", 1, &trace);
    // The start is not taken over by the engine, so it still shows up in the trace.
    a->startWithTarget(Node::create());
    a->step(0);
    a->step(1);
    // Neither the native update nor the done flag was touched.
    EXPECT_EQ(trace, Trace({"A start"}));
    EXPECT_FALSE(a->isDone());
    EXPECT_EQ(engine->offered, std::vector<float>({0, 1}));
    // The manager is global. If it stayed, the engine would go on taking the updates of actions in
    // later tests. The checks above are EXPECT and not ASSERT, so a failure still reaches this
    // line.
    ScriptEngineManager::destroyInstance();
}

}  // namespace
}  // namespace cairn
