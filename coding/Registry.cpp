/*
 * Keeps the program's one list of code classes, in order of registration, beside the class
 * registry. RegisterCode adds a class to the list first and takes it out again if RegisterClass
 * throws, so a failed registration leaves the list unchanged. Indexed reads throw EListError
 * outside 0 … Count() − 1. Registration needs InitializeCode to have run first.
 */
#include "coding/Registry.h"

#include <algorithm>

#include "platform/SysUtils.h"

void TCodeList::Add(TCodeClass cls) {
  // A class already listed is not added again, so registering it twice keeps its first position.
  if (std::find(Items.begin(), Items.end(), cls) == Items.end()) Items.push_back(cls);
}

void TCodeList::Remove(TCodeClass cls) {
  Items.erase(std::remove(Items.begin(), Items.end(), cls), Items.end());
}

void TCodeList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
}

TCodeClass TCodeList::ClassAt(int index) const {
  CheckIndex(index);
  return Items[static_cast<size_t>(index)];
}

std::string TCodeList::ClassNameAt(int index) const { return ClassAt(index)->Name; }
std::string TCodeList::CodeNameAt(int index) const { return ClassAt(index)->GetName(); }

TCodeList* CodeList = nullptr;

void RegisterCode(TCodeClass cls) {
  CodeList->Add(cls);
  try {
    RegisterClass(*cls);
  } catch (...) {
    CodeList->Remove(cls);
    throw;
  }
}

void UnregisterCode(TCodeClass cls) {
  UnRegisterClass(*cls);
  CodeList->Remove(cls);
}

int TCodeListViewer::Count() const { return CodeList->Count(); }
std::string TCodeListViewer::ClassNameAt(int index) const { return CodeList->ClassNameAt(index); }
std::string TCodeListViewer::CodeNameAt(int index) const { return CodeList->CodeNameAt(index); }

int TCodeListViewer::IndexOfClassName(const std::string& name) const {
  // Linear scan, so with equal class names the earliest registered wins.
  for (int i = 0; i < Count(); ++i)
    if (ClassNameAt(i) == name) return i;
  return -1;
}

void InitializeCode() { CodeList = new TCodeList; }

void FinalizeCode() {
  delete CodeList;
  CodeList = nullptr;
}
