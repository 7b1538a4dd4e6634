// The registry of code classes: the one list of the program, in order of registration, and a
// read-only view of it for the windows.
#pragma once

#include <string>
#include <vector>

#include "coding/BlockCode.h"

// The registered code classes in order of registration.
class TCodeList {
public:
  void Add(TCodeClass cls);
  void Remove(TCodeClass cls);
  int Count() const { return static_cast<int>(Items.size()); }
  std::string ClassNameAt(int index) const;
  std::string CodeNameAt(int index) const;
  TCodeClass ClassAt(int index) const;

  std::vector<TCodeClass> Items;

private:
  void CheckIndex(int index) const;
};

// The one registry of the program; exists between InitializeCode and FinalizeCode.
extern TCodeList* CodeList;

void RegisterCode(TCodeClass cls);
void UnregisterCode(TCodeClass cls);

// A read-only, index-based view of CodeList.
class TCodeListViewer {
public:
  int Count() const;
  std::string ClassNameAt(int index) const;
  std::string CodeNameAt(int index) const;
  // First index whose class name equals the text exactly; -1 when there is none.
  int IndexOfClassName(const std::string& name) const;
};

// Module start and end: create and free CodeList.
void InitializeCode();
void FinalizeCode();
