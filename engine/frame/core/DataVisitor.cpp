/*
 * Routes each typed visit to visitObject, so a visitor that overrides only visitObject still
 * receives strings, arrays and dictionaries.
 */
#include "core/DataVisitor.h"

#include "core/CCArray.h"
#include "core/CCDictionary.h"
#include "core/CCString.h"

namespace cairn {

void DataVisitor::visit(const __String* p) { visitObject(p); }
void DataVisitor::visit(const __Array* p) { visitObject(p); }
void DataVisitor::visit(const __Dictionary* p) { visitObject(p); }

}  // namespace cairn
