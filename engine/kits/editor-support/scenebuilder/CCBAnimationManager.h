#pragma once
// Plays the keyframe animations of one builder document. A run turns each
// animated property's keyframes into one chain of engine actions on its
// node, the callback and sound channels into two chains on the root node,
// and a delayed completion on the root node notes the finished sequence and
// starts the chained one. The node action managers do the per-frame work.
//
// Nodes are not retained: the document's root holds the manager as its user
// object, so the nodes it animates outlive it. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "actions/ActionInstant.h"
#include "base/Geometry.h"
#include "base/Map.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "base/WeakPtr.h"
#include "editor-support/scenebuilder/CCBActions.h"
#include "editor-support/scenebuilder/CCBKeyframe.h"
#include "editor-support/scenebuilder/CCBSequence.h"
#include "editor-support/scenebuilder/CCBSequenceProperty.h"
#include "scene2d/Node.h"

namespace scenebuilder {

class CCBAnimationManager : public cairn::Ref {
public:
    using PropertyMap = cairn::Map<std::string, CCBSequenceProperty*>;
    using SequenceMap = std::unordered_map<int, PropertyMap>;

    CCBAnimationManager();
    ~CCBAnimationManager() override;
    bool init() { return true; }

    bool isJSControlled() const { return _jsControlled; }
    void setJSControlled(bool controlled) { _jsControlled = controlled; }
    cairn::Ref* getOwner() const { return _owner; }
    void setOwner(cairn::Ref* owner) { _owner = owner; }

    cairn::Vector<CCBSequence*>& getSequences() { return _sequences; }
    void setSequences(const cairn::Vector<CCBSequence*>& seqs) { _sequences = seqs; }
    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
    void setAutoPlaySequenceId(int id) { _autoPlaySequenceId = id; }
    cairn::Node* getRootNode() const { return _rootNode; }
    void setRootNode(cairn::Node* node) { _rootNode = node; }

    void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
    const std::string& getDocumentControllerName() const { return _documentControllerName; }
    // The document's root may be one of its own callback or outlet nodes.
    // It owns this manager (as its user object), so the lists hold it by
    // its place alone: owning it back would keep the whole document alive.
    // Once the manager has lost its root, the lists leave it out.
    void addDocumentCallbackNode(cairn::Node* node) { addDocumentNode(_documentCallbackNodes, node); }
    void addDocumentCallbackName(const std::string& name) { _documentCallbackNames.push_back(cairn::Value(name)); }
    void addDocumentCallbackControlEvents(int events) {
        _documentCallbackControlEvents.push_back(cairn::Value(events));
    }
    cairn::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
    cairn::Vector<cairn::Node*> getDocumentCallbackNodes() const { return documentNodes(_documentCallbackNodes); }
    cairn::ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
    void addDocumentOutletNode(cairn::Node* node) { addDocumentNode(_documentOutletNodes, node); }
    void addDocumentOutletName(const std::string& name) { _documentOutletNames.push_back(cairn::Value(name)); }
    cairn::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
    cairn::Vector<cairn::Node*> getDocumentOutletNodes() const { return documentNodes(_documentOutletNodes); }
    cairn::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }

    const cairn::Size& getRootContainerSize() const { return _rootContainerSize; }
    void setRootContainerSize(const cairn::Size& size) { _rootContainerSize = size; }
    // The node's content size; the root container size for null.
    const cairn::Size& getContainerSize(cairn::Node* node) const;

    // Replaces what the node had.
    void addNode(cairn::Node* node, const SequenceMap& seq);
    void setBaseValue(const cairn::Value& value, cairn::Node* node, const std::string& propName);
    // Retains the object and releases the one it replaces.
    void setObject(cairn::Ref* obj, cairn::Node* node, const std::string& propName);
    // Creates an empty entry when there is none.
    cairn::Value& baseValueFor(cairn::Node* node, const std::string& propName);
    cairn::Ref* objectFor(cairn::Node* node, const std::string& propName) const;

    // -1 / 0 for a name no sequence has.
    int getSequenceId(const char* sequenceName) const;
    float getSequenceDuration(const char* sequenceName) const;
    // Null when idle.
    const char* getRunningSequenceName() const;
    std::string getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }

    // The entries of fromNode become toNode's, replacing toNode's own.
    void moveAnimationsFromNode(cairn::Node* fromNode, cairn::Node* toNode);

    // Null when the channel yields no action.
    cairn::Sequence* actionForCallbackChannel(CCBSequenceProperty* channel);
    cairn::Sequence* actionForSoundChannel(CCBSequenceProperty* channel);

    // An id that names no sequence logs a line and leaves every node as it
    // is: stopping and resetting them first would leave nothing to run.
    void runAnimationsForSequenceIdTweenDuration(int seqId, float tweenDuration);
    void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
    void runAnimationsForSequenceNamed(const char* name);

    // The clone of the action registered under a "<target type>:<name>"
    // key answers the callback keyframes of a script-controlled document.
    void setCallFuncForLuaCallbackNamed(cairn::CallFunc* callFunc, const std::string& callbackNamed);
    void debug() {}

    cairn::ActionInterval* actionForKeyframes(CCBKeyframe* from, CCBKeyframe* to, const std::string& propName,
                                              cairn::Node* node);
    void applyProperty(const std::string& propName, cairn::Node* node, const cairn::Value& value, cairn::Ref* obj,
                       float tweenDuration);
    void applyFirstFrame(cairn::Node* node, CCBSequenceProperty* seqProp, float tweenDuration);
    cairn::ActionInterval* easedAction(cairn::ActionInterval* action, int easingType, float easingOpt);
    void runPropertyKeyframes(cairn::Node* node, CCBSequenceProperty* seqProp, float tweenDuration);
    void onRunningSequenceFinished();

private:
    CCBSequence* sequenceFromSequenceId(int seqId) const;
    int positionTypeFor(cairn::Node* node, const std::string& propName) const;
    const cairn::Size& parentSize(cairn::Node* node) const;

    bool _jsControlled = false;
    // Weak, as is the root: each holds this manager, or outlives the
    // reader that does, and a script may hand the manager any node.
    cairn::WeakPtr<cairn::Ref> _owner;
    void addDocumentNode(std::vector<cairn::Node*>& list, cairn::Node* node);
    cairn::Vector<cairn::Node*> documentNodes(const std::vector<cairn::Node*>& list) const;

    cairn::Vector<CCBSequence*> _sequences;
    std::unordered_map<cairn::Node*, SequenceMap> _nodeSequences;
    std::unordered_map<cairn::Node*, std::unordered_map<std::string, cairn::Value>> _baseValues;
    std::unordered_map<cairn::Node*, std::unordered_map<std::string, cairn::Ref*>> _objects;
    int _autoPlaySequenceId = 0;
    cairn::WeakPtr<cairn::Node> _rootNode;
    cairn::Size _rootContainerSize;
    CCBSequence* _runningSequence = nullptr;
    cairn::ValueVector _documentOutletNames;
    // Null stands for the root; every other node is retained.
    std::vector<cairn::Node*> _documentOutletNodes;
    cairn::ValueVector _documentCallbackNames;
    std::vector<cairn::Node*> _documentCallbackNodes;
    cairn::ValueVector _documentCallbackControlEvents;
    cairn::ValueVector _keyframeCallbacks;
    cairn::Map<std::string, cairn::CallFunc*> _keyframeCallFuncs;
    std::string _documentControllerName;
    std::string _lastCompletedSequenceName;
    // Cleared when the manager dies: a completion left on a root node that
    // is no longer the manager's (a script may set another) must not call
    // back into a dead manager.
    std::shared_ptr<CCBAnimationManager*> _self;
};

}  // namespace scenebuilder
