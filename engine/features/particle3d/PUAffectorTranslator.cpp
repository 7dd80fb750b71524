/*
 * Turns an affector node of a parsed particle script into a configured PUAffector. The translate
 * method gets the type's translator and a new affector from PUAffectorManager, attaches the
 * affector to the enclosing technique and to the node, then walks the children. It handles the
 * settings common to affectors itself and leaves the rest to the type's translator. The
 * puaffectorscript helpers read single values, and find the affector again from a child node.
 */
#include "particle3d/PUAffectorTranslator.h"

#include <new>

#include "particle3d/PUAffector.h"
#include "particle3d/PUAffectorManager.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PUParticleSystem3DTranslator.h"

namespace cairn {

namespace puaffectorscript {

// Works for direct children of an affector node, once translate has set the context on that node.
// The cast is unchecked, so whatever is stored under the AFFECTOR kind must be a PUAffector.
PUAffector* owningAffector(PUAbstractNode* node) {
    if (!node || !node->parent) return nullptr;
    return static_cast<PUAffector*>(node->parent->contextOf(PUContextKind::AFFECTOR));
}

// Validation runs first, and the short-circuit keeps values.front() from being reached on a
// property that failed it. The result is written only on success, so a caller's default survives a
// bad value. The other readers follow the same pattern.
bool readReal(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, float* result) {
    float f = 0.0f;
    if (!t.passValidateProperty(c, prop, prop->name, PUScriptTranslator::VAL_REAL) ||
        !t.getFloat(*prop->values.front(), &f))
        return false;
    *result = f;
    return true;
}

bool readUInt(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, unsigned int* result) {
    unsigned int u = 0;
    if (!t.passValidateProperty(c, prop, prop->name, PUScriptTranslator::VAL_UINT) ||
        !t.getUInt(*prop->values.front(), &u))
        return false;
    *result = u;
    return true;
}

bool readBool(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, bool* result) {
    bool b = false;
    if (!t.passValidateProperty(c, prop, prop->name, PUScriptTranslator::VAL_BOOL) ||
        !t.getBoolean(*prop->values.front(), &b))
        return false;
    *result = b;
    return true;
}

bool readString(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, std::string* result) {
    std::string s;
    if (!t.passValidateProperty(c, prop, prop->name, PUScriptTranslator::VAL_STRING) ||
        !t.getString(*prop->values.front(), &s))
        return false;
    *result = s;
    return true;
}

// Takes the whole range of values, where the scalar readers look at the first one only.
bool readVector3(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, Vec3* result) {
    Vec3 v;
    if (!t.passValidateProperty(c, prop, prop->name, PUScriptTranslator::VAL_VECTOR3) ||
        !t.getVector3(prop->values.begin(), prop->values.end(), &v))
        return false;
    *result = v;
    return true;
}

// Null means either an unreadable number or a failed allocation. The object comes from plain new
// and nothing here keeps it, so the caller has to take it over.
PUDynamicAttribute* readFixedAttribute(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop) {
    float f = 0.0f;
    if (!readReal(t, c, prop, &f)) return nullptr;
    auto* fixed = new (std::nothrow) PUDynamicAttributeFixed();
    if (fixed) fixed->setValue(f);
    return fixed;
}

// The translator is a local that ends with this call; the attribute is picked up afterwards from
// the node's own context. The node must not be null.
PUDynamicAttribute* translateAttributeObject(PUScriptCompiler* c, PUAbstractNode* node) {
    PUDynamicAttributeTranslator translator;
    translator.translate(c, node);
    return static_cast<PUDynamicAttribute*>(node->contextOf(PUContextKind::DYNAMIC_ATTRIBUTE));
}

}  // namespace puaffectorscript

// The node must be an object node, since the cast is unchecked. A type word without a translator
// or without an affector ends the call early: the node gets no context and its children are not
// visited.
void PUAffectorTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    PUAffectorManager* manager = PUAffectorManager::getInstance();
    PUScriptTranslator* typeTranslator = manager->getTranslator(type);
    if (!typeTranslator) return;
    _affector = manager->createAffector(type);
    if (!_affector) return;
    // PUAffector::clone looks the type up by this word, so it must be the registry's own.
    _affector->setAffectorType(type);

    if (PUParticleSystem3D* technique = enclosingTechnique(obj)) technique->addAffector(_affector);

    if (!obj->values.empty()) {
        std::string name;
        if (getString(*obj->values.front(), &name)) _affector->setName(name);
    }
    // Must come before the loop: code handling a child reaches the affector through its parent's
    // context, as owningAffector does.
    obj->setContext(_affector, PUContextKind::AFFECTOR);

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            // The type's translator has first claim on a nested object; the general processing
            // gets what it declines.
            if (!typeTranslator->translateChildObject(compiler, child)) processNode(compiler, child);
            continue;
        }
        if (child->type != PUAbstractNodeType::PROPERTY) {
            errorUnexpectedToken(compiler, child);
            continue;
        }
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        const std::string& name = prop->name;
        // The common names are tested first, so a type's translator is never offered a property
        // called "position" or "enabled", even when its value could not be read.
        if (name == "enabled") {
            bool b = false;
            if (puaffectorscript::readBool(*this, compiler, prop, &b)) _affector->setEnabled(b);
        } else if (name == "position") {
            Vec3 v;
            if (puaffectorscript::readVector3(*this, compiler, prop, &v)) _affector->setPosition(v);
        } else if (name == "mass_affector") {
            float f = 0.0f;
            if (puaffectorscript::readReal(*this, compiler, prop, &f)) _affector->setMass(f);
        } else if (name == "affect_specialisation") {
            std::string s;
            if (!puaffectorscript::readString(*this, compiler, prop, &s)) continue;
            // Any other word leaves the specialisation as it was.
            if (s == "special_default")
                _affector->setAffectSpecialisation(PUAffector::AFSP_DEFAULT);
            else if (s == "special_ttl_increase")
                _affector->setAffectSpecialisation(PUAffector::AFSP_TTL_INCREASE);
            else if (s == "special_ttl_decrease")
                _affector->setAffectSpecialisation(PUAffector::AFSP_TTL_DECREASE);
        } else if (name == "exclude_emitter") {
            // One property may list several emitters: the values A, B, A exclude A and B, each
            // stored once.
            for (PUAbstractNode* value : prop->values) {
                std::string emitterName;
                if (getString(*value, &emitterName)) _affector->addEmitterToExclude(emitterName);
            }
        } else if (!typeTranslator->translateChildProperty(compiler, child)) {
            errorUnexpectedProperty(compiler, prop);
        }
    }
}

}  // namespace cairn
