/*
 * Turns an emitter block of a particle script into an emitter attached to its technique. The
 * manager maps a type word to a shared translator and to a factory; the block translator uses
 * both, attaches and names the new emitter, then stores it as the node's context before it visits
 * the children. A child goes first to the shared keywords and then to the type's own translator; a
 * block that neither takes is processed as a nested node, and a property that neither takes is
 * reported. Keywords with a dynamic attribute share one table of setters, whether written as a
 * number or as a block.
 */
#include "particle3d/PUEmitterManager.h"

#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PUParticleSystem3DTranslator.h"

namespace cairn {

PUEmitterManager* PUEmitterManager::getInstance() {
    static PUEmitterManager instance;
    return &instance;
}

// The result points at a member of the manager, so callers must not delete it, and blocks of one
// type share the same translator object. A new type needs a line here and in createEmitter:
// translate() asks here first and skips the block on null, so a type known only to the factory is
// never built from a script.
PUScriptTranslator* PUEmitterManager::getTranslator(const std::string& type) {
    if (type == "Box") return &_boxEmitterTranslator;
    if (type == "Circle") return &_circleEmitterTranslator;
    if (type == "Line") return &_lineEmitterTranslator;
    if (type == "MeshSurface") return &_meshSurfaceEmitterTranslator;
    if (type == "Point") return &_pointEmitterTranslator;
    if (type == "Position") return &_positionEmitterTranslator;
    if (type == "Slave") return &_slaveEmitterTranslator;
    if (type == "SphereSurface") return &_sphereSurfaceEmitterTranslator;
    return nullptr;
}

PUEmitter* PUEmitterManager::createEmitter(const std::string& type) {
    if (type == "Box") return CCPUBoxEmitter::create();
    if (type == "Circle") return PUCircleEmitter::create();
    if (type == "Line") return PULineEmitter::create();
    if (type == "MeshSurface") return PUMeshSurfaceEmitter::create();
    if (type == "Point") return PUPointEmitter::create();
    if (type == "Position") return PUPositionEmitter::create();
    if (type == "Slave") return PUSlaveEmitter::create();
    if (type == "SphereSurface") return PUSphereSurfaceEmitter::create();
    return nullptr;
}

namespace {

// Wraps a plain number so that a setter expecting a dynamic attribute can take it. The object
// comes from plain new and passes to the emitter through the setter. It is null only when the
// allocation fails.
PUDynamicAttribute* puEmitterTranslatorFixed(float value) {
    auto* a = new (std::nothrow) PUDynamicAttributeFixed();
    if (a) a->setValue(value);
    return a;
}

using PUEmitterTranslatorDynSetter = void (PUEmitter::*)(PUDynamicAttribute*);

// The keywords that take a dynamic attribute, as a property or a block.
PUEmitterTranslatorDynSetter puEmitterTranslatorDynSetterOf(const std::string& word) {
    // Built once, on the first call. Both forms of a keyword look it up, so a row added here
    // enables the property and the block together.
    static const struct {
        const char* word;
        PUEmitterTranslatorDynSetter setter;
    } kPUEmitterTranslatorDyn[] = {
        {"emission_rate", &PUEmitter::setDynEmissionRate},
        {"time_to_live", &PUEmitter::setDynTotalTimeToLive},
        {"mass", &PUEmitter::setDynParticleMass},
        {"velocity", &PUEmitter::setDynVelocity},
        {"duration", &PUEmitter::setDynDuration},
        {"repeat_delay", &PUEmitter::setDynRepeatDelay},
        {"angle", &PUEmitter::setDynAngle},
        {"all_particle_dimensions", &PUEmitter::setDynParticleAllDimensions},
        {"particle_width", &PUEmitter::setDynParticleWidth},
        {"particle_height", &PUEmitter::setDynParticleHeight},
        {"particle_depth", &PUEmitter::setDynParticleDepth},
    };
    // The comparison is by content and exact, since word is a std::string; "Mass" does not find
    // "mass".
    for (const auto& entry : kPUEmitterTranslatorDyn)
        if (word == entry.word) return entry.setter;
    return nullptr;
}

}  // namespace

void PUEmitterTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::OBJECT) return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string type = obj->name;
    PUEmitterManager* manager = PUEmitterManager::getInstance();
    PUScriptTranslator* typeTranslator = manager->getTranslator(type);
    if (!typeTranslator) return;
    _emitter = manager->createEmitter(type);
    PUEmitter* emitter = _emitter;
    if (!emitter) return;
    emitter->setEmitterType(type);
    // A block without a parent, or whose parent carries no system context, still gets its emitter
    // and has its children read, but no technique receives it.
    if (obj->parent)
        if (auto* technique = static_cast<PUParticleSystem3D*>(obj->parent->contextOf(PUContextKind::SYSTEM)))
            technique->addEmitter(emitter);
    // The first value after the type is the emitter's name. A value that cannot be read as a
    // string sets an empty name; with no value at all, setName is not called.
    if (!obj->values.empty()) {
        std::string name;
        if (!getString(*obj->values.front(), &name)) name.clear();
        emitter->setName(name);
    }
    // This must come before the loop below: translators reached from the children can find the
    // emitter only through their parent node's context.
    obj->setContext(emitter, PUContextKind::EMITTER);

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            auto* childObj = static_cast<PUObjectAbstractNode*>(child);
            // Shared attribute blocks come first, so a type's translator never sees a block whose
            // class name is in the setter table.
            if (translateDynamicAttribute(compiler, childObj, emitter)) continue;
            // Accepted without effect: the block is neither handed to a translator nor reported as
            // an error.
            if (childObj->className == "camera_dependency") continue;
            if (!typeTranslator->translateChildObject(compiler, child)) processNode(compiler, child);
        } else if (child->type == PUAbstractNodeType::PROPERTY) {
            auto* prop = static_cast<PUPropertyAbstractNode*>(child);
            // A shared keyword ends here even when its value was bad, which keeps it from also
            // being reported as an unexpected property.
            if (translateCommonProperty(compiler, prop, emitter)) continue;
            if (!typeTranslator->translateChildProperty(compiler, child)) errorUnexpectedProperty(compiler, prop);
        } else {
            errorUnexpectedToken(compiler, child);
        }
    }
}

bool PUEmitterTranslator::translateDynamicAttribute(PUScriptCompiler* compiler, PUObjectAbstractNode* child,
                                                    PUEmitter* emitter) {
    // The class name of the block is the keyword, so a block headed "velocity" selects
    // setDynVelocity.
    const PUEmitterTranslatorDynSetter setter = puEmitterTranslatorDynSetterOf(child->className);
    if (!setter) return false;
    // The attribute translator leaves its result in the child's context, which is why the
    // attribute is fetched from there and not from a return value.
    PUDynamicAttributeTranslator attributeTranslator;
    attributeTranslator.translate(compiler, child);
    auto* attribute = static_cast<PUDynamicAttribute*>(child->contextOf(PUContextKind::DYNAMIC_ATTRIBUTE));
    // The emitter owns the attribute from here on; the node forgets it.
    child->setContext(nullptr, PUContextKind::NONE);
    if (attribute) (emitter->*setter)(attribute);
    // The block counts as handled even if no attribute came out of it; the emitter then keeps the
    // value it had.
    return true;
}

// True when the keyword is one every emitter shares, applied or not.
bool PUEmitterTranslator::translateCommonProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                                  PUEmitter* emitter) {
    const std::string& name = prop->name;
    const PUAbstractNodeList& values = prop->values;
    // Null for a property without values. The branches below dereference it only after their
    // validation call has succeeded, so the order within those conditions matters.
    PUAbstractNode* first = values.empty() ? nullptr : values.front();
    float f = 0.0f;
    bool b = false;
    unsigned int u = 0;
    Vec3 v3;
    Vec4 v4;
    Quaternion q;

    // The number form of a dynamic attribute: "mass 2.5" gives setDynParticleMass a fixed
    // attribute holding 2.5. If validation or reading fails, the setter is not called.
    if (const PUEmitterTranslatorDynSetter setter = puEmitterTranslatorDynSetterOf(name)) {
        if (passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*first, &f))
            (emitter->*setter)(puEmitterTranslatorFixed(f));
        return true;
    }
    // The four flags share one validation and one read; the inner chain only picks the setter. A
    // name added to this condition needs its own branch, or it falls to the last one and sets
    // force emission.
    if (name == "enabled" || name == "auto_direction" || name == "keep_local" || name == "force_emission") {
        if (!passValidateProperty(compiler, prop, name, VAL_BOOL) || !getBoolean(*first, &b)) return true;
        if (name == "enabled")
            emitter->setEnabled(b);
        else if (name == "auto_direction")
            emitter->setAutoDirection(b);
        else if (name == "keep_local")
            emitter->setKeepLocal(b);
        else
            emitter->setForceEmission(b);
        return true;
    }
    // Vectors are read from the whole value list, since the components are separate values; the
    // single-value keywords read just the first.
    if (name == "position" || name == "direction") {
        if (!passValidateProperty(compiler, prop, name, VAL_VECTOR3) || !getVector3(values.begin(), values.end(), &v3))
            return true;
        if (name == "position")
            emitter->setPosition(v3);
        else
            emitter->setParticleDirection(v3);
        return true;
    }
    // Each end of the range has two spellings with the same meaning: "start_orientation_range" and
    // "range_start_orientation" both reach the range-start setter.
    const bool orientation = name == "orientation";
    const bool rangeStart = name == "start_orientation_range" || name == "range_start_orientation";
    const bool rangeEnd = name == "end_orientation_range" || name == "range_end_orientation";
    if (orientation || rangeStart || rangeEnd) {
        if (!passValidateProperty(compiler, prop, name, VAL_QUATERNION) ||
            !getQuaternion(values.begin(), values.end(), &q))
            return true;
        if (orientation)
            emitter->setParticleOrientation(q);
        else if (rangeStart)
            emitter->setParticleOrientationRangeStart(q);
        else
            emitter->setParticleOrientationRangeEnd(q);
        return true;
    }
    const bool coordsStart = name == "start_texture_coords_range" || name == "start_texture_coords";
    const bool coordsEnd = name == "end_texture_coords_range" || name == "end_texture_coords";
    if (coordsStart || coordsEnd || name == "texture_coords") {
        if (!passValidateProperty(compiler, prop, name, VAL_UINT) || !getUInt(*first, &u)) return true;
        // The setters receive a 16-bit cell index, so only the low 16 bits are kept: 7 stays 7,
        // while 65537 becomes 1.
        const auto cell = static_cast<unsigned short>(u & 0xFFFFu);
        if (coordsStart)
            emitter->setParticleTextureCoordsRangeStart(cell);
        else if (coordsEnd)
            emitter->setParticleTextureCoordsRangeEnd(cell);
        else
            emitter->setParticleTextureCoords(cell);
        return true;
    }
    if (name == "start_colour_range" || name == "end_colour_range" || name == "colour") {
        if (!passValidateProperty(compiler, prop, name, VAL_COLOUR) ||
            !getVector4(values.begin(), values.end(), &v4, 4))
            return true;
        if (name == "start_colour_range")
            emitter->setParticleColourRangeStart(v4);
        else if (name == "end_colour_range")
            emitter->setParticleColourRangeEnd(v4);
        else
            emitter->setParticleColour(v4);
        return true;
    }
    // Takes the kind of particle to emit and then the name of the thing emitted: "emits
    // emitter_particle Core" sets EMITS_EMITTER and the name "Core". A kind that is not a string
    // changes nothing.
    if (name == "emits") {
        if (!passValidatePropertyNumberOfValues(compiler, prop, name, 2) || !first) return true;
        std::string kind;
        if (!getString(*first, &kind)) return true;
        if (kind == "visual_particle")
            emitter->setEmitsType(PUEmitter::EMITS_VISUAL);
        else if (kind == "technique_particle")
            emitter->setEmitsType(PUEmitter::EMITS_TECHNIQUE);
        else if (kind == "emitter_particle")
            emitter->setEmitsType(PUEmitter::EMITS_EMITTER);
        else if (kind == "affector_particle")
            emitter->setEmitsType(PUEmitter::EMITS_AFFECTOR);
        else if (kind == "system_particle")
            emitter->setEmitsType(PUEmitter::EMITS_SYSTEM);
        // The kind is the front value and the name the back one, so they are distinct only when
        // there are at least two values.
        if (values.size() > 1) {
            std::string emitsName;
            if (getString(*values.back(), &emitsName)) emitter->setEmitsName(emitsName);
        }
        return true;
    }
    // False passes the property on to the type's translator, which has the last chance before the
    // error.
    return false;
}

}  // namespace cairn
