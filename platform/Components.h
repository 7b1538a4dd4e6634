// The component base: objects with an owner, a name, published integer properties with
// declared defaults and extra defined properties, plus the registry of classes by name through
// which streamed components are recreated.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

class TComponent;
class TReader;
class TWriter;

// A published integer property: streamed when it differs from its default (always when it has none).
struct TPropInfo {
  std::string Name;
  std::function<int32_t(const TComponent&)> Get;
  std::function<void(TComponent&, int32_t)> Set;
  std::optional<int32_t> Default;
};

// The class reference: name, ancestor, virtual constructor and own published properties.
struct TClassInfo {
  std::string Name;
  const TClassInfo* Parent = nullptr;
  std::function<TComponent*(TComponent* owner)> Create;  // empty for abstract classes
  std::vector<TPropInfo> Properties;                    // this class's own, in declaration order

  bool InheritsFrom(const TClassInfo& ancestor) const;
  // Published properties, ancestors' first.
  std::vector<const TPropInfo*> AllProperties() const;
  const TPropInfo* FindProperty(const std::string& name) const;
};

// Given to DefineExtraProperties by the component writer and reader.
class TFiler {
public:
  virtual ~TFiler() = default;
  virtual void DefineProperty(const std::string& name, const std::function<void(TReader&)>& readData,
                              const std::function<void(TWriter&)>& writeData, bool hasData) = 0;
};

// Root of the streamable classes.
class TPersistent {
public:
  virtual ~TPersistent() = default;
  static const TClassInfo& Class();
  virtual const TClassInfo& ClassType() const { return Class(); }
  const std::string& ClassName() const { return ClassType().Name; }
  bool InheritsFrom(const TClassInfo& ancestor) const { return ClassType().InheritsFrom(ancestor); }
  // Streamed properties beyond the published ones.
  virtual void DefineExtraProperties(TFiler& filer);
};

class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  static const TClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) { FName = name; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t tag) { FTag = tag; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;

  // Told once the reader has set every streamed property.
  virtual void Loaded() {}

private:
  TComponent* FOwner;
  std::string FName;
  int32_t FTag = 0;
  std::vector<TComponent*> FComponents;  // owned
};

// The class registry by name.
// Registers the class and those of its ancestors below TPersistent not yet known; the same class
// again changes nothing; another class under a registered name raises EFilerError.
void RegisterClass(const TClassInfo& cls);
// Removes the class alone; nothing happens when it is absent.
void UnRegisterClass(const TClassInfo& cls);
const TClassInfo* GetClass(const std::string& name);
// Like GetClass, raising EClassNotFound "Class %s not found" for an unknown name ("Class name is
// empty" for an empty one).
const TClassInfo& FindClass(const std::string& name);

inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SEmptyClassName = "Class name is empty";
