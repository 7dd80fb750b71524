/*
 * Turns the parsed nodes of a particle script into live objects: a named system node fills in the
 * particle system it is given, a technique node creates a child system, and a dynamic attribute
 * node creates a value object. Each translate() walks the node's children in script order, handing
 * nested objects to processNode and matching properties by name. The object is stored on its node
 * with setContext before that walk, which is how a technique finds the system it must attach to. A
 * property that fails validation or parsing is skipped and leaves its setting as it was.
 */
#include "particle3d/PUParticleSystem3DTranslator.h"

#include <new>

#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

namespace {

// The first value of a property, or null.
PUAbstractNode* puSystemTranslatorFirst(PUPropertyAbstractNode* prop) {
    // front() on an empty vector is undefined, so a property without values gives null. Callers
    // dereference the result only after passValidateProperty has accepted the property, so keep
    // that order in the && chains.
    return prop->values.empty() ? nullptr : prop->values.front();
}

}  // namespace

// Fills in the existing _system instead of creating one. A null node, a node that is not an
// object, an unnamed system or a missing _system is ignored without an error.
void PUParticleSystem3DTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::OBJECT) return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    if (obj->name.empty() || !_system) return;
    // Set only past the checks above, so an unnamed system does not count as built.
    _builtNamedSystem = true;
    // Must come before the children are walked: a technique looks up this context on its parent
    // node and would otherwise stay unattached.
    obj->setContext(_system, PUContextKind::SYSTEM);
    _system->setName(obj->name);

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            processNode(compiler, child);
        } else if (child->type == PUAbstractNodeType::PROPERTY) {
            // Names other than the three handled below are passed over silently, whereas a
            // technique reports unknown ones.
            auto* prop = static_cast<PUPropertyAbstractNode*>(child);
            if (prop->name == "scale") {
                if (!passValidateProperty(compiler, prop, prop->name, VAL_VECTOR3)) continue;
                Vec3 v;
                // The vector is read into a local first, so a failed parse changes none of the
                // three axes. For example, "scale 1 2 3" sets X to 1, Y to 2 and Z to 3.
                if (getVector3(prop->values.begin(), prop->values.end(), &v)) {
                    _system->setScaleX(v.x);
                    _system->setScaleY(v.y);
                    _system->setScaleZ(v.z);
                }
            } else if (prop->name == "scale_velocity") {
                float f = 0.0f;
                if (passValidateProperty(compiler, prop, prop->name, VAL_REAL) &&
                    getFloat(*puSystemTranslatorFirst(prop), &f))
                    _system->setParticleSystemScaleVelocity(f);
            } else if (prop->name == "keep_local") {
                bool b = false;
                if (passValidateProperty(compiler, prop, prop->name, VAL_BOOL) &&
                    getBoolean(*puSystemTranslatorFirst(prop), &b))
                    _system->setKeepLocal(b);
            }
        } else {
            errorUnexpectedToken(compiler, child);
        }
    }
}

// Creates a new system for the technique and makes it a child of the system found on the parent
// node. The node must be a non-null object, as the cast is unchecked. Unlike a system, a technique
// may have an empty name.
void PUTechniqueTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    _system = PUParticleSystem3D::create();
    if (!_system) return;
    // With no parent node, or no system context on it, the technique is still built and filled in
    // but is added to no parent here.
    if (obj->parent)
        if (auto* parent = static_cast<PUParticleSystem3D*>(obj->parent->contextOf(PUContextKind::SYSTEM)))
            parent->addChild(_system);
    _system->setName(obj->name);
    obj->setContext(_system, PUContextKind::SYSTEM);
    PUParticleSystem3D* system = _system;

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            // Nested objects are translated where they stand among the properties. An emitter
            // written before "default_particle_width 20" is translated while the width is still
            // the default 50; one written after it sees 20.
            processNode(compiler, child);
            continue;
        }
        if (child->type != PUAbstractNodeType::PROPERTY) {
            errorUnexpectedToken(compiler, child);
            continue;
        }
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        const std::string& name = prop->name;
        PUAbstractNode* first = puSystemTranslatorFirst(prop);
        bool b = false;
        float f = 0.0f;
        unsigned int u = 0;
        std::string s;
        if (name == "enabled") {
            if (passValidateProperty(compiler, prop, name, VAL_BOOL) && getBoolean(*first, &b)) system->setEnabled(b);
        } else if (name == "position") {
            Vec3 v;
            if (passValidateProperty(compiler, prop, name, VAL_VECTOR3) &&
                getVector3(prop->values.begin(), prop->values.end(), &v))
                system->setPosition3D(v);
        } else if (name == "keep_local") {
            if (passValidateProperty(compiler, prop, name, VAL_BOOL) && getBoolean(*first, &b)) system->setKeepLocal(b);
        } else if (name == "visual_particle_quota") {
            if (passValidateProperty(compiler, prop, name, VAL_UINT) && getUInt(*first, &u))
                system->setParticleQuota(u);
        } else if (name == "emitted_emitter_quota") {
            if (passValidateProperty(compiler, prop, name, VAL_UINT) && getUInt(*first, &u))
                system->setEmittedEmitterQuota(u);
        } else if (name == "emitted_technique_quota") {
            // Quotas are stored as written and cut later, when the pools are built: a quota of
            // 1000 is kept as 1000 here but yields at most 256 technique clones.
            if (passValidateProperty(compiler, prop, name, VAL_UINT) && getUInt(*first, &u))
                system->setEmittedSystemQuota(u);
        } else if (name == "emitted_affector_quota" || name == "emitted_system_quota" || name == "lod_index" ||
                   name == "spatial_hashing_cell_dimension" || name == "spatial_hashing_cell_overlap" ||
                   name == "spatial_hashtable_size" || name == "spatial_hashing_update_interval" ||
                   name == "use_alias") {
            // Read by no one.
        } else if (name == "material") {
            if (passValidateProperty(compiler, prop, name, VAL_STRING) && getString(*first, &s)) {
                system->setMaterialName(s);
                // The name is kept even when the cache has no such material; the blend function
                // then stays unchanged.
                if (PUMaterial* material = PUMaterialCache::getInstance()->getMaterial(s))
                    system->setBlendFunc(material->blendFunc);
            }
        } else if (name == "default_particle_width") {
            if (passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*first, &f))
                system->setDefaultWidth(f);
        } else if (name == "default_particle_height") {
            if (passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*first, &f))
                system->setDefaultHeight(f);
        } else if (name == "default_particle_depth") {
            if (passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*first, &f))
                system->setDefaultDepth(f);
        } else if (name == "max_velocity") {
            // setMaxVelocity also marks the limit as set, so writing the default 9999 in a script
            // differs from leaving the property out.
            if (passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*first, &f)) system->setMaxVelocity(f);
        } else {
            // The ignored names have their own empty branch above so that scripts using them do
            // not end up here.
            errorUnexpectedProperty(compiler, prop);
        }
    }
}

// Picks the attribute class from the object's name, then applies the properties that fit that
// class. The result is handed on through _dynamicAttribute and the node's context; nothing here
// deletes it.
void PUDynamicAttributeTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    // Stays null unless one of the two curved types is created, so the final step can test it
    // without a cast.
    PUDynamicAttributeCurved* curved = nullptr;
    if (type == "dyn_random") {
        _dynamicAttribute = new (std::nothrow) PUDynamicAttributeRandom();
    } else if (type == "dyn_curved_linear") {
        _dynamicAttribute = curved = new (std::nothrow) PUDynamicAttributeCurved();
    } else if (type == "dyn_curved_spline") {
        // The spline form interpolates along the spline of its points.
        _dynamicAttribute = curved = new (std::nothrow) PUDynamicAttributeCurved(PUDynamicAttributeCurved::IT_SPLINE);
    } else if (type == "dyn_oscillate") {
        _dynamicAttribute = new (std::nothrow) PUDynamicAttributeOscillate();
    } else {
        // Any other type name also gives a fixed attribute, without an error.
        _dynamicAttribute = new (std::nothrow) PUDynamicAttributeFixed();
    }
    PUDynamicAttribute* attribute = _dynamicAttribute;
    obj->setContext(attribute, PUContextKind::DYNAMIC_ATTRIBUTE);
    // The nothrow allocations give null on failure; the context is then null too and the children
    // are not read.
    if (!attribute) return;

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            processNode(compiler, child);
            continue;
        }
        if (child->type != PUAbstractNodeType::PROPERTY) {
            errorUnexpectedToken(compiler, child);
            continue;
        }
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        const std::string& name = prop->name;
        PUAbstractNode* first = puSystemTranslatorFirst(prop);
        // The kind guards the static_casts below. A known property on the wrong kind, such as
        // "min" on an oscillating attribute, is skipped silently.
        const auto kind = attribute->getType();
        float f = 0.0f;
        if (name == "min" || name == "max") {
            if (kind != PUDynamicAttribute::DAT_RANDOM) continue;
            if (!passValidateProperty(compiler, prop, name, VAL_REAL) || !getFloat(*first, &f)) continue;
            auto* random = static_cast<PUDynamicAttributeRandom*>(attribute);
            if (name == "min")
                random->setMin(f);
            else
                random->setMax(f);
        } else if (name == "control_point") {
            if (kind != PUDynamicAttribute::DAT_CURVED) continue;
            Vec2 v;
            // Points are added in script order, so "control_point 0.5 2" adds x 0.5 with y 2 after
            // those already read.
            if (passValidateProperty(compiler, prop, name, VAL_VECTOR2) &&
                getVector2(prop->values.begin(), prop->values.end(), &v))
                static_cast<PUDynamicAttributeCurved*>(attribute)->addControlPoint(v.x, v.y);
        } else if (name == "oscillate_frequency" || name == "oscillate_phase" || name == "oscillate_base" ||
                   name == "oscillate_amplitude") {
            if (kind != PUDynamicAttribute::DAT_OSCILLATE) continue;
            if (!passValidateProperty(compiler, prop, name, VAL_REAL) || !getFloat(*first, &f)) continue;
            auto* osc = static_cast<PUDynamicAttributeOscillate*>(attribute);
            if (name == "oscillate_frequency")
                osc->setFrequency(f);
            else if (name == "oscillate_phase")
                osc->setPhase(f);
            else if (name == "oscillate_base")
                osc->setBase(f);
            else
                osc->setAmplitude(f);
        } else if (name == "oscillate_type") {
            if (kind != PUDynamicAttribute::DAT_OSCILLATE) continue;
            std::string s;
            if (!passValidateProperty(compiler, prop, name, VAL_STRING) || !getString(*first, &s)) continue;
            auto* osc = static_cast<PUDynamicAttributeOscillate*>(attribute);
            // Any other word leaves the oscillation type as it was and reports nothing.
            if (s == "sine")
                osc->setOscillationType(PUDynamicAttributeOscillate::OSCT_SINE);
            else if (s == "square")
                osc->setOscillationType(PUDynamicAttributeOscillate::OSCT_SQUARE);
        } else {
            errorUnexpectedProperty(compiler, prop);
        }
    }
    // Only a spline needs its points in order and its range known.
    if (curved && curved->getInterpolationType() == PUDynamicAttributeCurved::IT_SPLINE) curved->processControlPoints();
}

}  // namespace cairn
