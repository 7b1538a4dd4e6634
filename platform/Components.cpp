/*
 * Implements class references, the component ownership tree and the class registry. Each
 * TClassInfo points to its parent, so inheritance checks and property lookups climb that chain to
 * TPersistent, whose Parent is null. A component joins its owner's list when it is constructed and
 * deletes its own list when it is destroyed. The registry maps names to TClassInfo objects so
 * streamed components can be recreated by name.
 */
#include "platform/Components.h"

#include <algorithm>
#include <map>

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent)
    if (c == &ancestor) return true;
  return false;
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  std::vector<const TPropInfo*> result;
  // The recursion puts ancestors' properties first: TComponent's Tag comes before a subclass's own
  // properties.
  if (Parent != nullptr) result = Parent->AllProperties();
  for (const TPropInfo& p : Properties) result.push_back(&p);
  return result;
}

const TPropInfo* TClassInfo::FindProperty(const std::string& name) const {
  // The first match going up the chain wins, so a subclass property hides an ancestor's property
  // of the same name.
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (p.Name == name) return &p;
  return nullptr;
}

const TClassInfo& TPersistent::Class() {
  // Create is left empty, so nothing can be constructed through TPersistent's class reference.
  static const TClassInfo info{"TPersistent", nullptr, {}, {}};
  return info;
}

void TPersistent::DefineExtraProperties(TFiler&) {}

const TClassInfo& TComponent::Class() {
  static const TClassInfo info{
      "TComponent",
      &TPersistent::Class(),
      [](TComponent* owner) { return new TComponent(owner); },
      {{"Tag", [](const TComponent& c) { return c.Tag(); },
        [](TComponent& c, int32_t v) { c.SetTag(v); }, 0}}};
  return info;
}

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (FOwner != nullptr) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go with their owner, last inserted first.
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    // Clearing the child's owner first keeps its destructor from searching this list while the
    // list is being emptied.
    child->FOwner = nullptr;
    FComponents.pop_back();
    // The child's destructor frees its own children the same way, so a whole subtree goes depth
    // first.
    delete child;
  }
  if (FOwner != nullptr) {
    auto& siblings = FOwner->FComponents;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

TComponent* TComponent::Components(int index) const {
  // The range check comes before the size_t cast, which would turn -1 into a huge index.
  if (index < 0 || index >= ComponentCount()) throw EListError(Format(SListIndexError, index));
  return FComponents[static_cast<size_t>(index)];
}

namespace {
std::map<std::string, const TClassInfo*>& Registry() {
  static std::map<std::string, const TClassInfo*> classes;
  return classes;
}
}  // namespace

void RegisterClass(const TClassInfo& cls) {
  auto& classes = Registry();
  // Check the whole ancestry first, so a refused class leaves the registry as it was.
  std::vector<const TClassInfo*> missing;
  // The walk stops at TPersistent, which is never entered. Registering a subclass of TComponent
  // also enters TComponent when it is absent.
  for (const TClassInfo* c = &cls; c != nullptr && c != &TPersistent::Class(); c = c->Parent) {
    const auto found = classes.find(c->Name);
    if (found == classes.end())
      missing.push_back(c);
    else if (found->second != c)
      throw EFilerError(Format(SDuplicateClass, c->Name.c_str()));
  }
  for (const TClassInfo* c : missing) classes.emplace(c->Name, c);
}

void UnRegisterClass(const TClassInfo& cls) {
  auto& classes = Registry();
  const auto found = classes.find(cls.Name);
  // Only that exact object is removed. A different TClassInfo passed in under a registered name
  // leaves the entry in place.
  if (found != classes.end() && found->second == &cls) classes.erase(found);
}

const TClassInfo* GetClass(const std::string& name) {
  const auto& classes = Registry();
  const auto found = classes.find(name);
  return found == classes.end() ? nullptr : found->second;
}

const TClassInfo& FindClass(const std::string& name) {
  const TClassInfo* cls = GetClass(name);
  if (cls == nullptr && name.empty()) throw EClassNotFound(SEmptyClassName);
  if (cls == nullptr) throw EClassNotFound(Format(SClassNotFound, name.c_str()));
  return *cls;
}
