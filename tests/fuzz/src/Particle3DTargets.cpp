// Particle scripts and particle material scripts: lexer, parser and
// compiler over the text, then the material translators, the routing of
// every object and the value readers over every property.
#include <algorithm>
#include <vector>

#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PUTranslateManager.h"

using namespace cairn;

// Takes one script through compile, material translation, a walk over the whole node tree and a
// short run of the system. The stages share the one node list from the compiler, which therefore
// stays in scope until the last of them is done.
CAIRN_FUZZ_TARGET(particle_script) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("fuzz_script.pu", data, size);
    {
        // Private compiler and cache: nothing stays from one input to the next.
        PUScriptCompiler compiler;
        bool first = false;
        const PUAbstractNodeList* nodes = compiler.compile(path, first);
        if (nodes) {
            PUMaterialCache cache;
            PUTranslateManager::getInstance()->translateMaterialSystem(&cache, nodes);

            PUScriptTranslator reader;
            // An explicit stack replaces recursion, so deep nesting in a script uses heap instead
            // of call stack. Only objects and properties push further nodes; a node of another
            // type is popped and dropped, which lets the loop end.
            std::vector<PUAbstractNode*> pending(nodes->begin(), nodes->end());
            while (!pending.empty()) {
                PUAbstractNode* node = pending.back();
                pending.pop_back();
                if (node->type == PUAbstractNodeType::OBJECT) {
                    auto* object = static_cast<PUObjectAbstractNode*>(node);
                    PUTranslateManager::getInstance()->getTranslator(object);
                    pending.insert(pending.end(), object->children.begin(), object->children.end());
                    pending.insert(pending.end(), object->values.begin(), object->values.end());
                } else if (node->type == PUAbstractNodeType::PROPERTY) {
                    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
                    // Tries the property as each type from 0 up to VAL_QUATERNION, whatever its
                    // name suggests, so readers also meet values of the wrong kind. A type
                    // numbered above VAL_QUATERNION would not be reached.
                    for (int type = 0; type <= PUScriptTranslator::VAL_QUATERNION; ++type)
                        reader.passValidateProperty(&compiler, prop, prop->name,
                                                    static_cast<PUScriptTranslator::ValidationType>(type));
                    Quaternion q;
                    // A property without values passes an empty range here.
                    reader.getQuaternion(prop->values.begin(), prop->values.end(), &q, 6);
                    pending.insert(pending.end(), prop->values.begin(), prop->values.end());
                }
            }
            // The system the script describes, started and run a few frames;
            // quotas are cut so one input stays fast.
            PUParticleSystem3D* system = PUParticleSystem3D::create();
            if (system && PUTranslateManager::getInstance()->translateParticleSystem(system, nodes)) {
                for (Node* child : system->getChildren()) {
                    auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
                    if (!technique) continue;
                    // The cuts come after translation, which may set quotas from the script, and
                    // before the start. They only lower: a quota of 5000 becomes 64, one of 10
                    // stays 10.
                    technique->setParticleQuota(std::min(technique->getParticleQuota(), 64u));
                    technique->setEmittedEmitterQuota(std::min(technique->getEmittedEmitterQuota(), 4u));
                    technique->setEmittedSystemQuota(std::min(technique->getEmittedSystemQuota(), 2u));
                }
                system->startParticleSystem();
                // Three steps of 1/60 s, 0.05 s of simulated time in all.
                for (int frame = 0; frame < 3; ++frame) {
                    system->update(1.0f / 60.0f);
                    for (Node* child : system->getChildren()) child->update(1.0f / 60.0f);
                }
                // Cloned before the stop, so the copy is made from a system that has already run.
                system->clone();
                system->stopParticleSystem();
            }
            delete nodes->front()->clone();
            // Must follow the last use of the system, since clearing the pool releases the objects
            // autoreleased for this input.
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }
}
