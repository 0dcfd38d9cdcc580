#pragma once

#include <initializer_list>
#include <string>

#include "core/lang_text.h"

// The tree's items are known by their texts: an item is "260=" when its text is that key's language
// text.
inline bool IsKey(const std::wstring& text, const wchar_t* key) { return text == LangText(key); }

inline bool IsAnyKey(const std::wstring& text, std::initializer_list<const wchar_t*> keys) {
  for (const wchar_t* key : keys) {
    if (IsKey(text, key)) return true;
  }
  return false;
}
